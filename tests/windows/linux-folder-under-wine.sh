#!/usr/bin/env bash
# shadowbox.exe under Wine on a folder of a Linux disk, which keeps two
# spellings of a name apart while a Windows program finds a name in any
# spelling once its own is gone, and which holds links as Linux makes them.
# Each case starts from a folder made natively, and the run must end with
# the status, the lines and the folder given: an old VXK_TEMP.TXT beside the
# host's file is set aside and the run delivers; another spelling of the
# work file's name is named; a host's file that is a second name of the
# tool's own VXK_TEMP.TXT is left as it is; a lock file that is a link to
# nothing, or a second name of the exchange file, is no lock. Run from
# stage 30, with Wine's server already up.
#
#   linux-folder-under-wine.sh NATIVE_SHADOWBOX RUN...
#
# RUN is the command that runs shadowbox.exe (tests/windows/wine-run.sh
# WINE shadowbox.exe).
set -euo pipefail
native=$1
shift
run=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input='# drawn by the host
lc5
hn 0 0 40 30'
old='# a result of an earlier run
he  old'

# What a run alone leaves for the host, from the native build.
mkdir "$work/alone"
printf '%s\r\n' "$input" >"$work/alone/vxk_temp.txt"
(cd "$work/alone" && "$native" /f2 >/dev/null)
result=$(sha256sum <"$work/alone/vxk_temp.txt")

# The folder as a listing: each name with its link count and what it holds
# ("the result", "the input", "the old file", other bytes by their hash),
# or where a link leads.
listing() {
  local dir=$1 name
  for path in "$dir"/* "$dir"/.[!.]*; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    name=${path##*/}
    if [ -L "$path" ]; then
      echo "$name -> $(readlink "$path")"
      continue
    fi
    local sum what
    sum=$(sha256sum <"$path")
    case $sum in
      "$result") what="the result" ;;
      "$(printf '%s\r\n' "$input" | sha256sum)") what="the input" ;;
      "$(printf '%s\r\n' "$old" | sha256sum)") what="the old file" ;;
      *) what="$(head -c 40 "$path" | tr '\r\n' '  ')" ;;
    esac
    echo "$name ($(stat -c %h "$path") links): $what"
  done | LC_ALL=C sort
}

failures=0
# check NAME STATUS FIRST_LINE SECOND_LINE_OPENING LISTING: runs the tool in
# the folder $dir made for case NAME with /f2 and compares.
check() {
  local name=$1 want_status=$2 want_first=$3 want_opening=$4 want_listing=$5 status=0
  (cd "$dir" && "${run[@]}" /f2 >/dev/null 2>"$work/err") || status=$?
  local err first second got
  err=$(tr -d '\r' <"$work/err")
  first=$(sed -n 1p <<<"$err")
  second=$(sed -n 2p <<<"$err")
  got=$(listing "$dir")
  if [ "$status" -ne "$want_status" ] || [ "$first" != "$want_first" ] ||
     [[ "$second" != "$want_opening"* ]] || [ "$(grep -c . <<<"$err")" -gt 2 ] ||
     [ "$got" != "$want_listing" ]; then
    echo "FAILED  $name: status $status (want $want_status); lines:" >&2
    sed 's/^/          /' <<<"$err" >&2
    echo "        the folder:" >&2
    sed 's/^/          /' <<<"$got" >&2
    echo "        want:" >&2
    sed 's/^/          /' <<<"$want_listing" >&2
    failures=$((failures + 1))
  else
    echo "ok      $name: status $status; ${first:-no failure}${second:+ / ${second:0:60}...}"
  fi
  rm -rf "$dir"
}

# fresh: a folder holding the host's file.
fresh() {
  dir=$(mktemp -d "$work/case.XXXX")
  printf '%s\r\n' "$input" >"$dir/vxk_temp.txt"
}

fresh
printf '%s\r\n' "$old" >"$dir/VXK_TEMP.TXT"
set_aside="Set aside: VXK_TEMP.TXT, an older file beside vxk_temp.txt, would answer to the name \
vxk_temp.txt in this folder once the tool took the host's file, so the tool moved it to"
check "an old VXK_TEMP.TXT beside vxk_temp.txt is set aside, and the run delivers" 0 \
  "$set_aside VXK_TEMP.OLD first; delete it if you do not need it." "" \
  "VXK_TEMP.OLD (1 links): the old file
vxk_temp.txt (1 links): the result"

fresh
printf '%s\r\n' "$old" >"$dir/VXK_TEMP.TXT"
printf 'older\r\n' >"$dir/VXK_TEMP.OLD"
check "with VXK_TEMP.OLD taken, the next free name" 0 \
  "$set_aside VXK_TEMP.OL1 first; delete it if you do not need it." "" \
  "VXK_TEMP.OL1 (1 links): the old file
VXK_TEMP.OLD (1 links): older  
vxk_temp.txt (1 links): the result"

fresh
printf '%s\r\n' "$old" >"$dir/VXK_TEMP.\$\$\$"
printf 'other\r\n' >"$dir/vxk_temp.\$\$\$"
check "VXK_TEMP.\$\$\$ and vxk_temp.\$\$\$: the earlier run's goes, the other is named" 255 \
  "Cannot open file: VXK_TEMP.\$\$\$ " "Name taken: vxk_temp.\$\$\$ in Z:" \
  "vxk_temp.\$\$\$ (1 links): other  
vxk_temp.txt (1 links): the input"

fresh
ln "$dir/vxk_temp.txt" "$dir/VXK_TEMP.TXT"
check "vxk_temp.txt a second name of VXK_TEMP.TXT: left as it is" 255 \
  "Cannot open file: VXK_TEMP.TXT " \
  "Refused file: vxk_temp.txt leads to VXK_TEMP.TXT, a file that the tool itself writes" \
  "VXK_TEMP.TXT (2 links): the input
vxk_temp.txt (2 links): the input"

fresh
ln -s nowhere "$dir/VXK_TEMP.LCK"
check "VXK_TEMP.LCK a link that leads nowhere: no lock" 255 "Cannot open file: VXK_TEMP.TXT " \
  "No lock: the tool cannot lock Z:" \
  "VXK_TEMP.LCK -> nowhere
vxk_temp.txt (1 links): the input"

fresh
ln "$dir/vxk_temp.txt" "$dir/VXK_TEMP.LCK"
check "VXK_TEMP.LCK a second name of the exchange file: no lock" 255 \
  "Cannot open file: VXK_TEMP.TXT " "No lock: the tool cannot lock Z:" \
  "VXK_TEMP.LCK (2 links): the input
vxk_temp.txt (2 links): the input"

echo "a Linux folder under Wine: $failures of 6 cases failed"
[ "$failures" -eq 0 ]
