#!/usr/bin/env bash
# shadowbox-preview.exe under Wine against the native preview, on a result of
# the native tool: the same SVG bytes into a file, onto standard output and
# from standard input; its version; and the same lines and statuses, with no
# picture written, for a picture's name that promises another format, a
# directory as input, a missing input and the host's input, which holds no
# drawing record. Run from stage 30, with Wine's server already up.
#
#   preview-under-wine.sh NATIVE_TOOL NATIVE_PREVIEW VERSION RUNNER... PREVIEW_EXE
#
# RUNNER... is the command that starts a Windows program (tests/windows/wine-run.sh
# and Wine). A full disk, which has no device under Wine, is the native
# preview's test (preview/command_test.cc).
set -euo pipefail
tool=$(realpath "$1") preview=$(realpath "$2") version=$3
shift 3
runner=("${@:1:$#-1}")
exe=${!#}
sample=$(cd "$(dirname "$0")/../.." && pwd)/samples/vxk_temp.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "shadowbox-preview.exe under Wine: $*" >&2
  exit 1
}

cd "$work"
cp "$sample" input.txt
cp "$sample" vxk_temp.txt
"$tool" /f5 /c2
mv vxk_temp.txt result.txt
"$preview" result.txt native.svg

"${runner[@]}" "$exe" result.txt picture.svg
"${runner[@]}" "$exe" result.txt - >stdout.svg
"${runner[@]}" "$exe" - from-stdin.svg <result.txt
for picture in picture.svg stdout.svg from-stdin.svg; do
  cmp -s native.svg "$picture" || fail "$picture differs from the native preview's picture"
done

said=$("${runner[@]}" "$exe" --version | tr -d '\r')
[ "$said" = "shadowbox-preview $version" ] || fail "--version printed '$said'"

# Each failure as the native preview reports it: the status and the line,
# a CR LF line end apart (standard error is in text mode under Windows).
mkdir folder
for args in "result.txt out.png" "folder picture2.svg" "missing.txt picture2.svg" \
  "input.txt picture2.svg" "input.txt -"; do
  read -ra words <<<"$args"
  native_status=0 wine_status=0
  "$preview" "${words[@]}" >native.out 2>native.err || native_status=$?
  "${runner[@]}" "$exe" "${words[@]}" >wine.out 2>wine.err || wine_status=$?
  [ "$native_status" -ne 0 ] || fail "the native preview did not fail on $args"
  [ "$wine_status" -eq "$native_status" ] ||
    fail "$args: status $wine_status, the native preview's $native_status"
  tr -d '\r' <wine.err | cmp -s native.err - ||
    fail "$args: said '$(cat wine.err)', the native preview '$(cat native.err)'"
  [ ! -e out.png ] && [ ! -e picture2.svg ] || fail "$args: a picture was written"
  [ ! -s native.out ] && [ ! -s wine.out ] || fail "$args: a picture went to standard output"
done
echo "shadowbox-preview.exe: the native preview's picture into a file, onto standard output" \
  "and from standard input; version $version; the native lines and no picture for out.png," \
  "a directory, a missing file and the host's input"
