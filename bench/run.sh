#!/usr/bin/env bash
# Whole-process benchmark of shadowbox against the floor of each case.
#
#   bash bench/run.sh
#
# Builds the release binary (preset "bench": the "release" preset, statically
# linked, without tests, in build/bench) and the copy floor beside it,
# generates the inputs in a scratch directory, and times every case side by
# side with its floor in rounds of hyperfine runs, printing the median ratio:
#   - a typical exchange file (20 records) against copy_floor, a statically
#     linked C program that only opens, copies and renames a file of that size;
#   - 50000 lines of mixed records, and 50000 comment lines (all echoed),
#     against copy_floor told to copy the file twice in one process (the tool
#     reads the file twice and writes it, or its echo, twice), and against cp
#     of the same file three times;
#   - the peak memory (/usr/bin/time -v, the median of seven runs) of each
#     50000-line run against a run on the first 20 lines of the same file;
#   - the folder-size curve: the typical run against copy_floor in a folder
#     that also holds 0, 1 000, 10 000 and 100 000 unrelated files, so that
#     the cost of reading the folder shows (the tool looks at the folder once
#     per run; the floor never lists it).
# Every timed run gets a fresh copy of its input through --prepare, on both
# sides, since the tool replaces the exchange file with its result.
# The targets come from bench/targets.txt. When valgrind is installed,
# callgrind then counts the instructions per input line of both big cases and
# of the double copy. Afterwards the micro-benchmarks of the scan and the
# emitters run, when Google Benchmark is installed (bench/micro.sh: their
# table alone, what the library says besides it in
# build/bench/micro-benchmarks-context.txt).
#
# Environment: SMALL_RUNS (default 900), LARGE_RUNS (default 90) and
# FOLDER_RUNS (default 180) set the number of timed runs of each command,
# split into ROUNDS (default 9); FOLDER_SIZES (default "0 1000 10000 100000")
# the unrelated entries of the curve; MICRO=0 skips the micro-benchmarks.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build/bench"
small_runs=${SMALL_RUNS:-900}
large_runs=${LARGE_RUNS:-90}
folder_runs=${FOLDER_RUNS:-180}
folder_sizes=${FOLDER_SIZES:-0 1000 10000 100000}
rounds=${ROUNDS:-9}

for tool in cmake ninja cc hyperfine /usr/bin/time awk; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done

echo "== $(hyperfine --version)"
echo "== building the release binary in build/bench"
(cd "$repo" && cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null)
cc -O2 -static -o "$build/copy_floor" "$repo/bench/copy_floor.c"
shadowbox="$build/shadowbox"
floor="$build/copy_floor"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/shadowbox-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# --- inputs: what a host writes, with CR LF line ends -----------------------

# A typical exchange file: attributes, text-size tables, markers, the picked
# range and its two points, and comments; 20 records.
awk 'BEGIN { ORS = "\r\n"
  print "# drawn by the host"; print "lc5"; print "lt1"; print "ly3"; print "lg1"
  print "pn2"; print "cn3"; print "cn0 2.5 2.5 0.5 0"
  print "hcw 2 2.5 3 3.5 4 5 6 7 8 10"; print "hch 2 2.5 3 3.5 4 5 6 7 8 10"
  print "hcd 0.2 0.25 0.3 0.35 0.4 0.5 0.6 0.7 0.8 1"; print "hcc 1 1 1 1 1 1 1 1 1 1"
  print "hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"; print "hq"; print "hh 1"
  print "hn 10 20 110 70"; print "hp1 10 20"; print "hp2 110 70"
  print "# end of the host records"; print "bz" }' >"$scratch/typical.txt"

