# A Windows console under Wine, as a user sees it: a terminal in tmux, which
# Wine's console draws in the terminal's UTF-8. Sourced by the scripts that
# show what a program says in a console:
#
#   . tests/windows/wine-console.sh
#   console_capture SOCKET COLUMNS JOIN COMMAND...
#
# console_capture runs COMMAND (its words quoted for the terminal's shell) in
# a fresh tmux terminal of COLUMNS columns on the server SOCKET, waits until
# it has ended, and prints what the terminal shows: with JOIN "joined" a
# line that the terminal wrapped as one line, with "as-shown" each line as
# it stands on the screen. The server is gone afterwards.
console_capture() {
  local socket=$1 columns=$2 join=() shown="" command=""
  [ "$3" = joined ] && join=(-J)
  shift 3
  printf -v command '%q ' "$@"
  tmux -L "$socket" kill-server 2>/dev/null || true
  LANG=C.UTF-8 tmux -u -L "$socket" new-session -d -x "$columns" -y 30 \
    "$command; echo said-and-done; sleep 60"
  for _ in $(seq 1 60); do
    shown=$(tmux -L "$socket" capture-pane -p "${join[@]}" 2>/dev/null || true)
    if grep -q '^said-and-done' <<<"$shown"; then break; fi
    sleep 0.5
  done
  tmux -L "$socket" kill-server 2>/dev/null || true
  printf '%s\n' "$shown"
}
