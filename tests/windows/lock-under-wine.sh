#!/usr/bin/env bash
# The folder's lock across Wine prefixes and the native build: a byte of the
# lock file VXK_TEMP.LCK, which Wine maps onto a POSIX record lock of the
# Unix file, so that a run of another prefix (its own wineserver, as another
# session or another machine on a share has) and a native run meet on it.
# While a holder of one prefix, or a native one, holds the lock, a run of
# the other prefix, or of the native build, is refused with the line that
# another run uses the exchange file, and the input stays byte for byte; a
# run in another folder, even on another tmpfs (under Wine every tmpfs
# folder reads volume serial 0 and file ID 2), is not held up; once the
# holder is gone a run delivers, and no lock file is left behind. Run from
# stage 30 with both prefixes' servers up.
#
#   lock-under-wine.sh WINE SHADOWBOX_EXE LOCK_HOLDER_EXE NATIVE_SHADOWBOX NATIVE_LOCK_HOLDER
#
# WINEPREFIX is prefix A, SHADOWBOX_WINEPREFIX_B prefix B.
set -euo pipefail
wine=$1
exe=$2
holder_exe=$3
native=$4
native_holder=$5
prefix_a=$WINEPREFIX
prefix_b=$SHADOWBOX_WINEPREFIX_B
run_exe=("$(cd "$(dirname "$0")" && pwd)/wine-run.sh" "$wine")
work=$(mktemp -d)
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
sample=$(dirname "$0")/../../samples/vxk_temp.txt
failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

# holder WHO DIR MS: starts a holder of the lock in DIR (WHO is A, B or
# native) for MS milliseconds, in the background; holder_pid is its process.
holder() {
  local who=$1 dir=$2 ms=$3
  rm -f "$work/held"
  case $who in
    native) (cd "$dir" && exec "$native_holder" "$ms" >"$work/held") & ;;
    A) (cd "$dir" && WINEPREFIX=$prefix_a exec "$wine" "$holder_exe" "$ms" >"$work/held") & ;;
    B) (cd "$dir" && WINEPREFIX=$prefix_b exec "$wine" "$holder_exe" "$ms" >"$work/held") & ;;
  esac
  holder_pid=$!
  for _ in $(seq 200); do
    grep -q held "$work/held" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "the holder of prefix $who never held the lock in $dir: $(cat "$work/held" 2>/dev/null)"
  return 1
}

# run WHO DIR: a run of the tool in DIR (WHO: A, B or native); status and
# err (standard error, without CR) are set.
run() {
  local who=$1 dir=$2
  status=0
  case $who in
    native) (cd "$dir" && "$native" /f2 >/dev/null 2>"$work/err") || status=$? ;;
    *)
      local prefix=$prefix_a
      [ "$who" = B ] && prefix=$prefix_b
      (cd "$dir" && WINEPREFIX=$prefix "${run_exe[@]}" "$exe" /f2 >/dev/null 2>"$work/err") ||
        status=$?
      ;;
  esac
  err=$(tr -d '\r' <"$work/err")
}

# fresh DIR: DIR (a mount point, perhaps) holding the sample alone.
fresh() {
  mkdir -p "$1"
  find "$1" -mindepth 1 -delete
  cp "$sample" "$1/vxk_temp.txt"
}

# refused HOLDER RUNNER: while HOLDER holds the lock, a run of RUNNER is
# refused and leaves the folder as it was.
refused() {
  local who=$1 runner=$2 dir=$work/refused-$1-$2
  fresh "$dir"
  holder "$who" "$dir" 20000 || return 0
  [ -f "$dir/VXK_TEMP.LCK" ] || fail "$who holds the lock, but no VXK_TEMP.LCK stands"
  run "$runner" "$dir"
  kill "$holder_pid" 2>/dev/null || true
  wait "$holder_pid" 2>/dev/null || true
  echo "held by $who, a run of $runner: status $status; $(sed -n 2p <<<"$err")"
  [ "$status" -eq 255 ] || fail "held by $who, a run of $runner: status $status, not -1"
  grep -q '^Another run of shadowbox is using the exchange file in ' <<<"$err" ||
    fail "held by $who, a run of $runner: no line that another run uses the exchange file"
  cmp -s "$sample" "$dir/vxk_temp.txt" || fail "held by $who, a run of $runner: the input changed"
}

refused A B
refused B A
refused native A
refused B native

# Two folders lock by themselves, on two tmpfs mounts where the machine lets
# this script mount them, else in two scratch folders.
one=$work/one
two=$work/two
mkdir -p "$one" "$two"
kind="two scratch folders"
if mount -t tmpfs -o size=4m tmpfs "$one" 2>/dev/null; then
  mounts+=("$one")
  if mount -t tmpfs -o size=4m tmpfs "$two" 2>/dev/null; then
    mounts+=("$two")
    kind="two tmpfs folders"
  fi
fi
fresh "$one"
fresh "$two"
if holder A "$one" 20000; then
  run B "$two"
  kill "$holder_pid" 2>/dev/null || true
  wait "$holder_pid" 2>/dev/null || true
  echo "$kind, one held by A, a run of B in the other: status $status${err:+; $err}"
  [ "$status" -eq 0 ] || fail "$kind: a run of B in the other folder: status $status, not 0"
fi

# A holder that lets go as a run does leaves no lock file, and the next run
# of the other prefix delivers; so does one after a holder was killed, which
# leaves its lock file. The one file left is the exchange file, in the
# letter case the run gives it.
only_the_exchange_file() { [ "$(ls "$1" | tr '[:upper:]' '[:lower:]')" = vxk_temp.txt ]; }
dir=$work/after
fresh "$dir"
if holder A "$dir" 200; then
  wait "$holder_pid" || fail "the holder of A failed"
  [ ! -e "$dir/VXK_TEMP.LCK" ] || fail "the holder of A left VXK_TEMP.LCK behind"
  run B "$dir"
  echo "after A let go, a run of B: status $status${err:+; $err}; the folder: $(ls "$dir")"
  [ "$status" -eq 0 ] && only_the_exchange_file "$dir" ||
    fail "after A let go, a run of B: status $status, the folder: $(ls "$dir")"
fi
fresh "$dir"
if holder native "$dir" 20000; then
  kill -9 "$holder_pid"
  wait "$holder_pid" 2>/dev/null || true
  left=$(ls "$dir" | tr '\n' ' ')
  [ -e "$dir/VXK_TEMP.LCK" ] || fail "the killed holder left no VXK_TEMP.LCK: $left"
  run B "$dir"
  echo "after a native holder was killed, leaving $left, a run of B: status $status${err:+; $err}; the folder: $(ls "$dir")"
  [ "$status" -eq 0 ] && only_the_exchange_file "$dir" ||
    fail "after a killed holder, a run of B: status $status, the folder: $(ls "$dir")"
fi
[ "$failures" -eq 0 ]
