#!/usr/bin/env bash
# Checks that bench/micro.sh prints the micro-benchmarks' table and nothing of
# the library's context: one short benchmark of PROGRAM, its table on
# standard output, nothing on standard error, the machine's description and
# any warning in the context file alone.
#
#   bash bench/check-micro.sh PROGRAM
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$(dirname "$0")/micro.sh" "$1" "$work/context.txt" --benchmark_filter='^BM_Emit/WritePen$' \
  --benchmark_min_time=0.01 >"$work/table.txt" 2>"$work/errors.txt"
fail() {
  echo "bench/micro.sh: $*" >&2
  echo "--- what it printed:" >&2
  cat "$work/table.txt" >&2
  echo "--- on standard error:" >&2
  cat "$work/errors.txt" >&2
  echo "--- the context file:" >&2
  cat "$work/context.txt" >&2
  exit 1
}
grep -q '^BM_Emit/WritePen ' "$work/table.txt" || fail "no row of the benchmark run"
! grep -qE '^Run on \(|^CPU Caches:|^Load Average:|\*\*\*WARNING\*\*\*' "$work/table.txt" ||
  fail "the library's context is in the bench's output"
[ ! -s "$work/errors.txt" ] || fail "the bench printed on standard error"
grep -q '^Run on (' "$work/context.txt" || fail "the context file lacks the machine's description"
echo "bench/micro.sh prints the table alone; the library's context went to its file"
