#!/usr/bin/env bash
# Builds and runs every test of the project: each stage script in
# tests/stages, in the order of its number, and ends with one line per stage
# (its name, passed or failed, its seconds) and the count of each. A failed
# stage does not stop the run: every stage builds what it needs itself, so
# the later stages still say whether they pass, and one run on a fresh
# machine names every stage that fails. The exit status is non-zero when any
# stage failed.
set -uo pipefail
cd "$(dirname "$0")/.."

summary=()
failed=()
for stage in tests/stages/*.sh; do
  name=${stage##*/}
  name=${name%.sh}
  echo "=== $name"
  start=$SECONDS
  if bash "$stage"; then
    outcome=passed
  else
    outcome=failed
    failed+=("$name")
  fi
  summary+=("$(printf '%-18s %s %5d s' "$name" "$outcome" $((SECONDS - start)))")
  echo "=== $name $outcome"
done

echo "=== stages"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then echo "failed: ${failed[*]}"; fi
echo "stages: $((${#summary[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
