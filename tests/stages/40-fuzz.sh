#!/usr/bin/env bash
# Fuzzing: arbitrary exchange files and option words through the whole
# pipeline for about a minute, under AddressSanitizer, UndefinedBehaviorSanitizer
# and the leak checker, seeded from fuzz/corpus, the bundled sample and the
# exchange files of the cases of tests/runs. Fails
# on any crash, sanitizer report, leak, hang, or output that is not one record
# per line; the input that caused it is kept in build/fuzz/findings/.
# FUZZ_SECONDS sets another duration.
set -euo pipefail
cmake --preset fuzz
cmake --build --preset fuzz
cmake --build --preset fuzz --target run_cases_dump

seconds="${FUZZ_SECONDS:-60}"
corpus="$(mktemp -d)"
log="$(mktemp)"
cases="$(mktemp -d)"
trap 'rm -rf "$corpus" "$log" "$cases"' EXIT
build/fuzz/tests/run_cases_dump --folders "$cases/folders"
mkdir "$cases/seeds"
for exchange in "$cases"/folders/*/vxk_temp.txt; do
  case_dir=${exchange%/vxk_temp.txt}
  cp "$exchange" "$cases/seeds/${case_dir##*/}"
done
findings=build/fuzz/findings
mkdir -p "$findings"

status=0
build/fuzz/fuzz/shadowbox_fuzz -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" fuzz/corpus samples "$cases/seeds" \
  >"$log" 2>&1 || status=$?

runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
if [ "$status" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
  tail -n 60 "$log"
  echo "fuzzing failed (status $status); the input is in $findings/" >&2
  exit 1
fi
echo "fuzzing: ${runs:-?} runs in ${seconds} s, ${rate:-?} executions per second, no finding"
