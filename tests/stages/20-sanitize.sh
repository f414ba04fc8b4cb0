#!/usr/bin/env bash
# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer; a
# skipped test fails the stage in CI and is counted in its last line elsewhere.
set -euo pipefail
cmake --preset sanitize
cmake --build --preset sanitize
bash "$(dirname "$0")/../ctest-checked.sh" --preset sanitize -j "$(nproc)"
