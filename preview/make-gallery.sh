#!/usr/bin/env bash
# Regenerates the gallery in docs/gallery: the seven frame styles with their
# shadows at the default settings, and a square- and a round-cornered style at
# contrasting grey levels (/c), blur (/b), shadow depths (/d) and offsets (/o).
# Each picture is an SVG drawn by shadowbox-preview and a PNG of it.
#
#   bash preview/make-gallery.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../docs/gallery"
if ! command -v rsvg-convert >/dev/null; then
  echo "make-gallery.sh needs rsvg-convert (Debian package librsvg2-bin)" >&2
  exit 1
fi
# shellcheck source=preview/build-tools.sh
source "$here/build-tools.sh"
build_tools

scratch="$(mktemp -d "${TMPDIR:-/tmp}/shadowbox-gallery.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$out"

# picture NAME WORDS...: one run on a 40 by 26 box.
picture() {
  local name="$1"
  shift
  printf 'lc5\r\nlt1\r\nhn 0 0 40 26\r\nhp1 0 0\r\nhp2 40 26\r\n' > "$scratch/vxk_temp.txt"
  (cd "$scratch" && "$SHADOWBOX" "$@")
  "$SHADOWBOX_PREVIEW" "$scratch/vxk_temp.txt" "$out/$name.svg"
  rsvg-convert -w 320 -o "$out/$name.png" "$out/$name.svg"
  echo "$out/$name.png: $*"
}

for style in 0 1 2 3 4 5 6; do
  picture "style-$style" "/f$style"
done
for style in 1 2; do
  for setting in c0 c5 b1 b6 d1 d5 o0 o5; do
    picture "style-$style-$setting" "/f$style" "/$setting"
  done
done
