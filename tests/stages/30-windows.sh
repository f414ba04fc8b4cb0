#!/usr/bin/env bash
# The Windows build: cross-compiles shadowbox.exe and shadowbox-preview.exe
# with mingw-w64, checks that they need no DLL beside them, that the tool uses
# the standards-conforming printf, that both are stripped and carry their
# version resources, runs every end-to-end test against the tool under Wine,
# compares its records byte for byte with the native build's, checks that a
# file held by another program is waited out or reported, runs the preview
# under Wine against the native one, and builds the release zip and checks
# what it holds.
#
# The native end-to-end test binary (which runs the cases of tests/runs too),
# the tool and the cases' reader come from stage 10's build
# (SHADOWBOX_NATIVE_BUILD, default build/default); they are brought up to date
# here, which costs nothing right after that stage.
set -euo pipefail
cd "$(dirname "$0")/../.."

native_build=${SHADOWBOX_NATIVE_BUILD:-build/default}
wine=${SHADOWBOX_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver64
[ -x "$wineserver" ] || wineserver=wineserver
echo "wine: $wine: $("$wine" --version 2>&1)"

stage_start=$SECONDS
step_start=$SECONDS
step() {
  echo "--- $1 ($((SECONDS - step_start)) s)"
  step_start=$SECONDS
}

cmake --preset windows
cmake --build --preset windows
exe=$PWD/build/windows/shadowbox.exe
preview_exe=$PWD/build/windows/preview/shadowbox-preview.exe
step "cross-compiled $exe and $preview_exe"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
# check_release_exe PATH: a release executable imports only DLLs that every
# Windows system has, has no symbols or debug sections, and carries the
# version resource that Windows shows on the Details tab of the file's
# properties, its copyright naming the licence.
check_release_exe() {
  local path=$1 name
  name=$(basename "$1")
  local imports foreign symbols debug_sections resource
  imports=$(x86_64-w64-mingw32-objdump -p "$path" | awk '/DLL Name:/ { print $3 }')
  foreign=$(grep -viE '^(kernel32|msvcrt|user32|advapi32|ntdll)\.dll$' <<<"$imports" || true)
  if [ -n "$foreign" ]; then
    echo "$name imports DLLs that are not part of Windows:" $foreign >&2
    exit 1
  fi
  symbols=$(x86_64-w64-mingw32-nm "$path" 2>/dev/null | wc -l)
  debug_sections=$(x86_64-w64-mingw32-objdump -h "$path" | grep -c ' \.debug_' || true)
  if [ "$symbols" -ne 0 ] || [ "$debug_sections" -ne 0 ]; then
    echo "$name is not stripped: $symbols symbols, $debug_sections debug sections" >&2
    exit 1
  fi
  resource=$(wrestool -x --raw --type=16 "$path" | python3 tests/windows/version-resource.py)
  for expected in "ProductName=shadowbox" "OriginalFilename=$name" "InternalName=${name%.exe}" \
                  "FileDescription=${name%.exe} - .+" \
                  "LegalCopyright=Copyright \\(C\\) .+; MIT License .*" "FileVersion=$version" \
                  "ProductVersion=$version" "FixedFileVersion=$version[.0]*" \
                  "FixedProductVersion=$version[.0]*"; do
    if ! grep -Eqx "$expected" <<<"$resource"; then
      echo "$name's version resource lacks $expected" >&2
      exit 1
    fi
  done
  echo "$name: imports only" $imports"; stripped, $(stat -c %s "$path") bytes; version" \
    "resource: ${name%.exe} $version"
}
check_release_exe "$exe"
check_release_exe "$preview_exe"

# Every formatted write and number conversion of the tool's own code must go
# to mingw-w64's conforming implementations (__mingw_vsnprintf and friends);
# the system's msvcrt versions print long numbers differently. Wine's msvcrt
# happens to conform, so the runs below could not tell. The tool's code is
# its libraries, one per source folder.
libraries=()
for folder in format disk exchange shadow frame driver; do
  library=build/windows/$folder/libshadowbox_$folder.a
  if [ ! -f "$library" ]; then
    echo "$library, which the printf check reads, is not there" >&2
    exit 1
  fi
  libraries+=("$library")
done
undefined=$(x86_64-w64-mingw32-nm -u "${libraries[@]}")
plain=$(awk '{ print $2 }' <<<"$undefined" |
  grep -E '^(v?s?n?printf|v?fprintf|v?sscanf|strto[df]|atof)$' | sort -u || true)
if [ -n "$plain" ]; then
  echo "the tool's code calls the system's printf family:" $plain >&2
  exit 1
fi

cmake --build "$native_build" --target shadowbox shadowbox-preview shadowbox_e2e run_cases_dump \
  handover_pairs lock_holder
step "native end-to-end tests, tool, preview, run cases' reader, pairs' driver and lock holder up to date in $native_build"

# Wine's first start creates the prefix; parallel first starts collide, so it
# runs once here and every test after it runs serially. One persistent server
# serves every run of the prefix (tests/windows/wine-prefix.sh). A second prefix, with
# a server of its own, runs the other half of the pairs below, as another
# session or another machine on a share would.
. tests/windows/wine-prefix.sh
export WINEDEBUG=-all
export WINEPREFIX=$PWD/build/windows/wine-prefix
second_prefix=$PWD/build/windows/wine-prefix-2
trap 'wine_prefix_down "$wineserver" "$WINEPREFIX"; wine_prefix_down "$wineserver" "$second_prefix"' EXIT
wine_prefix_up "$wine" "$wineserver" "$WINEPREFIX" build/windows/wineboot.log
step "Wine prefix ready in $WINEPREFIX"

# The second prefix, with a server of its own, as another session or
# another machine on a share has: the pairs below and the tests of the
# folder's lock across prefixes (tests/windows/lock-under-wine.sh) use it.
export SHADOWBOX_WINEPREFIX_B=$second_prefix
wine_prefix_up "$wine" "$wineserver" "$second_prefix" build/windows/wineboot-2.log
step "second Wine prefix ready in $second_prefix, with its own server"

# Every Windows program runs through tests/windows/wine-run.sh: a start that Wine
# failed (the program never ran) is tried again and noted in wine_log, and
# one that never succeeds ends with status 125 and Wine's own message, never
# as a status of the program. Checked first on a start that cannot succeed.
wine_log=$PWD/build/windows/wine-starts.log
: >"$wine_log"
export SHADOWBOX_WINE_LOG=$wine_log
run_exe=("$PWD/tests/windows/wine-run.sh" "$wine")
blocker=$PWD/build/windows/wine_start_blocker.so
g++ -shared -fPIC -O2 -Wall -Werror -o "$blocker" tests/windows/wine_start_blocker.cc
blocked=$(mktemp -d)
cp samples/vxk_temp.txt "$blocked/"
blocked_status=0
(cd "$blocked" && SHADOWBOX_WINE_LOG=$blocked/log LD_PRELOAD=$blocker "${run_exe[@]}" "$exe" /f2 \
  >"$blocked/out" 2>"$blocked/err") || blocked_status=$?
if [ "$blocked_status" -ne 125 ] || ! grep -q "^wine-run: Wine did not start shadowbox.exe" "$blocked/err" ||
   ! cmp -s samples/vxk_temp.txt "$blocked/vxk_temp.txt" || [ "$(grep -c . "$blocked/log")" -ne 3 ]; then
  echo "tests/windows/wine-run.sh did not report a start that Wine failed as such: status $blocked_status," \
    "standard error: $(cat "$blocked/err"); the folder: $(ls "$blocked")" >&2
  exit 1
fi
rm -rf "$blocked"
step "a failed start of Wine is reported as Wine's"

# A Windows program that hangs (a lock that waits instead of refusing, say)
# is stopped by wine-run.sh at SHADOWBOX_WINE_TIMEOUT, so that the stage
# fails then and not at CI's limit: checked on a lock holder that would hold
# for ten minutes, given 5 s. The scripts below that start Wine themselves
# get the same bound from bounded_wine.
hung=$(mktemp -d)
hung_holder=$PWD/build/windows/tests/lock_holder.exe
hung_status=0
hung_start=$SECONDS
(cd "$hung" && SHADOWBOX_WINE_TIMEOUT=5 "${run_exe[@]}" "$hung_holder" 600000 >"$hung/out" \
  2>"$hung/err") || hung_status=$?
hung_took=$((SECONDS - hung_start))
if [ "$hung_status" -ne 124 ] || [ "$hung_took" -gt 25 ] ||
   ! grep -q "^wine-run: lock_holder.exe did not end within 5 s" "$hung/err"; then
  echo "tests/windows/wine-run.sh did not stop a program that hangs: status $hung_status after" \
    "$hung_took s, standard error: $(cat "$hung/err")" >&2
  exit 1
fi
rm -rf "$hung"
bounded_wine=$PWD/build/windows/wine-bounded
printf '#!/bin/sh\nexec timeout --kill-after=10 %s %s "$@"\n' "${SHADOWBOX_WINE_TIMEOUT:-600}" \
  "$wine" >"$bounded_wine"
chmod +x "$bounded_wine"
step "a program that hangs is stopped when its time is up: after $hung_took s, given 5 s"

# The Windows test programs through the one command that runs them on a
# Windows machine, tests/windows/run-on-windows.cmd, here under Wine's cmd:
# the number formatter against the exe's own C library (mingw-w64's
# conforming printf, on the values of the native differential test less the
# NaNs, whose sign mingw does not print); the table of the Folder contract on
# the Windows folder; the Windows folder through its table of calls (holds,
# the delivery's held file, the folder's lock on its lock file, the access
# the renames by handle need). Only failed cases and the counts are shown.
windows_path() { echo "Z:$(tr / '\\' <<<"$PWD/$1")"; }
"${run_exe[@]}" cmd.exe /c "$(windows_path tests/windows/run-on-windows.cmd)" \
  "$(windows_path build/windows/tests)" | grep -v '^ok '
step "the Windows test programs through tests/windows/run-on-windows.cmd"

# Unix links at the exchange file's and the work file's names are among them
# (LinksEndToEnd): Wine opens them as their targets, which must stay as they are.
SHADOWBOX_RUN="${run_exe[*]} $exe" SHADOWBOX_TARGET=windows "$native_build/shadowbox_e2e" --gtest_brief=1
step "end-to-end tests under Wine"

bash tests/windows/holds-under-wine.sh "$bounded_wine" "$exe" "$PWD/build/windows/tests/file_holder.exe"
step "files held by another program: a short hold waited out, a long one reported"

bash tests/windows/linux-folder-under-wine.sh "$(cd "$native_build" && pwd)/shadowbox" "${run_exe[@]}" "$exe"
step "a Linux folder under Wine: an old VXK_TEMP.TXT set aside, other spellings and links named"

# Ctrl+C as Wine delivers it, a SIGINT of the process turned into
# CTRL_C_EVENT, at many moments of a run that holds its claim most of its
# time (the tool on a folder whose calls wait): the run ends its hand-over
# first, and no input is left under a transit name.
bash tests/windows/stop-under-wine.sh "$wine" "$PWD/build/windows/tests/slow_run.exe" 80
step "runs stopped by SIGINT under Wine at every moment leave no input under a transit name"

# Pairs of runs started together in one folder, one in each of two prefixes:
# their servers share nothing but the folder, as runs of two sessions or of
# two machines on a share. As many pairs as fit in a minute; none may lose
# the input or end 0 without a result under the host's name. A break fails
# the stage at its end, after the other steps.
pairs_broke=no
"$native_build/handover_pairs" --case-ignored --seconds 60 --pairs 1000 \
  env WINEPREFIX="$WINEPREFIX" "${run_exe[@]}" "$exe" -- \
  env WINEPREFIX="$second_prefix" "${run_exe[@]}" "$exe" || pairs_broke=yes
step "pairs of runs from two Wine prefixes in one folder (broken: $pairs_broke)"

bash tests/windows/lock-under-wine.sh "$bounded_wine" "$exe" "$PWD/build/windows/tests/lock_holder.exe" \
  "$(cd "$native_build" && pwd)/shadowbox" "$(cd "$native_build" && pwd)/tests/lock_holder"
step "the folder's lock across two Wine prefixes and the native build"

# A native racer that takes the lock the moment a Wine run lets it go, and a
# second native run asking right after: never two holders at once. A break
# fails the stage at its end, after the other steps.
release_race_broke=no
bash tests/windows/lock-release-race.sh "$bounded_wine" "$PWD/build/windows/tests/lock_holder.exe" \
  "$(cd "$native_build" && pwd)/tests/lock_holder" 200 || release_race_broke=yes
step "the folder's lock let go under Wine, raced by native runs (broken: $release_race_broke)"

# A word the ANSI code page cannot hold (a byte that is no UTF-8, which Wine
# reads as U+FFFD, or a Japanese letter under code page 1252) reaches the
# tool in wide characters: one line names it, and the run goes on as without
# it, where the system's conversion would have made it the help word "/?".
# So does a word the code page could only approximate with look-alikes:
# full-width Latin letters and digits, or a letter with a mark that code
# page 1252 lacks, which a best fit would make the options /f2 and /c4.
# Each word, and how the line spells it.
odd_words=($'/\xff' '/日' '／ｆ２' '/ć4')
spelled=('/<U+FFFD>' '/<U+65E5>' '<U+FF0F><U+FF46><U+FF12>' '/<U+0107>4')
words=$(mktemp -d)
mkdir "$words/plain"
cp samples/vxk_temp.txt "$words/plain/"
(cd "$words/plain" && "${run_exe[@]}" "$exe" /f2 >/dev/null)
for i in "${!odd_words[@]}"; do
  word=${odd_words[$i]}
  mkdir "$words/odd"
  cp samples/vxk_temp.txt "$words/odd/"
  odd_status=0
  (cd "$words/odd" && "${run_exe[@]}" "$exe" "$word" /f2 >"$words/out" 2>"$words/err") || odd_status=$?
  said=$(tr -d '\r' <"$words/err")
  line_start="Word ignored: ${spelled[$i]} holds a character that code page "
  if [ "$odd_status" -ne 0 ] || [ "$(grep -c . <<<"$said")" -ne 1 ] ||
     [[ "$said" != "$line_start"* ]] ||
     ! grep -Eq '^[0-9]+ cannot hold\.$' <<<"${said#"$line_start"}" ||
     [ -s "$words/out" ] || ! diff -r "$words/plain" "$words/odd" >/dev/null; then
    echo "the word $word: status $odd_status, standard error: $said; the folder: $(ls "$words/odd")" >&2
    exit 1
  fi
  echo "the word $word: $said"
  rm -rf "$words/odd"
done
rm -rf "$words"
step "a word the code page cannot hold, or only approximate, is named and ignored"

# The console's lines in the user's language where they land: in a console
# (a tmux terminal) in UTF-16, in a file and a pipe in the ANSI code page
# (932 under LANG=ja_JP.UTF-8), and in English where that code page cannot
# hold them. Needs the ja_JP.UTF-8 locale, made here where it is missing.
bash tests/windows/say-under-wine.sh "$wine" "$PWD/build/windows/tests/console_text.exe"
step "the console's Japanese lines in a console, a file and a pipe"

# The tool itself on a Japanese system: its lines and its usage in Japanese,
# each as the native tool says it in Japanese, in a file (code page 932) and
# in a console, whose picture for a reader is kept in build/windows; English
# where it is chosen, and on a Western system.
bash tests/windows/japanese-under-wine.sh "$wine" "$exe" "$native_build/shadowbox" \
  "$PWD/build/windows/japanese-console.txt"
step "shadowbox.exe in Japanese on a Japanese system: a file, a console, and English where chosen"

bash tests/windows/compare-platforms.sh "$native_build/shadowbox" "${run_exe[@]}" "$exe"
step "byte-for-byte comparison with the native build"

bash tests/windows/preview-under-wine.sh "$native_build/shadowbox" "$native_build/preview/shadowbox-preview" \
  "$version" "${run_exe[@]}" "$preview_exe"
step "shadowbox-preview.exe under Wine draws what the native preview draws"
echo "failed starts of Wine, each tried again: $(grep -c . "$wine_log" || true)"
cat "$wine_log"

# The zip ships the option explorer beside the exe, and the package target
# builds the page itself. Where emscripten is missing (here: a PATH without
# it) the target refuses, saying why, rather than make a zip without it.
no_tools=$(mktemp -d)
refusal=$(env PATH="$no_tools" "$(command -v cmake)" -DSOURCE_DIR="$PWD" -P release/build-page.cmake 2>&1) &&
  refused=no || refused=yes
rmdir "$no_tools"
if [ "$refused" = no ] || ! grep -q "emcc is not on PATH" <<<"$refusal"; then
  echo "without emcc the explorer page's build for the zip did not refuse with the reason:" >&2
  echo "$refusal" >&2
  exit 1
fi
cmake --build --preset windows --target package
package=$PWD/build/windows/shadowbox-$version-windows-x64.zip
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"; wine_prefix_down "$wineserver" "$WINEPREFIX"
      wine_prefix_down "$wineserver" "$second_prefix"' EXIT
(cd "$unpacked" && cmake -E tar xf "$package")
folder=$unpacked/shadowbox-$version-windows-x64
entries=(shadowbox.exe shadowbox-preview.exe README.txt README.ja.txt LICENSE.txt CHANGELOG.txt
         samples/vxk_temp.txt shadowbox-explorer.html)
for entry in "${entries[@]}"; do
  if [ ! -f "$folder/$entry" ]; then
    echo "$package lacks $entry" >&2
    exit 1
  fi
done
for tested in "$exe" "$preview_exe"; do
  if ! cmp -s "$folder/$(basename "$tested")" "$tested"; then
    echo "$package holds another $(basename "$tested") than the one just tested" >&2
    exit 1
  fi
done
# The licence, kept with LF in the repository, and the zip's changelog open
# in Notepad with CR LF line ends.
for text in LICENSE.txt CHANGELOG.txt; do
  if [ "$(tr -cd '\n' <"$folder/$text" | wc -c)" -ne "$(grep -c $'\r$' "$folder/$text")" ] ||
     ! grep -q "MIT License" "$folder/LICENSE.txt"; then
    echo "$package: $text does not have CR LF line ends only, or the licence is not the MIT License" >&2
    exit 1
  fi
done
# The Japanese guide opens in Notepad as UTF-8: the byte-order mark first, CR LF
# line ends only.
guide=$folder/README.ja.txt
if [ "$(head -c 3 "$guide" | od -An -tx1 | tr -d ' ')" != efbbbf ] ||
   [ "$(tr -cd '\n' <"$guide" | wc -c)" -ne "$(grep -c $'\r$' "$guide")" ]; then
  echo "$package: README.ja.txt is not UTF-8 with a byte-order mark and CR LF line ends" >&2
  exit 1
fi
# SHA256SUMS beside the zip gives the checksum of the zip just built, in the
# form sha256sum -c reads.
sums=$PWD/build/windows/SHA256SUMS
if ! (cd "$(dirname "$package")" && sha256sum --quiet --strict -c "$sums") ||
   [ "$(wc -l <"$sums")" -ne 1 ] || ! grep -q "  $(basename "$package")\$" "$sums"; then
  echo "$sums does not give the checksum of $package alone:" >&2
  cat "$sums" >&2
  exit 1
fi
step "release package $package holds ${entries[*]}; SHA256SUMS matches it"

echo "windows stage: $((SECONDS - stage_start)) s"
if [ "$pairs_broke" = yes ]; then
  echo "pairs of runs from two Wine prefixes lost an input or ended 0 without a result; see above" >&2
  exit 1
fi
if [ "$release_race_broke" = yes ]; then
  echo "a native run held the folder's lock while another did, as a Wine run let it go; see above" >&2
  exit 1
fi
