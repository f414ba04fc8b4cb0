#!/usr/bin/env bash
# The Windows build: cross-compiles shadowbox.exe with mingw-w64, checks that
# it needs no DLL beside it and uses the standards-conforming printf, runs
# every end-to-end test against it under Wine, compares its records byte for
# byte with the native build's, and builds the release zip.
#
# The native end-to-end test binary and tool come from stage 10's build
# (SHADOWBOX_NATIVE_BUILD, default build/default); they are brought up to date
# here, which costs nothing right after that stage.
set -euo pipefail
cd "$(dirname "$0")/../.."

native_build=${SHADOWBOX_NATIVE_BUILD:-build/default}
wine=${SHADOWBOX_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver64
[ -x "$wineserver" ] || wineserver=wineserver

stage_start=$SECONDS
step_start=$SECONDS
step() {
  echo "--- $1 ($((SECONDS - step_start)) s)"
  step_start=$SECONDS
}

cmake --preset windows
cmake --build --preset windows
exe=$PWD/build/windows/shadowbox.exe
step "cross-compiled $exe"

# Only DLLs that every Windows system has.
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }')
foreign=$(grep -viE '^(kernel32|msvcrt|user32|advapi32|ntdll)\.dll$' <<<"$imports" || true)
if [ -n "$foreign" ]; then
  echo "shadowbox.exe imports DLLs that are not part of Windows:" $foreign >&2
  exit 1
fi
echo "imports only:" $imports

# Every formatted write and number conversion of the tool's own code must go
# to mingw-w64's conforming implementations (__mingw_vsnprintf and friends);
# the system's msvcrt versions print long numbers differently. Wine's msvcrt
# happens to conform, so the runs below could not tell.
plain=$(x86_64-w64-mingw32-nm -u build/windows/libshadowbox_core.a |
  awk '{ print $2 }' | grep -E '^(v?s?n?printf|v?fprintf|v?sscanf|strto[df]|atof)$' | sort -u || true)
if [ -n "$plain" ]; then
  echo "the tool's code calls the system's printf family:" $plain >&2
  exit 1
fi

cmake --build "$native_build" --target shadowbox shadowbox_e2e
step "native end-to-end tests and tool up to date in $native_build"

# Wine's first start creates the prefix; parallel first starts collide, so it
# runs once here and every test after it runs serially. One persistent server
# serves every run, so that no test's own limits (file size) are inherited by
# a server that a test run would otherwise start.
export WINEDEBUG=-all
export WINEPREFIX=$PWD/build/windows/wine-prefix
mkdir -p "$WINEPREFIX"
"$wineserver" -k 2>/dev/null || true  # a server left from an interrupted run
"$wineserver" -p60
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" wineboot --init
step "Wine prefix ready in $WINEPREFIX"

SHADOWBOX_RUN="$wine $exe" SHADOWBOX_TARGET=windows "$native_build/shadowbox_e2e" --gtest_brief=1
step "end-to-end tests under Wine"

bash tests/compare-platforms.sh "$native_build/shadowbox" "$wine" "$exe"
step "byte-for-byte comparison with the native build"

cmake --build --preset windows --target package
package=$(ls build/windows/shadowbox-*.zip)
contents=$(cmake -E tar tf "$package")
for entry in shadowbox.exe README.md samples/vxk_temp.txt; do
  if ! grep -q "/$entry\$" <<<"$contents"; then
    echo "$package lacks $entry" >&2
    exit 1
  fi
done
step "release package $package"

echo "windows stage: $((SECONDS - stage_start)) s"
