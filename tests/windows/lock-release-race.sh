#!/usr/bin/env bash
# The folder's lock while a Wine run lets it go, raced by native runs: a
# native racer asks for the lock as fast as it can while a Wine holder lets
# it go, and as soon as the racer holds it and the Wine holder has ended, a
# second native run asks once. The lock keeps every other run out, so the
# second run is refused every time: two holders at once in none of the
# tries. A holder that removes the lock file only after it let the byte go
# (when its last handle closes, as Wine removes a file marked for deletion)
# fails this: a racer that locked the standing file in that gap holds a file
# no longer named, and the second run locks a new one. Run from stage 30.
#
#   lock-release-race.sh WINE LOCK_HOLDER_EXE NATIVE_LOCK_HOLDER [TRIES]
#
# WINEPREFIX names the prefix; TRIES is 200 unless given.
set -euo pipefail
wine=$1
holder_exe=$2
native_holder=$3
tries=${4:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# wait_for_line FILE WORD SECONDS: true once FILE's last line starts with
# WORD, false when the time is up or the line says otherwise.
wait_for_line() {
  local file=$1 word=$2 left=$(($3 * 100))
  while [ "$left" -gt 0 ]; do
    case $(tail -n 1 "$file" 2>/dev/null) in
      "$word"*) return 0 ;;
      refused*) return 1 ;;
    esac
    sleep 0.01
    left=$((left - 1))
  done
  return 1
}

both=0 doomed=0 unclear=0
for try in $(seq "$tries"); do
  dir=$work/$try
  mkdir "$dir"
  # The Wine holder: holds the lock for 150 ms, then lets it go as a run does.
  (cd "$dir" && exec "$wine" "$holder_exe" 150 >"$work/wine.out" 2>/dev/null) &
  wine_pid=$!
  if ! wait_for_line "$work/wine.out" held 30; then
    wait "$wine_pid" || true
    unclear=$((unclear + 1))
    echo "try $try: the Wine holder never held the lock: $(cat "$work/wine.out")" >&2
    continue
  fi
  # The racer: asks again and again for up to 5 s, then holds it for 400 ms.
  (cd "$dir" && exec "$native_holder" 400 5 >"$work/racer.out") &
  racer_pid=$!
  wait "$wine_pid" || true
  if ! wait_for_line "$work/racer.out" held 10; then
    wait "$racer_pid" || true
    unclear=$((unclear + 1))
    echo "try $try: the native racer never held the lock: $(cat "$work/racer.out")" >&2
    continue
  fi
  # The Wine holder has ended and the racer holds the lock: its file must
  # still be named, and a second run must be refused.
  [ -e "$dir/VXK_TEMP.LCK" ] || doomed=$((doomed + 1))
  second=$(cd "$dir" && "$native_holder" 0 || true)
  if [ "$second" = held ]; then
    both=$((both + 1))
    # The first few are shown; the count says the rest.
    [ "$both" -gt 3 ] || echo "try $try: the racer and a second native run held the lock at once" >&2
  fi
  wait "$racer_pid" || true
  rm -rf "$dir"
done
echo "tries: $tries; the racer held a lock file no longer named in $doomed;" \
  "two holders at once in $both; tries without a clear race: $unclear"
[ "$both" -eq 0 ] && [ "$doomed" -eq 0 ] && [ "$unclear" -le $((tries / 20)) ]
