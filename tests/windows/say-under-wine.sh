#!/usr/bin/env bash
# The console's Japanese lines under Wine, where they land: a console (a
# terminal in tmux, which Wine's console shows in the terminal's UTF-8), a
# file and a pipe (in the ANSI code page, 932 on a Japanese system). Under
# LANG=ja_JP.UTF-8 Wine is a Japanese system; with only LC_MESSAGES Japanese
# its UI is Japanese but its ANSI code page 1252, which cannot hold the
# lines, and the program says them in English. Run from stage 30, with
# Wine's server up:
#
#   say-under-wine.sh WINE CONSOLE_TEXT_EXE
#
# Needs the ja_JP.UTF-8 locale (made here where it can be; skipped with the
# reason where it cannot) and tmux for the console (that part skipped with
# the reason without it).
set -euo pipefail
export WINEDEBUG=-all  # nothing of Wine's own on the standard error under test
here=$(cd "$(dirname "$0")" && pwd)
wine=$1
exe=$2
. "$here/japanese-locale.sh"
. "$here/wine-console.sh"
if ! japanese_locale_ready; then
  echo "say-under-wine: skipped: $japanese_locale_missing"
  exit 0
fi
work=$(mktemp -d)
tmux_socket=say-under-wine-$$
trap 'rm -rf "$work"' EXIT

# What the program says, in UTF-8, with the folder it names: the first line
# on standard error, the second on standard output.
folder='C:\図面\表'
japanese_err="交換ファイル vxk_temp.txt が $folder にありません。ホストはツールを起動する前にそこへ書き出します（shadowbox --help を参照）。"
japanese_out='/f9: 範囲外です。枠のスタイル（0～6）は 0 のままです。'
english_err='No exchange file vxk_temp.txt in C:\??\?; the host writes it there before it starts the tool (see shadowbox --help).'
english_out='/f9: out of range; the frame style (0 to 6) stays 0.'

failures=0
fail() {
  echo "say-under-wine: $1" >&2
  failures=$((failures + 1))
}

windows_path() { echo "Z:$(tr / '\\' <<<"$1")"; }

# say_into NAME ENV...: runs the program with its standard streams in files
# of `work`, or through pipes for NAME "pipe" (wine-run.sh passes standard
# error on through one), trying again when Wine did not start it (no report).
say_into() {
  local name=$1
  shift
  rm -f "$work/$name.report"
  for _ in 1 2 3; do
    if [ "$name" = pipe ]; then
      env "$@" "$here/wine-run.sh" "$wine" "$exe" say "$(windows_path "$work/$name.report")" \
        2>"$work/$name.err" | cat >"$work/$name.out" || true
    else
      env "$@" "$wine" "$exe" say "$(windows_path "$work/$name.report")" \
        >"$work/$name.out" 2>"$work/$name.err" || true
    fi
    if [ -s "$work/$name.report" ]; then return; fi
  done
}

# check NAME WHAT EXPECTED_ERR EXPECTED_OUT: the streams' bytes are the
# expected lines with CR LF, as the C library ends a line in a file or a pipe.
check() {
  local name=$1 what=$2
  printf '%s\r\n' "$3" >"$work/$name.expected-err"
  printf '%s\r\n' "$4" >"$work/$name.expected-out"
  local stream
  for stream in err out; do
    if ! cmp -s "$work/$name.$stream" "$work/$name.expected-$stream"; then
      fail "$what: standard $stream is not what was expected:"
      od -c "$work/$name.$stream" | head -n 12 >&2
      return
    fi
  done
  echo "say-under-wine: $what: $(tr '\n' ' ' <"$work/$name.report")"
}

cp932() { iconv -f UTF-8 -t CP932 <<<"$1" | head -c -1; }

# A file and a pipe, on a Japanese system: code page 932.
say_into file LANG=ja_JP.UTF-8
check file "into files under LANG=ja_JP.UTF-8, code page 932" \
  "$(cp932 "$japanese_err")" "$(cp932 "$japanese_out")"
say_into pipe LANG=ja_JP.UTF-8
check pipe "through pipes under LANG=ja_JP.UTF-8, code page 932" \
  "$(cp932 "$japanese_err")" "$(cp932 "$japanese_out")"

# A Japanese UI on code page 1252: the lines in English, the folder as the
# system gives it in that code page.
say_into western LANG=C.UTF-8 LC_MESSAGES=ja_JP.UTF-8
check western "into files with a Japanese UI on code page 1252" "$english_err" "$english_out"

# A console: Wine's console in a tmux terminal, which shows what the program
# writes in the terminal's UTF-8. Under LANG=ja_JP.UTF-8, and with a Japanese
# UI on code page 1252, where only UTF-16 can carry the lines (the folder
# then has the "?" that the system gives it in that code page), as a console
# set to another code page with "chcp 437" on Windows.
# console_shows EXPECTED ENV...: the terminal shows each line of EXPECTED.
console_shows() {
  local expected=$1 shown=""
  shift
  for _ in 1 2 3; do
    shown=$(console_capture "$tmux_socket" 200 joined env "$@" "$wine" "$exe" say \
      "$(windows_path "$work/console.report")")
    if [ -s "$work/console.report" ]; then break; fi
  done
  echo "say-under-wine: the console in tmux under $* shows:"
  grep -v '^$' <<<"$shown" | grep -v '^said-and-done$' | sed 's/^/  /'
  while IFS= read -r line; do
    if ! grep -qxF -- "$line" <<<"$shown"; then fail "the console under $* does not show: $line"; fi
  done <<<"$expected"
  echo "say-under-wine: the console under $*: $(tr '\n' ' ' <"$work/console.report")"
  rm -f "$work/console.report"
}
if ! command -v tmux >/dev/null; then
  echo "say-under-wine: the console skipped: no tmux"
else
  japanese=$(printf '%s\n%s' "$japanese_err" "$japanese_out")
  console_shows "$japanese" LANG=ja_JP.UTF-8
  console_shows "${japanese//"$folder"/'C:\??\?'}" LANG=C.UTF-8 LC_MESSAGES=ja_JP.UTF-8
fi

if [ "$failures" -ne 0 ]; then
  echo "say-under-wine: $failures checks failed" >&2
  exit 1
fi
