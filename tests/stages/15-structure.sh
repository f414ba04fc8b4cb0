#!/usr/bin/env bash
# The structure the build promises, checked on stage 10's build:
# - no writable object at namespace scope (or hidden in a function) in the
#   product libraries but the real folder's one instance and the process's
#   stop request, which the signal and console handlers mark (they can reach
#   nothing else: driver/stop_request.h), so that any number of runs can
#   share a process;
# - an include that runs up the layers (format < disk < exchange < shadow,
#   frame < driver) fails to compile.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${SHADOWBOX_NATIVE_BUILD:-build/default}
layers=(format disk exchange shadow frame driver)

cmake --build "$build" --target shadowbox_driver >/dev/null

# Objects in writable sections (.data, .bss and their thread-local forms; not
# .data.rel.ro, which is read-only after loading), less the C++ runtime's own
# personality pointer, the real folder with its guard and the stop request
# (its one byte, constant-initialized: no guard).
writable=$(for layer in "${layers[@]}"; do
  objdump -t -C "$build/$layer/libshadowbox_$layer.a"
done | awk '$0 ~ / O / && $0 ~ /[ \t]\.(data|bss|tdata|tbss)/ && $0 !~ /\.data\.rel\.ro/' |
  grep -v -e 'DW\.ref\.__gxx_personality_v0' -e 'sb::RealFolder()::folder' \
    -e ' sb::(anonymous namespace)::TheProcessRequest()::request$' || true)
if [ -n "$writable" ]; then
  echo "writable state in the product libraries:" >&2
  echo "$writable" >&2
  exit 1
fi
echo "no writable state in the product libraries but the real folder and the stop request"

# Each layer, with its own include directory, tries one header of every
# layer above it.
declare -A header=([disk]=disk/disk.h [exchange]=exchange/scan.h [shadow]=shadow/shadow.h [frame]=frame/frame.h
                   [driver]=driver/run.h)
declare -A above=([format]="disk exchange shadow frame driver" [disk]="exchange shadow frame driver"
                  [exchange]="shadow frame driver"
                  [shadow]="frame driver" [frame]="shadow driver")
probe=$(mktemp --suffix=.cc)
trap 'rm -f "$probe"' EXIT
checked=0
for low in format disk exchange shadow frame; do
  for high in ${above[$low]}; do
    echo "#include \"${header[$high]}\"" >"$probe"
    if c++ -std=c++17 -fsyntax-only -I "$build/layers/$low" "$probe" 2>/dev/null; then
      echo "$low/ can include ${header[$high]}: the layering is not enforced" >&2
      exit 1
    fi
    checked=$((checked + 1))
  done
  # and its own headers do compile there
  own=$(ls "$low"/*.h | head -n 1)
  echo "#include \"$own\"" >"$probe"
  c++ -std=c++17 -fsyntax-only -I "$build/layers/$low" "$probe"
done
echo "layering: $checked upward includes refused"

# The include graph of the product folders, from the sources as they stand
# (their tests left out): each folder and the folders whose headers it
# includes.
echo "include graph:"
for folder in "${layers[@]}"; do
  used=$(ls "$folder"/*.h "$folder"/*.cc | grep -v '_test\.cc$' | xargs grep -ho '^#include "[a-z]*/' |
    sed 's/^#include "\(.*\)\//\1/' | sort -u | grep -vx "$folder" | tr '\n' ' ' || true)
  echo "  $folder -> ${used:-(nothing)}"
done
