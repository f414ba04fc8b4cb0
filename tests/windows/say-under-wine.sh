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
if ! japanese_locale_ready; then
  echo "say-under-wine: skipped: $japanese_locale_missing"
  exit 0
fi
work=$(mktemp -d)
tmux_socket=say-under-wine-$$
trap 'tmux -L "$tmux_socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# What the program says, in UTF-8, with the folder it names.
folder='C:\図面\表'
japanese="交換ファイル vxk_temp.txt が $folder にありません。ホストはツールを起動する前にそこへ書き出します（shadowbox --help を参照）。
/f9: 範囲外です。枠のスタイル（0～6）は 0 のままです。"
english='No exchange file vxk_temp.txt in C:\??\?; the host writes it there before it starts the tool (see shadowbox --help).
/f9: out of range; the frame style (0 to 6) stays 0.'
# Each line with CR LF, as the C library writes a line to a file or a pipe.
crlf() { sed 's/$/\r/'; }

failures=0
fail() {
  echo "say-under-wine: $1" >&2
  failures=$((failures + 1))
}

# say_into_file NAME ENV...: runs the program with standard error in a file
# of `work`, trying again when Wine did not start it (no standard output).
say_into_file() {
  local name=$1
  shift
  for _ in 1 2 3; do
    env "$@" "$wine" "$exe" say >"$work/$name.out" 2>"$work/$name.err" || true
    if grep -q '^ANSI code page' "$work/$name.out"; then return; fi
  done
}

check_bytes() {  # NAME EXPECTED_FILE WHAT
  if ! cmp -s "$work/$1.err" "$2"; then
    fail "$3: standard error is not what was expected:"
    od -c "$work/$1.err" | head -n 20 >&2
  else
    echo "say-under-wine: $3: $(tr -d '\r' <"$work/$1.out" | tr '\n' ' ')"
  fi
}

# A file, on a Japanese system: code page 932 bytes.
printf '%s\n' "$japanese" | iconv -f UTF-8 -t CP932 | crlf >"$work/expected-932"
say_into_file file LANG=ja_JP.UTF-8
check_bytes file "$work/expected-932" "into a file under LANG=ja_JP.UTF-8, code page 932"

# A pipe: the same bytes (wine-run.sh passes standard error on through a pipe).
LANG=ja_JP.UTF-8 "$here/wine-run.sh" "$wine" "$exe" say 2>"$work/pipe.err" >"$work/pipe.out" || true
check_bytes pipe "$work/expected-932" "through a pipe under LANG=ja_JP.UTF-8, code page 932"

# A Japanese UI on code page 1252: the lines in English, the folder as the
# system gives it in that code page.
printf '%s\n' "$english" | crlf >"$work/expected-english"
say_into_file western LANG=C.UTF-8 LC_MESSAGES=ja_JP.UTF-8
check_bytes western "$work/expected-english" "into a file with a Japanese UI on code page 1252"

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
    tmux -L "$tmux_socket" kill-server 2>/dev/null || true
    LANG=C.UTF-8 tmux -u -L "$tmux_socket" new-session -d -x 200 -y 20 \
      "env $* '$wine' '$exe' say; echo said-and-done; sleep 60"
    for _ in $(seq 1 60); do
      shown=$(tmux -L "$tmux_socket" capture-pane -p -J 2>/dev/null || true)
      if grep -q '^said-and-done' <<<"$shown"; then break; fi
      sleep 0.5
    done
    if grep -q '^ANSI code page' <<<"$shown"; then break; fi
  done
  echo "say-under-wine: the console in tmux under $* shows:"
  grep -v '^$' <<<"$shown" | sed 's/^/  /'
  while IFS= read -r line; do
    if ! grep -qxF -- "$line" <<<"$shown"; then fail "the console under $* does not show: $line"; fi
  done <<<"$expected"
}
if ! command -v tmux >/dev/null; then
  echo "say-under-wine: the console skipped: no tmux"
else
  console_shows "$japanese" LANG=ja_JP.UTF-8
  console_shows "${japanese//"$folder"/'C:\??\?'}" LANG=C.UTF-8 LC_MESSAGES=ja_JP.UTF-8
fi

if [ "$failures" -ne 0 ]; then
  echo "say-under-wine: $failures checks failed" >&2
  exit 1
fi
