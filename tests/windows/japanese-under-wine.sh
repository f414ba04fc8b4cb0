#!/usr/bin/env bash
# shadowbox.exe on a Japanese system under Wine (LANG=ja_JP.UTF-8: the UI
# language Japanese, the ANSI code page 932), with no language chosen: its
# lines and its usage in Japanese, into a file in code page 932 and in a
# console (a tmux terminal), each the line that the native tool says with
# SHADOWBOX_LANG=ja; the fixed texts as in every language; SHADOWBOX_LANG=en
# there, a Western system, and a Japanese UI on a Western code page (whose
# file cannot hold the Japanese), in English as the native tool says it. Run
# from stage 30, with Wine's server up:
#
#   japanese-under-wine.sh WINE SHADOWBOX_EXE NATIVE_SHADOWBOX CAPTURE
#
# CAPTURE gets what a Japanese user sees in a console wide enough for each
# line (Wine breaks a longer line of Japanese otherwise than Windows does).
# Needs the ja_JP.UTF-8 locale (made here where it can be; skipped with the
# reason where it cannot) and tmux for the console (that part skipped with
# the reason without it).
set -euo pipefail
export WINEDEBUG=-all  # nothing of Wine's own on the standard error under test
here=$(cd "$(dirname "$0")" && pwd)
wine=$1
exe=$2
native=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")  # the runs below change folder
capture=$4
. "$here/japanese-locale.sh"
. "$here/wine-console.sh"
if ! japanese_locale_ready; then
  echo "japanese-under-wine: skipped: $japanese_locale_missing"
  exit 0
fi
# The language is the system's: nothing of the tester's own chooses it.
unset SHADOWBOX_LANG LC_ALL LC_MESSAGES
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "japanese-under-wine: $1" >&2
  failures=$((failures + 1))
}

# Words of each kind of line about option words: out of range, two words
# quoted as one, a letter that no option has (after the fixed " illegal
# Option."), in a folder with an exchange file, so that no line names the
# folder and both platforms say the same.
words=(/f9 "/f2 /c3" /q)
exchange=$'lc3\r\nhn 0 0 40 26\r\n'

# run_in NAME ENV... -- COMMAND...: runs COMMAND in a fresh folder of `work`
# holding the exchange file, its standard streams into NAME.out and NAME.err.
run_in() {
  local name=$1
  shift
  local env=()
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  mkdir -p "$work/$name"
  printf '%s' "$exchange" >"$work/$name/vxk_temp.txt"
  (cd "$work/$name" && env "${env[@]}" "$@" >"$work/$name.out" 2>"$work/$name.err") || true
}

# same WHAT WINDOWS NATIVE [CODE_PAGE]: the Windows program's stream, read in
# CODE_PAGE (by default UTF-8, as ASCII reads) and with CR LF as LF, is the
# native one byte for byte.
same() {
  local what=$1 windows=$2 native_file=$3 code_page=${4:-UTF-8}
  if ! iconv -f "$code_page" -t UTF-8 "$windows" | tr -d '\r' | cmp -s - "$native_file"; then
    fail "$what differs from the native tool's:"
    iconv -f "$code_page" -t UTF-8 "$windows" | tr -d '\r' | diff - "$native_file" | head -n 10 >&2 || true
    return
  fi
  echo "japanese-under-wine: $what: as the native tool says it ($(grep -c . "$native_file") lines)"
}

# On a Japanese system, into files: code page 932.
run_in native-ja SHADOWBOX_LANG=ja -- "$native" "${words[@]}"
run_in wine-ja LANG=ja_JP.UTF-8 -- "$here/wine-run.sh" "$wine" "$exe" "${words[@]}"
same "the lines into a file on a Japanese system, in code page 932" \
  "$work/wine-ja.err" "$work/native-ja.err" CP932
run_in native-usage SHADOWBOX_LANG=ja -- "$native" --help
run_in wine-usage LANG=ja_JP.UTF-8 -- "$here/wine-run.sh" "$wine" "$exe" --help
same "the usage into a file on a Japanese system, in code page 932" \
  "$work/wine-usage.out" "$work/native-usage.out" CP932
