# Sourced by the scripts that run Windows programs under Wine:
#
#   . tests/windows/wine-prefix.sh
#   wine_prefix_up WINE WINESERVER PREFIX LOG
#   ...
#   wine_prefix_down WINESERVER PREFIX
#
# wine_prefix_up makes the Wine prefix PREFIX ready: it ends a server left in
# it by an interrupted run, starts a persistent server of its own (so that no
# test's own limits, a file size say, are inherited by a server that a test
# run would otherwise start, and so that two prefixes are two servers that
# share nothing, as two sessions or two machines on a share), and creates or
# updates the prefix. Wine's start-up notes go to LOG, shown only when that
# fails. The prefix's runs then need WINEPREFIX=PREFIX.

wine_prefix_up() {
  local wine=$1 wineserver=$2 prefix=$3 log=$4
  mkdir -p "$prefix"
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
  WINEPREFIX=$prefix "$wineserver" -p60
  if ! WINEPREFIX=$prefix WINEDEBUG=-all "$wine" wineboot --init >"$log" 2>&1; then
    cat "$log" >&2
    echo "wineboot failed in $prefix; its output is above and in $log" >&2
    return 1
  fi
}

wine_prefix_down() {
  WINEPREFIX=$2 "$1" -k 2>/dev/null || true
}
