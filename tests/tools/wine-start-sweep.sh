#!/usr/bin/env bash
# Runs shadowbox.exe under Wine many times, several at once, through
# tests/windows/wine-run.sh, and counts the starts that Wine failed (each tried again)
# and the runs that did not deliver their result. A diagnostic of the
# machine's Wine, not a stage: such a start is rare (about one in 5000 here).
#
#   bash tests/tools/wine-start-sweep.sh [RUNS [AT_ONCE]]     (default 3000 10)
#
# Needs the Windows build (build/windows/shadowbox.exe); uses a Wine prefix
# of its own under build/windows and stops after 5 minutes at most.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-3000}
at_once=${2:-10}
wine=${SHADOWBOX_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver64
[ -x "$wineserver" ] || wineserver=wineserver
exe=$PWD/build/windows/shadowbox.exe
[ -f "$exe" ] || { echo "$exe is missing: cmake --preset windows && cmake --build --preset windows" >&2; exit 1; }

export WINEPREFIX=$PWD/build/windows/wine-sweep-prefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
"$wineserver" -p60
"$wine" wineboot --init >/dev/null 2>&1
work=$(mktemp -d)
trap 'rm -rf "$work"; "$wineserver" -k 2>/dev/null || true' EXIT
export SHADOWBOX_WINE_LOG=$work/starts.log SWEEP_EXE=$exe SWEEP_WINE=$wine SWEEP_WORK=$work
export SWEEP_RUN=$PWD/tests/windows/wine-run.sh SWEEP_SAMPLE=$PWD/samples/vxk_temp.txt
: >"$SHADOWBOX_WINE_LOG"

# One run in a folder of its own: "N delivered" when the result arrived,
# else "N status=S".
one_run() {
  local dir=$SWEEP_WORK/$1 status=0
  mkdir "$dir" && cp "$SWEEP_SAMPLE" "$dir/"
  (cd "$dir" && "$SWEEP_RUN" "$SWEEP_WINE" "$SWEEP_EXE" /f2 >/dev/null 2>"$dir.err") || status=$?
  if [ "$status" -eq 0 ] && [ -f "$dir/VXK_TEMP.TXT" ]; then echo "$1 delivered"; else echo "$1 status=$status"; fi
  rm -rf "$dir" "$dir.err"
}
export -f one_run
start=$SECONDS
seq 1 "$runs" | timeout 300 xargs -P "$at_once" -I{} bash -c 'one_run {}' >"$work/results" || true
done_runs=$(wc -l <"$work/results")
delivered=$(grep -c ' delivered$' "$work/results" || true)
echo "wine-start-sweep: $done_runs of $runs runs, $at_once at once, in $((SECONDS - start)) s:" \
  "$delivered delivered, $((done_runs - delivered)) not;" \
  "starts that Wine failed and were tried again: $(grep -c . "$SHADOWBOX_WINE_LOG" || true)"
cat "$SHADOWBOX_WINE_LOG"
grep -v ' delivered$' "$work/results" || true
[ "$done_runs" -eq "$runs" ] && [ "$delivered" -eq "$runs" ]
