#!/usr/bin/env bash
# cmake --install of a build into a fresh temporary prefix: shadowbox and
# shadowbox-preview land in PREFIX/bin and run from there by their names (the
# version of each, the tool on a copy of the sample, the preview on its
# result), and the guides, the licence, the changelog, what the guides link
# to and the sample in PREFIX/share/doc/shadowbox, where every relative link
# of the installed guides resolves and the installed README's command for an
# install runs the installed tool on the installed sample.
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
docs=$prefix/share/doc/shadowbox
for doc in README.md README.ja.md LICENSE CHANGELOG.md docs/DEVELOPING.md; do
  [ -s "$docs/$doc" ] || fail "no share/doc/shadowbox/$doc"
done
cmp -s "$sample" "$docs/samples/vxk_temp.txt" || fail "no share/doc/shadowbox/samples/vxk_temp.txt as the sample"
# Every relative link of the installed guides names a file installed beside
# them, and a link to a heading of a guide names one that it has.
broken=$(python3 - "$docs" <<'PY'
import os, re, sys
docs = sys.argv[1]

def anchors(path):
    # GitHub's anchors of a Markdown file's headings.
    with open(path, encoding="utf-8") as f:
        headings = [line.lstrip("#").strip() for line in f if line.startswith("#")]
    return {re.sub(r"[^\w\- ]", "", h.lower()).replace(" ", "-") for h in headings}

for folder, _, files in os.walk(docs):
    for name in sorted(f for f in files if f.endswith(".md")):
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for target in re.findall(r"\]\(([^)\s]+)\)", text):
            if re.match(r"[a-z]+:", target) or target.startswith("#"):
                continue
            file, _, anchor = target.partition("#")
            linked = os.path.normpath(os.path.join(folder, file))
            where = os.path.relpath(path, docs) + ": " + target
            if not os.path.isfile(linked):
                print(where)
            elif anchor and file.endswith(".md") and anchor not in anchors(linked):
                print(where + " (no such heading)")
PY
) || fail "the installed guides' links could not be checked"
[ -z "$broken" ] || fail "links of the installed guides that resolve to nothing:
$broken"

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

# The installed README's command for an install, as it stands there: the
# indented lines after the paragraph that names the install's sample, run
# from a folder of their own with the installed programs first on the PATH.
readme_command=$(awk '/share\/doc\/shadowbox\/samples\// { found = 1 }
  found && /^    / { print substr($0, 5); taken = 1; next }
  taken { exit }' "$docs/README.md")
[ -n "$readme_command" ] || fail "README.md gives no command for the install's sample"
mkdir "$work/readme" "$work/tmp"
picture=$(cd "$work/readme" && TMPDIR=$work/tmp bash -euo pipefail -c "$readme_command" 2>"$work/readme.err") ||
  fail "the installed README's command failed: $(cat "$work/readme.err")
$readme_command"
case $picture in
  "$work/tmp/"*.svg) grep -q '<polygon' "$picture" || fail "the README's command drew no shadow in $picture" ;;
  *) fail "the installed README's command printed '$picture', not the path of a picture" ;;
esac
echo "installed and ran from $prefix/bin: $version; the installed README's command ran on the installed sample"
