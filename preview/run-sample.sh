#!/usr/bin/env bash
# The main job: runs shadowbox on the bundled sample exchange file in a fresh
# scratch directory, as the host would, and draws the result.
#
#   bash preview/run-sample.sh [option words]      (without words: /f2 /c3)
#
# Prints the paths of the result, of its SVG picture and, where rsvg-convert
# is installed, of a PNG of it. The scratch directory is kept.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=preview/build-tools.sh
source "$here/build-tools.sh"
build_tools

words=("$@")
if [ ${#words[@]} -eq 0 ]; then words=(/f2 /c3); fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/shadowbox-sample.XXXXXX")"
cp "$here/../samples/vxk_temp.txt" "$scratch/vxk_temp.txt"
status=0
(cd "$scratch" && "$SHADOWBOX" "${words[@]}") || status=$?
if [ "$status" -ne 0 ]; then
  echo "shadowbox ended with status $status; see $scratch" >&2
  exit "$status"
fi

# At a test level the exchange file keeps its input and the result stays in
# the work file.
result="$scratch/vxk_temp.txt"
if [ -f "$scratch/VXK_TEMP.\$\$\$" ]; then result="$scratch/VXK_TEMP.\$\$\$"; fi
"$SHADOWBOX_PREVIEW" "$result" "$scratch/vxk_temp.svg"

echo "option words: ${words[*]}"
echo "result:       $result"
echo "SVG picture:  $scratch/vxk_temp.svg"
if command -v rsvg-convert >/dev/null; then
  rsvg-convert -w 1200 -o "$scratch/vxk_temp.png" "$scratch/vxk_temp.svg"
  echo "PNG picture:  $scratch/vxk_temp.png"
else
  echo "(install rsvg-convert, Debian package librsvg2-bin, for a PNG)"
fi
