#!/usr/bin/env bash
# The Windows release is reproducible: two clean clones of HEAD, in different
# folders, built one after the other under different time zones and umasks,
# give a byte-identical shadowbox.exe and release zip (with the option
# explorer page, which the package target builds with emscripten in each
# clone), each made by the README's one release command. Uncommitted changes
# are not in the clones: this checks what the commit gives.
set -euo pipefail
cd "$(dirname "$0")/../.."

work=$(mktemp -d "${TMPDIR:-/tmp}/shadowbox-reproducible-XXXXXX")
# The trees stay for a look when the builds fail or differ.
passed=
trap 'if [ -n "$passed" ]; then rm -rf "$work"; else echo "the builds are kept in $work" >&2; fi' EXIT
unset SOURCE_DATE_EPOCH  # the zip's times must come from the commit itself

# build NAME TIME_ZONE UMASK: clones HEAD into $work/NAME and builds the zip.
build() {
  local tree=$work/$1 log=$work/$1.log
  git clone -q . "$tree"
  if ! (cd "$tree" && umask "$3" && export TZ="$2" CMAKE_BUILD_PARALLEL_LEVEL=2 &&
        cmake --preset windows && cmake --build --preset windows --target package) \
        >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "the release build in $tree failed; its log is $log" >&2
    exit 1
  fi
}

build a UTC 022
build b Asia/Tokyo 077

first=$work/a/build/windows
second=$work/b/build/windows
zip_name=$(cd "$first" && ls shadowbox-*-windows-x64.zip)
for file in shadowbox.exe "$zip_name" SHA256SUMS ../web/web/shadowbox-explorer.html; do
  if ! cmp "$first/$file" "$second/$file" >&2; then
    echo "two builds of the same commit differ in $file" >&2
    exit 1
  fi
done
echo "reproducible: shadowbox.exe ($(stat -c %s "$first/shadowbox.exe") bytes) and" \
  "$zip_name ($(stat -c %s "$first/$zip_name") bytes) identical from two clean clones" \
  "of $(git rev-parse --short HEAD)"
passed=1
