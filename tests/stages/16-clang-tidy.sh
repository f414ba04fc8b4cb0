#!/usr/bin/env bash
# Static analysis: clang-tidy with the checks of .clang-tidy over every
# product source that stage 10's build compiles (format, disk, exchange, shadow,
# frame, driver) and the product headers they include, with that build's
# compile_commands.json. Fails on any finding; a false positive is silenced
# where it stands, with NOLINT(check) and the reason.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${SHADOWBOX_NATIVE_BUILD:-build/default}
tidy=${SHADOWBOX_CLANG_TIDY:-clang-tidy}

"$tidy" --version | sed -n 's/^ *\(.*LLVM version.*\)/clang-tidy: \1/p'
if [ ! -f "$build/compile_commands.json" ]; then
  cmake --preset default >/dev/null  # configuring writes the compile commands
fi

# The product's translation units as the build compiles them, tests left out.
mapfile -t sources < <(python3 - "$build/compile_commands.json" "$PWD" <<'PY'
import json, os, re, sys
root = os.path.realpath(sys.argv[2])
product = re.compile(r"(format|disk|exchange|shadow|frame|driver)/[^/]+\.cc$")
files = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.relpath(os.path.realpath(os.path.join(entry["directory"], entry["file"])), root)
    if product.fullmatch(path) and not path.endswith("_test.cc"):
        files.add(path)
print("\n".join(sorted(files)))
PY
)
if [ ${#sources[@]} -eq 0 ]; then
  echo "no product sources in $build/compile_commands.json" >&2
  exit 1
fi

report=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$report" "$errors"' EXIT
status=0
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -n 1 "$tidy" -p "$build" --quiet >"$report" 2>"$errors" || status=$?

# A header included by several sources is reported once per source, and
# under the layer's link to it: one line per finding, by the real path.
findings=$(grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' "$report" |
  sed -E "s#^$PWD/build/[^/]+/layers/[^/]+/#$PWD/#; s#^$PWD/##" | sort -u || true)
count=$(grep -c . <<<"$findings" || true)
if [ "$count" -ne 0 ] || [ "$status" -ne 0 ]; then
  echo "$findings" >&2
  echo "clang-tidy: $count findings in ${#sources[@]} product sources (status $status); the whole report:" >&2
  head -n 200 "$report" >&2
  grep -v 'warnings\? generated\.$' "$errors" | head -n 40 >&2 || true
  exit 1
fi
echo "clang-tidy: no finding in ${#sources[@]} product sources and their headers"
