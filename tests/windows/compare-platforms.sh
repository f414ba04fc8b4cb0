#!/usr/bin/env bash
# Runs the native build and the Windows build on the same exchange files with
# the same option words and compares what they leave behind, byte for byte:
# every file in the directory (names matched without regard to letter case,
# since the Windows build stores the exchange file as "VXK_TEMP.TXT"), the
# exit status, and standard output and error (CR LF read as LF on the Windows
# side, where the console streams are text streams).
#
# It also runs every case of tests/runs (whole runs kept as data), each on its
# own folder and option words, which the cases' reader run_cases_dump hands
# over (SHADOWBOX_RUN_CASES_DUMP, default tests/run_cases_dump beside the
# native binary's build).
#
#   bash tests/windows/compare-platforms.sh NATIVE_BINARY WINDOWS_COMMAND...
#   e.g. bash tests/windows/compare-platforms.sh build/default/shadowbox \
#            tests/windows/wine-run.sh /usr/lib/wine/wine64 "$PWD/build/windows/shadowbox.exe"
#
# (tests/windows/wine-run.sh tells a start that Wine failed apart from the tool's own
# failure: such a run shows as status 125 with Wine's message.)
#
# Exits 1 when any case differs, printing what differs.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 NATIVE_BINARY WINDOWS_COMMAND..." >&2
  exit 2
fi
native=$(realpath "$1")
shift
windows=("$@")
run_cases_dump=${SHADOWBOX_RUN_CASES_DUMP:-$(dirname "$native")/tests/run_cases_dump}

