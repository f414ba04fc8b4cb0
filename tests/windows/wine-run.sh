#!/usr/bin/env bash
# Runs a Windows program under Wine and tells a failed start of Wine apart
# from a failure of the program:
#
#   tests/windows/wine-run.sh WINE PROGRAM.exe ARGS...
#
# The program's standard output, standard error and exit status pass through
# as they are. Wine's own lines (its error messages, and its note of every
# module it loads) are taken out of standard error. When they show that Wine
# ended before it had loaded the program, the program never ran and its folder
# is as it was, so the run is tried again, three times in all. Wine without
# its preloader does that now and then: when the loader's randomly placed
# heap covers the page that Wine must map at 0x7ffe0000 for the Windows
# shared user data, it ends with status 1 ("failed to map the shared user
# data"), silently under WINEDEBUG=-all. When Wine never starts the program,
# the status is 125 and standard error says so, with what Wine said.
#
# A program that has not ended after SHADOWBOX_WINE_TIMEOUT seconds (600
# unless set) is stopped with its children, and the status is 124 with a
# line that says so: a test program that hangs (a lock that waits instead of
# refusing, say) fails its stage then, not at CI's limit.
#
# SHADOWBOX_WINE_LOG names a file that each failed start is noted in.
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 WINE PROGRAM.exe ARGS..." >&2
  exit 2
fi
wine=$1
program=$2
shift 2
limit=${SHADOWBOX_WINE_TIMEOUT:-600}

export WINEDEBUG=-all,err+all,+loaddll
# Wine's lines: "0024:err:module:..." and "wine: ..."; the programs under test
# never write such lines.
wine_line='^(([0-9a-f]+:)?(trace|err|warn|fixme):|wine: )'
# Wine's note of the loaded program: Loaded L"Z:\\...\\shadowbox.exe" at ...
loaded="\\${program##*/}\" at "

note() {
  if [ -n "${SHADOWBOX_WINE_LOG:-}" ]; then echo "$*" >>"$SHADOWBOX_WINE_LOG"; fi
}

exec 5>&1
for attempt in 1 2 3; do
  # The program's output goes straight to fd 5 (this script's standard
  # output); its standard error through sed, which keeps Wine's lines for
  # the check below and passes the rest on to this script's standard error.
  said=$(timeout --kill-after=10 "$limit" "$wine" "$program" "$@" 2>&1 1>&5 5>&- |
         LC_ALL=C sed -n -E -e "\\#$wine_line#p" -e "\\#$wine_line#!w /dev/stderr")
  status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "wine-run: ${program##*/} did not end within $limit s and was stopped" >&2
    exit 124
  fi
  if grep -qiF -- "$loaded" <<<"$said"; then
    exit "$status"
  fi
  reason=$(grep -v ':trace:loaddll:' <<<"$said" | tr '\n' ' ')
  note "wine-run: try $attempt: Wine ended with status $status before it loaded ${program##*/}: ${reason:-(no message)}"
done
echo "wine-run: Wine did not start ${program##*/} in 3 tries (status $status): ${reason:-(no message)}" >&2
exit 125