if ! grep -q '^ illegal Option\.$' "$work/native-ja.err"; then
  fail "the fixed text is not among the Japanese lines"
fi

# No exchange file: the fixed first line, then the Japanese line that names
# the folder as Windows gives it.
mkdir "$work/empty"
(cd "$work/empty" && LANG=ja_JP.UTF-8 "$here/wine-run.sh" "$wine" "$exe" \
  >"$work/empty.out" 2>"$work/empty.err") || true
missing=$(iconv -f CP932 -t UTF-8 "$work/empty.err" | tr -d '\r')
if [ "$(sed -n 1p <<<"$missing")" != "Cannot open file: VXK_TEMP.TXT " ] ||
   [[ "$(sed -n 2p <<<"$missing")" != "交換ファイル vxk_temp.txt が Z:\\"*" にありません。"* ]]; then
  fail "no exchange file on a Japanese system: $missing"
else
  echo "japanese-under-wine: no exchange file on a Japanese system: $(sed -n 2p <<<"$missing")"
fi

# English where it is chosen, and on a Western system: the native tool's
# English lines, byte for byte.
run_in native-en SHADOWBOX_LANG=en -- "$native" "${words[@]}"
run_in wine-en LANG=ja_JP.UTF-8 SHADOWBOX_LANG=en -- "$here/wine-run.sh" "$wine" "$exe" "${words[@]}"
same "the lines with SHADOWBOX_LANG=en on a Japanese system" "$work/wine-en.err" "$work/native-en.err"
run_in wine-western LANG=C.UTF-8 -- "$here/wine-run.sh" "$wine" "$exe" "${words[@]}"
same "the lines on a Western system" "$work/wine-western.err" "$work/native-en.err"
# A Japanese UI on a Western code page (1252), which holds no Japanese: the
# lines are said in English into the file rather than lost or made "?".
run_in wine-ui LANG=C.UTF-8 LC_MESSAGES=ja_JP.UTF-8 -- "$here/wine-run.sh" "$wine" "$exe" "${words[@]}"
same "the lines into a file with a Japanese UI on code page 1252" "$work/wine-ui.err" \
  "$work/native-en.err"

# In a console on a Japanese system: every line as the native tool says it,
# whatever the terminal; and what a user sees in a console of 240 columns.
if ! command -v tmux >/dev/null; then
  echo "japanese-under-wine: the console skipped: no tmux"
else
  socket=japanese-under-wine-$$
  mkdir "$work/console"
  printf '%s' "$exchange" >"$work/console/vxk_temp.txt"
  shown=""
  for _ in 1 2 3; do
    shown=$(cd "$work/console" && console_capture "$socket" 250 joined \
      env LANG=ja_JP.UTF-8 "$wine" "$exe" "${words[@]}")
    if grep -qF -- "/q: " <<<"$shown"; then break; fi
  done
  while IFS= read -r line; do
    if [ -n "$line" ] && ! grep -qxF -- "$line" <<<"$shown"; then
      fail "the console does not show: $line"
    fi
  done <"$work/native-ja.err"
  # A folder of its own: the result of the run above stands as VXK_TEMP.TXT.
  mkdir "$work/shown"
  printf '%s' "$exchange" >"$work/shown/vxk_temp.txt"
  (cd "$work/shown" && console_capture "$socket" 240 as-shown \
    env LANG=ja_JP.UTF-8 "$wine" "$exe" "${words[@]}") |
    grep -v '^said-and-done$' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$capture"
  echo "japanese-under-wine: a console of 240 columns under LANG=ja_JP.UTF-8 shows" \
    "(shadowbox.exe ${words[*]}; in $capture):"
  sed 's/^/  | /' "$capture"
fi

if [ "$failures" -ne 0 ]; then
  echo "japanese-under-wine: $failures checks failed" >&2
  exit 1
fi