work=$(mktemp -d "${TMPDIR:-/tmp}/shadowbox-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- Exchange files -------------------------------------------------------
inputs=$work/inputs
mkdir -p "$inputs"
cp "$(dirname "$0")/../../samples/vxk_temp.txt" "$inputs/sample"

# Fractions that no binary number holds exactly, every attribute record, a
# "bz" line and two picked points.
cat >"$inputs/fractions" <<'EOF'
# fractions
bz 1 2 3
lc7
lt3
ly1a
lg0f
pn4
cn0 2.5 3.5 0.1 2
hn 0.1 0.2 33.3 21.7
hp1 0.1 0.2
hp2 33.3 21.7
EOF

# Coordinates far from the origin: many digits before the 12 decimals.
cat >"$inputs/large" <<'EOF'
lc10
cn3
hn 123456789.123 987654321.987 123456889.5 987654400.25
EOF
cat >"$inputs/negative" <<'EOF'
hn -1000000 -2000000.05 -999900.05 -1999950.5
EOF
# Far beyond any drawing, and halves of the last printed decimal, where the
# rounding of the number formatting shows.
cat >"$inputs/extreme" <<'EOF'
cn0 1e-13 0.0000005 123456789012345678 3
hn 1e21 -3.5e20 1.0000000000001e21 -3.4999999999999e20
EOF
cat >"$inputs/rounding" <<'EOF'
hn 0.0000000000005 0.0000000000015 30.0000000000025 20.1234567890125
hp1 0.0000000000005 0.0000000000015
EOF

# A range below the minimum size, corners in reverse order: the box is
# enlarged and the message record (code page 932) is written.
cat >"$inputs/small" <<'EOF'
# small range
lc2
hn 50 40 45 38
EOF

# CR LF line ends, a comment longer than one 254-character piece, and a last
# line without a line end.
{
  printf '# crlf\r\nlc3\r\nlt1\r\n#%0300d\r\n' 0
  printf 'hn 10 10 60 50\r\n# no line end'
} >"$inputs/crlf-long"

: >"$inputs/empty"

# Numbers that are no numbers: a NaN range, a range whose width inf - inf is
# a NaN with its sign bit set, and "-nan" in text-size fields. Every record
# and trace must carry the same "nan", "-nan" and "inf" text on both sides.
cat >"$inputs/nan" <<'EOF'
cn0 nan -nan 2 1
hn nan 0 30 nan
EOF
cat >"$inputs/inf" <<'EOF'
hn inf 0 inf 50
hp1 inf 0
EOF
cat >"$inputs/negative-nan" <<'EOF'
cn0 -nan 1 -inf 1
hn -nan -inf 40 -nan
hp2 -inf -nan
EOF

# --- Option words -----------------------------------------------------------
option_sets=(
  "/f0" "/f1" "/f2" "/f3" "/f4" "/f5" "/f6"
  "/t1 /f2" "/t2 /f3" "/t3 /f5" "/t4 /f6" "/t5 /f1" "/t6 /f4" "/t1 /f0"
  "/c0 /b1 /d1 /o0 /f2"
  "/c5 /b6 /d5 /o5 /g10 /h0 /f5"
  "-C2 -F4 -B4 -D2"
  "/f6 /c1 /d2 /o3 /g7 /h9 /b2"
  "/x /f3 -c-1 /o9"
  "/a3 /e37 /m5 /n3 /s /w99 /u5 /f1"
)

# --- Running and comparing --------------------------------------------------
# run_case DIR COMMAND... : runs the command in DIR/run with the exchange file
# already there; leaves DIR/status, DIR/out and DIR/err.
run_case() {
  local dir=$1
  shift
  local status=0
  (cd "$dir/run" && "$@" >"$dir/out" 2>"$dir/err" </dev/null) || status=$?
  echo "$status" >"$dir/status"
}

# The files of DIR/run, one "lower-case name<TAB>name" a line, sorted.
listing() {
  local name
  for name in $(ls -A "$1/run"); do
    printf '%s\t%s\n' "$(tr 'A-Z' 'a-z' <<<"$name")" "$name"
  done | sort
}

# A console stream as the comparison sees it: CR LF as LF, and the folder that
# a message names (a POSIX path natively, a drive path under Wine) as FOLDER.
console() {
  sed -e 's/\r$//' \
      -e 's/^\(No exchange file vxk_temp\.txt in \).*\(; the host\|, but \| as the tool looked\)/\1FOLDER\2/' \
      -e 's/^\(Transit names taken: VXK_x2x2\.\$\$ and VXK_x2x2\.\$\$\$ in \).*\( both hold \)/\1FOLDER\2/' \
      -e 's/^\(Taken away: .* shadowbox in \).*\(; the file is left\)/\1FOLDER\2/' \
      -e 's/^\(Left over: [^ ]* in \).*\( held a file that this run did not take\)/\1FOLDER\2/' "$1"
}

# compare_case LINUX_DIR WINDOWS_DIR LABEL: prints every difference; returns 1
# when there is one.
compare_case() {
  local lin=$1 win=$2 label=$3 same=0
  if ! cmp -s "$lin/status" "$win/status"; then
    echo "DIFF [$label] exit status: linux $(cat "$lin/status"), windows $(cat "$win/status")"
    same=1
  fi
  local stream
  for stream in out err; do
    if ! console "$win/$stream" | cmp -s <(console "$lin/$stream") -; then
      echo "DIFF [$label] standard $stream:"
      console "$win/$stream" | diff <(console "$lin/$stream") - | head -10 || true
      same=1
    fi
  done
  if ! diff <(listing "$lin" | cut -f1) <(listing "$win" | cut -f1) >/dev/null; then
    echo "DIFF [$label] files: linux $(ls -A "$lin/run" | tr '\n' ' '), windows $(ls -A "$win/run" | tr '\n' ' ')"
    return 1
  fi
  local key lname wname
  while IFS=$'\t' read -r key lname; do
    wname=$(listing "$win" | awk -F'\t' -v k="$key" '$1 == k { print $2 }')
    if ! cmp -s "$lin/run/$lname" "$win/run/$wname"; then
      echo "DIFF [$label] $lname / $wname:"
      cmp "$lin/run/$lname" "$win/run/$wname" | head -3 || true
      diff <(tr -d '\r' <"$lin/run/$lname") <(tr -d '\r' <"$win/run/$wname") | head -10 || true
      same=1
    fi
  done < <(listing "$lin")
  return $same
}

cases=0
differing=0
compared_bytes=0
for input in "$inputs"/*; do
  for options in "${option_sets[@]}"; do
    read -ra words <<<"$options"
    label="${input##*/} $options"
    case_dir=$work/case
    rm -rf "$case_dir"
    mkdir -p "$case_dir/linux/run" "$case_dir/windows/run"
    cp "$input" "$case_dir/linux/run/vxk_temp.txt"
    cp "$input" "$case_dir/windows/run/vxk_temp.txt"
    run_case "$case_dir/linux" "$native" "${words[@]}"
    run_case "$case_dir/windows" "${windows[@]}" "${words[@]}"
    cases=$((cases + 1))
    compared_bytes=$((compared_bytes + $(cat "$case_dir"/linux/run/* 2>/dev/null | wc -c)))
    compare_case "$case_dir/linux" "$case_dir/windows" "$label" || differing=$((differing + 1))
  done
done

# The cases of tests/runs: each case's folder and option words. A case that
# only a folder where letter cases count can make has no Windows side.
"$run_cases_dump" --folders "$work/runs" || { echo "cannot read the cases of tests/runs" >&2; exit 1; }
one_platform_only=0
for words_file in "$work"/runs/*.words; do
  name=${words_file##*/}
  name=${name%.words}
  if [ -f "$work/runs/$name.needs" ]; then
    one_platform_only=$((one_platform_only + 1))
    continue
  fi
  mapfile -t words <"$words_file"
  rm -rf "$work/case" && mkdir -p "$work/case/linux/run" "$work/case/windows/run"
  cp -a "$work/runs/$name/." "$work/case/linux/run/"
  cp -a "$work/runs/$name/." "$work/case/windows/run/"
  run_case "$work/case/linux" "$native" "${words[@]}"
  run_case "$work/case/windows" "${windows[@]}" "${words[@]}"
  cases=$((cases + 1))
  compare_case "$work/case/linux" "$work/case/windows" "tests/runs/$name.run" || differing=$((differing + 1))
done

# No exchange file at all: the failure message and status -1 (255).
rm -rf "$work/case" && mkdir -p "$work/case/linux/run" "$work/case/windows/run"
run_case "$work/case/linux" "$native" /f2
run_case "$work/case/windows" "${windows[@]}" /f2
cases=$((cases + 1))
compare_case "$work/case/linux" "$work/case/windows" "no exchange file" || differing=$((differing + 1))

echo "compare-platforms: $cases cases, $compared_bytes bytes of records, $differing differing;" \
  "$one_platform_only of tests/runs left out (they need a folder where letter cases count)"
[ "$differing" -eq 0 ]