# 50000 lines: a head of attributes and the picked range, then every common
# record kind in turn, all of them within the first 20 lines.
awk 'BEGIN { ORS = "\r\n"
  print "# drawn by the host"; print "hn 10 20 110 70"; print "hp1 10 20"; print "hp2 110 70"
  print "lc5"; print "lt1"; print "ly3"; print "pn2"
  for (i = 8; i < 50000; i++) {
    x = (i * 37) % 1000 / 10.0; y = (i * 53) % 1000 / 10.0; k = (i - 8) % 12
    if (k == 0) printf "# comment %d of the host\r\n", i
    else if (k == 1) printf " %.3f %.3f %.3f %.3f\r\n", x, y, y, x
    else if (k == 2) printf "ci %.3f %.3f 5.000 0 90 -2 0\r\n", x, y
    else if (k == 3) printf "ch %.3f %.3f 3 0 \"label%d\r\n", x, y, i
    else if (k == 4) printf "lc%d\r\n", i % 10
    else if (k == 5) printf "lt%d\r\n", i % 5
    else if (k == 6) printf "pt %.3f %.3f\r\n", x, y
    else if (k == 7) print "pl"
    else if (k == 8) printf "ly%x\r\n", i % 16
    else if (k == 9) print "hcw 2 2.5 3 3.5 4 5 6 7 8 10"
    else if (k == 10) print "bz"
    else printf "z%d\r\n", i % 4
  } }' >"$scratch/mixed.txt"

# 50000 comment lines, every one echoed into the result.
awk 'BEGIN { for (i = 1; i <= 50000; i++)
  printf "# comment line %d of the host drawing, echoed unchanged\r\n", i }' \
  >"$scratch/comments.txt"

# --- a check that the runs timed are complete runs --------------------------

check_run() {  # INPUT [SAID]: the tool must deliver a result that ends in the restore
  # records ("pn" last, or "lc" when the input set no "pn"), and say nothing on
  # standard error, or with SAID one line that begins with it
  local dir="$scratch/check" said=$scratch/check.err
  rm -rf "$dir" && mkdir "$dir" && cp "$1" "$dir/vxk_temp.txt"
  (cd "$dir" && "$shadowbox" /f2 /c3 2>"$said") || {
    cat "$said" >&2
    echo "bench: shadowbox failed on $1" >&2
    exit 1
  }
  local lines
  lines=$(wc -l <"$said")
  if { [ -z "${2:-}" ] && [ -s "$said" ]; } ||
     { [ -n "${2:-}" ] && { [ "$lines" -ne 1 ] || [[ $(cat "$said") != "$2"* ]]; }; }; then
    echo "bench: shadowbox on $1 said other than the case expects:" >&2
    cat "$said" >&2
    exit 1
  fi
  local last
  last=$(tail -n 1 "$dir/vxk_temp.txt" | tr -d '\r')
  case $last in
    lc* | pn*) ;;
    *) echo "bench: the result of $1 does not end in the restore records" >&2; exit 1 ;;
  esac
}
check_run "$scratch/typical.txt"
check_run "$scratch/mixed.txt"
# The comment lines pick no range, so the tool draws the box at the origin and
# says so; the case times the echo of the comments, which that does not change.
check_run "$scratch/comments.txt" "No range picked: "
echoed=$(grep -c '^# comment line' "$scratch/check/vxk_temp.txt")
[ "$echoed" -eq 50000 ] || { echo "bench: $echoed of 50000 comments echoed" >&2; exit 1; }

# --- timing -----------------------------------------------------------------

results="$scratch/results.txt"
: >"$results"

