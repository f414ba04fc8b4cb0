#!/usr/bin/env bash
# Another program holds a file of the hand-over with no sharing while
# shadowbox.exe runs under Wine, whose server enforces sharing modes: a short
# hold is waited out and the run delivers; a long one makes the run give up
# within about 3 s with a line that names the file, and the input stays byte
# for byte. A scanner that opens each new work file sharing read, write and
# delete, as virus scanners and indexers do, never fails a run. Run from
# stage 30, with Wine's server already up.
#
#   holds-under-wine.sh WINE SHADOWBOX_EXE FILE_HOLDER_EXE
set -euo pipefail
wine=$1
exe=$2
holder=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample='# drawn by the host
lc5
lt1
ly3
lg1
pn2
cn3
hn 10 20 110 70
hp1 10 20
hp2 110 70'

# What a run alone leaves for the host.
mkdir "$work/alone"
printf '%s\n' "$sample" >"$work/alone/vxk_temp.txt"
(cd "$work/alone" && "$wine" "$exe" /f2)
expected=$work/alone/$(ls "$work/alone")

# The one file under the exchange file's name, in whatever letter case.
exchange_file() { find "$1" -maxdepth 1 -iname vxk_temp.txt -print -quit; }

failures=0
fail() {
  echo "hold of $1 for $2 ms: $3" >&2
  failures=$((failures + 1))
}

# hold NAME MS [--share-all]: runs the tool while the holder keeps NAME for
# MS milliseconds, sharing nothing or, as a scanner, everything.
hold() {
  local name=$1 ms=$2 share=${3:-} dir=$work/hold-$RANDOM
  mkdir "$dir"
  printf '%s\n' "$sample" >"$dir/vxk_temp.txt"
  cp "$dir/vxk_temp.txt" "$work/input"
  (cd "$dir" && exec "$wine" "$holder" $share "$name" "$ms" >"$work/held") &
  local holder_pid=$!
  for _ in $(seq 100); do
    grep -q held "$work/held" 2>/dev/null && break
    sleep 0.1
  done
  grep -q held "$work/held" || { fail "$name" "$ms" "the holder never held it"; wait "$holder_pid" || true; return; }
  local start=$(date +%s%N) status=0
  (cd "$dir" && "$wine" "$exe" /f2 2>"$work/err") || status=$?
  local took=$(( ($(date +%s%N) - start) / 1000000 ))
  wait "$holder_pid" || fail "$name" "$ms" "the holder failed"
  local err
  err=$(tr -d '\r' <"$work/err")
  local exchange
  exchange=$(exchange_file "$dir")
  echo "hold${share:+ $share} of $name for $ms ms: status $status after $took ms${err:+; stderr: $err}"
  if [ "$ms" -lt 2000 ]; then
    [ "$status" -eq 0 ] || fail "$name" "$ms" "status $status, not 0"
    [ -n "$exchange" ] && cmp -s "$exchange" "$expected" ||
      fail "$name" "$ms" "the exchange file does not hold the result of a run alone"
  else
    [ "$status" -ne 0 ] || fail "$name" "$ms" "status 0 although the file stayed held"
    [ "$took" -le 4000 ] || fail "$name" "$ms" "gave up only after $took ms"
    [ "$(sed -n 2p <<<"$err")" = "In use: another program is using $name; close it, or wait until it lets the file go, and start the command again." ] ||
      fail "$name" "$ms" "the second line does not say that $name is in use"
    [ -n "$exchange" ] && cmp -s "$exchange" "$work/input" ||
      fail "$name" "$ms" "the input is not kept byte for byte"
  fi
}

hold vxk_temp.txt 500
hold vxk_temp.txt 8000
hold 'VXK_TEMP.$$$' 500
hold 'VXK_TEMP.$$$' 8000
# A stale work file that a scanner holds sharing delete: its removal stays
# pending until the scanner lets go, a hold like any other.
hold 'VXK_TEMP.$$$' 500 --share-all
hold 'VXK_TEMP.$$$' 8000 --share-all

# A hold that was waited out is over: when the run then fails for another
# reason (here a file over the line limit), its messages name no hold.
for _ in $(seq 50001); do echo '# a line'; done >"$work/too-long"
dir=$work/too-long-run
mkdir "$dir"
cp "$work/too-long" "$dir/vxk_temp.txt"
(cd "$dir" && exec "$wine" "$holder" vxk_temp.txt 500 >"$work/held") &
holder_pid=$!
for _ in $(seq 100); do grep -q held "$work/held" 2>/dev/null && break; sleep 0.1; done
status=0
(cd "$dir" && "$wine" "$exe" 2>"$work/err") || status=$?
wait "$holder_pid" || true
err=$(tr -d '\r' <"$work/err")
echo "hold of vxk_temp.txt for 500 ms, then a file over the limit: status $status; stderr: $err"
[ "$status" -eq 1 ] || fail vxk_temp.txt 500 "status $status over the line limit, not 1"
if grep -q '^In use:' <<<"$err"; then
  fail vxk_temp.txt 500 "a hold waited out is still named after the run failed for another reason"
fi
# A scanner reads each new version of the work file for a few milliseconds,
# sharing read, write and delete: every run during it delivers. (A removal
# of the work file's name, left pending by such a hold, failed 40 of 40 runs
# at 5 ms holds before.) SHADOWBOX_SCAN_RUNS runs for each hold's length.
scan_runs=${SHADOWBOX_SCAN_RUNS:-20}
for ms in 5 30; do
  dir=$work/scan-$ms
  mkdir "$dir"
  (cd "$dir" && exec "$wine" "$holder" --scan 'VXK_TEMP.$$$' "$ms" ../scan-stop-$ms >"$work/scanned") &
  scanner_pid=$!
  for _ in $(seq 100); do grep -q held "$work/scanned" 2>/dev/null && break; sleep 0.1; done
  delivered=0
  for _ in $(seq "$scan_runs"); do
    rm -f "$dir"/[vV][xX][kK]_*
    printf '%s\n' "$sample" >"$dir/vxk_temp.txt"
    status=0
    (cd "$dir" && "$wine" "$exe" /f2 2>"$work/err") || status=$?
    exchange=$(exchange_file "$dir")
    if [ "$status" -eq 0 ] && [ -n "$exchange" ] && cmp -s "$exchange" "$expected"; then
      delivered=$((delivered + 1))
    else
      echo "scanned for $ms ms: status $status; stderr: $(tr -d '\r' <"$work/err")"
    fi
  done
  touch "$work/scan-stop-$ms"
  wait "$scanner_pid" || fail 'VXK_TEMP.$$$' "$ms" "the scanner failed"
  versions=$(sed -n 's/^versions //p' "$work/scanned" | tr -d '\r')
  echo "a scanner reading each new work file for $ms ms, sharing everything: $delivered of $scan_runs runs delivered; it held ${versions:-no} versions"
  [ "$delivered" -eq "$scan_runs" ] || fail 'VXK_TEMP.$$$' "$ms" "scanned, sharing everything: $delivered of $scan_runs runs delivered"
done
[ "$failures" -eq 0 ]
