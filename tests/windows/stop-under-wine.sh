#!/usr/bin/env bash
# A Windows run stopped by SIGINT under Wine, at many moments of its run:
#
#   tests/windows/stop-under-wine.sh WINE SLOW_RUN.exe [RUNS]
#
# Wine turns a SIGINT of the process (what Ctrl+C in a terminal gives it)
# into CTRL_C_EVENT, on a thread it makes for the handler, as Windows does
# for Ctrl+C in a console; the tool's handler marks the stop and the run
# ends its hand-over first. SLOW_RUN.exe is the tool with its handlers on the
# Windows folder whose calls wait 2 ms each, so that a run lasts long enough
# to be reached while it holds its claim. Each run starts in a fresh folder
# and gets SIGINT after a delay that goes evenly from nothing to a little
# more than a whole run takes, four runs at a time; after each, no input may
# stand under a transit name, the exchange file holds the input or the
# result, and the status and the last line say which. (What Wine does with
# the other events, and what Windows does: tests/windows/stop_events_main.cc
# hands those to the handler itself.)
set -uo pipefail
wine=$1
exe=$(realpath "$2")
runs=${3:-80}
input=$'# drawn by the host\r\nlc5\r\nhn 10 20 110 70\r\n'
stopped='Interrupted: the tool was asked to stop, and stopped once the exchange file was safe: '
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# One run in the folder $1, given SIGINT after $2 ms (none for -1); leaves
# its status in $1.status and its standard error in $1.err.
run_in() {
  local dir=$1 delay=$2
  mkdir "$dir"
  printf '%s' "$input" >"$dir/vxk_temp.txt"
  (cd "$dir" && exec "$wine" "$exe" /f2 >/dev/null 2>"$dir.err") &
  local pid=$!
  if [ "$delay" -ge 0 ]; then
    sleep "$(printf '0.%03d' "$delay")" 2>/dev/null || sleep "$((delay / 1000))"
    kill -INT "$pid" 2>/dev/null
  fi
  wait "$pid"
  echo $? >"$dir.status"
}

# The result of a run alone, and how long a run takes (the median of three).
spans=()
for i in 1 2 3; do
  started=$(now_ms)
  run_in "$scratch/alone$i" -1
  spans+=($(($(now_ms) - started)))
done
printf '%s' "$input" >"$scratch/input"
cat "$scratch/alone1/VXK_TEMP.TXT" >"$scratch/result" 2>/dev/null ||
  cat "$scratch/alone1/vxk_temp.txt" >"$scratch/result"
span=$(printf '%s\n' "${spans[@]}" | sort -n | sed -n 2p)
span=$((span * 5 / 4))
[ "$span" -lt 1000 ] || span=999

declare -A tally=([unstarted]=0 [untouched]=0 [given_back]=0 [delivered]=0 [completed]=0 [broken]=0)
first_broken=
for ((i = 0; i < runs; i += 4)); do
  for ((j = i; j < i + 4 && j < runs; ++j)); do
    # The shell's own note of a run that Wine ended by a signal goes nowhere.
    run_in "$scratch/run$j" $((span * j / runs)) 2>/dev/null &
  done
  wait
  for ((j = i; j < i + 4 && j < runs; ++j)); do
    dir=$scratch/run$j
    status=$(cat "$dir.status")
    err=$(tr -d '\r' <"$dir.err")
    last=$(tail -n 1 <<<"$err")
    names=$(cd "$dir" && ls -A | grep -v '^VXK_TEMP\.\$\$\$$' | tr '\n' ' ')
    host=$dir/VXK_TEMP.TXT
    [ -e "$host" ] || host=$dir/vxk_temp.txt
    holds() { cmp -s "$host" "$scratch/$1"; }
    kind=broken
    if [ "$names" != "vxk_temp.txt " ] && [ "$names" != "VXK_TEMP.TXT " ]; then
      kind=broken
    elif [ -z "$err" ] && [ "$names" = "vxk_temp.txt " ] && holds input; then
      kind=unstarted  # stopped, or a start that Wine failed, before the handlers stood
    elif [ "$status" = 0 ] && [ -z "$err" ] && holds result; then
      kind=completed
    elif [ "$status" = 255 ] && holds input &&
         [ "$last" = "${stopped}the tool left it as it was; start the command again." ]; then
      kind=untouched
    elif [ "$status" = 1 ] && holds input &&
         [ "$last" = "${stopped}the exchange file keeps its input; start the command again." ]; then
      kind=given_back
    elif [ "$status" = 1 ] && holds result &&
         [ "$last" = "${stopped}its result, which it had begun to deliver, is in VXK_TEMP.TXT; start the command again." ]; then
      kind=delivered
    fi
    tally[$kind]=$((tally[$kind] + 1))
    if [ "$kind" = broken ] && [ -z "$first_broken" ]; then
      first_broken="status $status, folder: $names, lines: $err"
    fi
  done
done
echo "SIGINT under Wine: $runs runs over $span ms: ${tally[unstarted]} before the handlers," \
  "${tally[untouched]} before the claim, ${tally[given_back]} given back," \
  "${tally[delivered]} delivered as they stopped, ${tally[completed]} completed," \
  "${tally[broken]} otherwise"
if [ "${tally[broken]}" -ne 0 ]; then
  echo "a run stopped under Wine ended otherwise than a stop may: $first_broken" >&2
  exit 1
fi
if [ "${tally[given_back]}" -lt $((runs / 5)) ]; then
  echo "too few runs were stopped while they held their claim: the test reached too little" >&2
  exit 1
fi
