#!/usr/bin/env bash
# Native build with warnings as errors; unit and end-to-end tests. A skipped
# test fails the stage in CI and is counted in its last line elsewhere.
set -euo pipefail
cmake --preset default
cmake --build --preset default
bash "$(dirname "$0")/../ctest-checked.sh" --preset default -j "$(nproc)"