median() {  # the median of the numbers on standard input, one a line
  sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# time_pair NAME INPUT RUNS SHELL TOOL_COMMAND FLOOR_COMMAND
# Times both commands side by side with hyperfine, in a directory of their
# own, every run preceded by a fresh copy of INPUT. SHELL is "none" to start
# the commands directly, or "sh" to run them through the shell (hyperfine
# subtracts the shell's own start-up). The RUNS are split into ROUNDS
# hyperfine runs that alternate which command goes first, so that a change in
# the machine's load falls on both sides alike. Appends "NAME tool floor
# ratio" to the results: the medians over the rounds of each side's median
# time (in seconds) and of the rounds' ratios.
time_pair() {
  local name=$1 input=$2 runs=$3 shell=$4 tool_command=$5 floor_command=$6
  local dir="$scratch/$name" per_round=$(((runs + rounds - 1) / rounds)) round
  local tool=(-n shadowbox "$tool_command") floor=(-n floor "$floor_command")
  mkdir -p "$dir"
  : >"$scratch/$name.rounds"
  echo "== $name: $rounds rounds of $per_round runs of each command"
  for ((round = 1; round <= rounds; round++)); do
    local order=("${tool[@]}" "${floor[@]}")
    ((round % 2 == 1)) || order=("${floor[@]}" "${tool[@]}")
    if ! (cd "$dir" && hyperfine --style none --shell="$shell" --warmup 10 --runs "$per_round" \
      --prepare "cp $input vxk_temp.txt" --export-csv "$scratch/$name.csv" "${order[@]}") \
      2>"$scratch/hyperfine.err"; then
      cat "$scratch/hyperfine.err" >&2
      exit 1
    fi
    awk -F, -v round="$round" '$1 == "shadowbox" { t = $4 } $1 == "floor" { f = $4 }
      END { printf "   round %d: shadowbox %8.3f ms, floor %8.3f ms, ratio %.2f\n",
              round, t * 1000, f * 1000, t / f
            print t, f, t / f >"/dev/stderr" }' "$scratch/$name.csv" 2>>"$scratch/$name.rounds"
  done
  echo "$name $(cut -d' ' -f1 "$scratch/$name.rounds" | median)" \
    "$(cut -d' ' -f2 "$scratch/$name.rounds" | median)" \
    "$(cut -d' ' -f3 "$scratch/$name.rounds" | median)" >>"$results"
}

time_pair typical "$scratch/typical.txt" "$small_runs" none \
  "$shadowbox /f2 /c3" "$floor vxk_temp.txt work.tmp"
for input in mixed comments; do
  time_pair "$input-double-copy" "$scratch/$input.txt" "$large_runs" none \
    "$shadowbox /f2 /c3" "$floor vxk_temp.txt work.tmp 2"
  time_pair "$input-cp" "$scratch/$input.txt" "$large_runs" sh \
    "$shadowbox /f2 /c3" "cp vxk_temp.txt copy1; cp copy1 copy2; cp copy2 copy3"
done

# --- the folder-size curve --------------------------------------------------

# A folder of a drawing project: the exchange file among COUNT files that have
# nothing to do with the run, some of them with the tool's letters in other
# places of their names.
fill_folder() {  # DIR COUNT
  mkdir -p "$1"
  (cd "$1" && awk -v n="$2" 'BEGIN { for (i = 0; i < n; i++) printf "part-%06d.vxk\n", i }' |
    xargs -r touch)
}
for size in $folder_sizes; do
  fill_folder "$scratch/folder-$size" "$size"
  time_pair "folder-$size" "$scratch/typical.txt" "$folder_runs" none \
    "$shadowbox /f2 /c3" "$floor vxk_temp.txt work.tmp"
  rm -rf "$scratch/folder-$size"
done

# --- peak memory ------------------------------------------------------------

# Each 50000-line file against its own first 20 lines, so that both runs go
# through the same code and only the length of the input differs.
# The peak resident set of a run now and then lies some 150 KiB above the
# rest, on a short input as on a long one, so the median of seven runs is
# taken rather than the largest.
peak_kib() {  # INPUT: the median peak resident set of seven runs, in KiB
  local dir="$scratch/memory"
  mkdir -p "$dir"
  for _ in 1 2 3 4 5 6 7; do
    cp "$1" "$dir/vxk_temp.txt"
    (cd "$dir" && /usr/bin/time -v "$shadowbox" /f2 /c3 2>&1 >/dev/null |
      awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
  done | sort -n | sed -n 4p
}
for input in mixed comments; do
  head -n 20 "$scratch/$input.txt" >"$scratch/${input}20.txt"
  echo "memory-$input $(peak_kib "$scratch/$input.txt") $(peak_kib "$scratch/${input}20.txt")" \
    >>"$results"
done

# --- report -----------------------------------------------------------------

echo
echo "== ratios, shadowbox / floor (times: medians over the rounds)"
awk '
  function ms(s) { return sprintf("%.3f ms", s * 1000) }
  function kib(k) { return sprintf("%d KiB", k) }
  function row(label, a, b, ratio, target) {
    printf "%-44s %12s %12s %6.2f  <= %-4s %s\n", label, a, b, ratio, target,
      ratio <= target + 0 ? "met" : "MISSED"
  }
  FNR == NR { if ($1 !~ /^#/ && NF == 2) target[$1] = $2; next }
  FNR == 1 { printf "%-44s %12s %12s %6s  %s\n", "case", "shadowbox", "floor", "ratio", "target" }
  $1 == "typical" { row("typical, 20 records vs copy_floor", ms($2), ms($3), $4, target[$1]) }
  $1 == "mixed-double-copy" {
    row("50000 mixed records vs copy_floor x 2", ms($2), ms($3), $4, target[$1]) }
  $1 == "comments-double-copy" {
    row("50000 comment lines vs copy_floor x 2", ms($2), ms($3), $4, target[$1]) }
  $1 == "mixed-cp" { row("50000 mixed records vs 3 x cp", ms($2), ms($3), $4, target[$1]) }
  $1 == "comments-cp" { row("50000 comment lines vs 3 x cp", ms($2), ms($3), $4, target[$1]) }
  $1 == "memory-mixed" {
    row("peak memory, 50000 vs 20 mixed lines", kib($2), kib($3), $2 / $3, target["memory"]) }
  $1 == "memory-comments" {
    row("peak memory, 50000 vs 20 comments", kib($2), kib($3), $2 / $3, target["memory"]) }
  $1 ~ /^folder-/ {
    size = substr($1, 8); sizes[++folders] = size; ratio[size] = $4; tool[size] = $2
    printf "%-44s %12s %12s %6.2f\n", "typical, " size " unrelated files vs copy_floor", ms($2),
      ms($3), $4 }
  END {
    if (!("0" in ratio)) exit
    print ""
    print "== the folder-size curve: the ratio to the copy floor, over that of an empty folder"
    for (i = 1; i <= folders; i++) {
      size = sizes[i]
      printf "%-44s %12s %12s %6.2f", size " unrelated files vs an empty folder", ms(tool[size]),
        ms(tool["0"]), ratio[size] / ratio["0"]
      if (size == "10000") printf "  <= %-4s %s", target["folder-10000"],
        ratio[size] / ratio["0"] <= target["folder-10000"] + 0 ? "met" : "MISSED"
      print ""
    }
  }
' "$repo/bench/targets.txt" "$results"

# --- instructions per input line ------------------------------------------

# User-space instructions of one whole run as callgrind counts them: a steady
# measure on a loaded machine, where the times move from run to run.
instructions() {  # COMMAND...: run in a directory holding a fresh copy of the input
  local dir="$scratch/callgrind"
  (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file="$dir/out" "$@" >/dev/null 2>&1)
  awk '/^(summary|totals):/ { print $2; exit }' "$dir/out"
}
if command -v valgrind >/dev/null; then
  echo
  echo "== instructions per input line (callgrind, $(valgrind --version))"
  mkdir -p "$scratch/callgrind"
  for input in mixed comments; do
    lines=$(wc -l <"$scratch/$input.txt")
    cp "$scratch/$input.txt" "$scratch/callgrind/vxk_temp.txt"
    tool=$(instructions "$shadowbox" /f2 /c3)
    cp "$scratch/$input.txt" "$scratch/callgrind/vxk_temp.txt"
    copy=$(instructions "$floor" vxk_temp.txt work.tmp 2)
    awk -v name="$input" -v lines="$lines" -v tool="$tool" -v copy="$copy" 'BEGIN {
      printf "%-10s shadowbox %6.1f per line (%d), copy_floor x 2 %5.1f per line (%d)\n",
        name, tool / lines, tool, copy / lines, copy }'
  done
fi

if [ "${MICRO:-1}" != 0 ] && [ -x "$build/bench/shadowbox_bench" ]; then
  echo
  echo "== micro-benchmarks: the scan and the emitters"
  # Built in release mode (preset bench). What Google Benchmark prints besides
  # the table (the machine, and the warning that Debian built the library
  # itself as DEBUG) goes to a file of its own (bench/micro.sh).
  context=$build/micro-benchmarks-context.txt
  bash "$repo/bench/micro.sh" "$build/bench/shadowbox_bench" "$context" --benchmark_min_time=0.2
  echo "(the library's description of the machine and its warnings: $context)"
fi
