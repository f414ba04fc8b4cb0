#!/usr/bin/env bash
# Kills a run of the tool at every system call that touches the folder, each
# occurrence in turn (strace's fault injection), and checks what a person
# then finds: the host's content whole under exactly one name (the input, or
# after the delivery the result), and a second run that delivers it or names
# the file to rename. Prints one line per kill point that breaks a rule, and
# the counts of the outcomes. Not a stage: it needs strace, and a developer
# runs it by hand after a change to the exchange.
#
#   bash tests/tools/kill-sweep.sh [path/to/shadowbox]
set -uo pipefail
cd "$(dirname "$0")/../.."
tool=$(realpath "${1:-build/default/shadowbox}")
command -v strace >/dev/null || { echo "kill-sweep: strace is not installed" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

input=$'# drawn by the host\r\nlc5\r\nlt1\r\nhn 10 20 110 70\r\nhp1 10 20\r\nhp2 110 70\r\n'
mkdir "$scratch/clean"
printf '%s' "$input" >"$scratch/clean/vxk_temp.txt"
(cd "$scratch/clean" && "$tool" /f2 >/dev/null 2>&1)
result=$(cat "$scratch/clean/vxk_temp.txt")

calls=(openat read write close getdents64 fcntl newfstatat renameat2 rename unlink fsync)
# How often each call happens in a run, from one run under strace.
mkdir "$scratch/count"
printf '%s' "$input" >"$scratch/count/vxk_temp.txt"
(cd "$scratch/count" && strace -f -qq -c -o "$scratch/counts" -e trace="$(IFS=,; echo "${calls[*]}")" \
  "$tool" /f2 >/dev/null 2>&1)

declare -A outcomes
points=0
broken=0
for call in "${calls[@]}"; do
  n=$(awk -v c="$call" '$NF == c { print ($4 ~ /^[0-9]+$/) ? $4 : $3 }' "$scratch/counts")
  for ((k = 1; k <= ${n:-0}; k++)); do
    points=$((points + 1))
    dir="$scratch/p$points"
    mkdir "$dir"
    printf '%s' "$input" >"$dir/vxk_temp.txt"
    (cd "$dir" && strace -f -qq -o /dev/null -e trace="$call" -e inject="$call:signal=KILL:when=$k" \
      "$tool" /f2 >/dev/null 2>&1) 2>/dev/null
    holders=()
    for name in vxk_temp.txt VXK_TEMP.TXT 'VXK_x2x2.$$' 'VXK_x2x2.$$$'; do
      [ -f "$dir/$name" ] || continue
      content=$(cat "$dir/$name")
      if [ "$content" = "$(printf '%s' "$input")" ] || [ "$content" = "$result" ]; then
        holders+=("$name")
      fi
    done
    where="${holders[*]:-nothing}"
    if [ ${#holders[@]} -ne 1 ]; then
      echo "killed at $call #$k: the host's content under: $where" >&2
      broken=$((broken + 1))
      continue
    fi
    # The next run, left alone.
    err=$(cd "$dir" && "$tool" /f2 2>&1 >/dev/null)
    status=$?
    if [ $status -eq 0 ]; then
      outcome="left under $where, the next run ends 0"
    elif printf '%s' "$err" | grep -q "holds the file of an interrupted run"; then
      outcome="left under $where, the next run names it"
    else
      echo "killed at $call #$k: left under $where, the next run: status $status, $err" >&2
      broken=$((broken + 1))
      continue
    fi
    outcomes["$outcome"]=$((${outcomes["$outcome"]:-0} + 1))
  done
done
for outcome in "${!outcomes[@]}"; do echo "${outcomes[$outcome]}  $outcome"; done | sort -rn
echo "kill points: $points, broken: $broken"
[ "$broken" -eq 0 ]
