#!/usr/bin/env bash
# Runs a Google Benchmark program of bench/ and prints its table of results
# alone:
#
#   bash bench/micro.sh PROGRAM CONTEXT [FLAG...]
#
# What the library prints around the table goes to standard error: the date,
# the program's name, the machine, its caches and load, and, from Debian's
# build of the library (made without NDEBUG), the warning "Library was built
# as DEBUG", which is about the library's own checks, not the code it times.
# That goes into the file CONTEXT instead, and is shown only when the program
# fails. The FLAGs go to the program (--benchmark_min_time=0.2, say).
set -euo pipefail
program=$1 context=$2
shift 2
if ! "$program" --benchmark_color=false "$@" 2>"$context"; then
  cat "$context" >&2
  echo "bench: $program failed; what it printed on standard error is above and in $context" >&2
  exit 1
fi
