#!/usr/bin/env bash
# Checks that the performance table of docs/DEVELOPING.md states the targets that
# bench/run.sh checks: for every case of bench/targets.txt, the table row
# that names the case (`case` in its first column) must say "≤ TARGET".
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
status=0
while read -r name target; do
  case $name in '' | '#'*) continue ;; esac
  row=$(grep -F "(\`$name\`)" "$repo/docs/DEVELOPING.md" || true)
  if [ -z "$row" ]; then
    echo "docs/DEVELOPING.md: no row of the performance table names \`$name\`" >&2
    status=1
  elif ! grep -qF "≤ $target" <<<"$row"; then
    echo "docs/DEVELOPING.md: the row of \`$name\` does not state the target ≤ $target:" >&2
    echo "  $row" >&2
    status=1
  fi
done <"$repo/bench/targets.txt"
[ "$status" -eq 0 ] && echo "docs/DEVELOPING.md states every target of bench/targets.txt"
exit "$status"
