#!/usr/bin/env bash
# Checks that the README's performance table states the targets that
# bench/run.sh checks: for every case of bench/targets.txt, the README row
# that names the case (`case` in its first column) must say "≤ TARGET".
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
status=0
while read -r name target; do
  case $name in '' | '#'*) continue ;; esac
  row=$(grep -F "(\`$name\`)" "$repo/README.md" || true)
  if [ -z "$row" ]; then
    echo "README.md: no row of the performance table names \`$name\`" >&2
    status=1
  elif ! grep -qF "≤ $target" <<<"$row"; then
    echo "README.md: the row of \`$name\` does not state the target ≤ $target:" >&2
    echo "  $row" >&2
    status=1
  fi
done <"$repo/bench/targets.txt"
[ "$status" -eq 0 ] && echo "the README states every target of bench/targets.txt"
exit "$status"
