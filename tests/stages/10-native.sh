#!/usr/bin/env bash
# Native build with warnings as errors; unit and end-to-end tests.
set -euo pipefail
cmake --preset default
cmake --build --preset default
ctest --preset default -j "$(nproc)"
