#!/usr/bin/env bash
# Builds and runs every test of the project: each stage script in
# tests/stages, in the order of its number. Stops at the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
for stage in tests/stages/*.sh; do
  echo "=== ${stage##*/}"
  bash "$stage"
done
echo "=== all stages passed"
