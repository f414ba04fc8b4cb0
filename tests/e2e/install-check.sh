#!/usr/bin/env bash
# cmake --install of a build into a fresh temporary prefix: shadowbox and
# shadowbox-preview land in PREFIX/bin and run from there by their names (the
# version of each, the tool on a copy of the sample, the preview on its
# result), and the guide, the licence and the changelog in
# PREFIX/share/doc/shadowbox.
#
#   install-check.sh CMAKE BUILD-DIR SAMPLE
set -euo pipefail
cmake=$1 build=$2 sample=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() {
  echo "install into $prefix: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}
for program in shadowbox shadowbox-preview; do
  [ -x "$prefix/bin/$program" ] || fail "no program bin/$program"
done
for doc in README.md LICENSE CHANGELOG.md; do
  [ -s "$prefix/share/doc/shadowbox/$doc" ] || fail "no share/doc/shadowbox/$doc"
done

export PATH=$prefix/bin:/usr/bin:/bin
[ "$(command -v shadowbox)" = "$prefix/bin/shadowbox" ] || fail "shadowbox is not found on the PATH"
version=$(shadowbox --version)
preview_version=$(shadowbox-preview --version)
[ "${version#shadowbox }" = "${preview_version#shadowbox-preview }" ] ||
  fail "the versions differ: '$version', '$preview_version'"

mkdir "$work/run"
cp "$sample" "$work/run/vxk_temp.txt"
(cd "$work/run" && shadowbox /f2 && shadowbox-preview vxk_temp.txt picture.svg) ||
  fail "the installed programs did not run on the sample"
grep -q '<polygon' "$work/run/picture.svg" || fail "the picture of the sample's result draws no shadow"
echo "installed and ran from $prefix/bin: $version"
