#!/usr/bin/env bash
# Runs ctest with the given arguments and accounts for the tests that skipped
# themselves (GTEST_SKIP, or a test's SKIP_RETURN_CODE), which ctest counts as
# passed. In CI (CI=true) a skipped test fails the run: whatever it needed is
# something CI must provide. Elsewhere the last line says how many tests were
# skipped and why.
#
#   bash tests/ctest-checked.sh --preset default -j 8
set -euo pipefail

junit=$(mktemp)
trap 'rm -f "$junit"' EXIT

ctest "$@" --output-junit "$junit"

# The first line: the number of tests and of skipped ones. The second, when
# any skipped: each reason with the tests that gave it. The reason is the text
# GoogleTest prints under its "Skipped" line; else ctest's own note says how
# the skip was recognised.
summary=$(python3 - "$junit" <<'EOF'
import sys
import xml.etree.ElementTree as ET


def reason(case, skip):
    out = (case.findtext("system-out") or "").splitlines()
    for i, line in enumerate(out[:-1]):
        if line.endswith(": Skipped") and out[i + 1].strip() and "[  SKIPPED ]" not in out[i + 1]:
            return out[i + 1].strip()
    return f"no reason given ({skip.get('message')})"


cases = list(ET.parse(sys.argv[1]).getroot().iter("testcase"))
by_reason = {}
for case in cases:
    skip = case.find("skipped")
    if skip is not None:
        by_reason.setdefault(reason(case, skip), []).append(case.get("name"))
print(len(cases), sum(len(names) for names in by_reason.values()))
if by_reason:
    print("; ".join(f"{why}: {', '.join(names)}" for why, names in sorted(by_reason.items())))
EOF
)
read -r total skipped <<<"${summary%%$'\n'*}"
if [ "$skipped" -eq 0 ]; then
  echo "ctest: $total tests, none skipped"
  exit 0
fi
reasons=${summary#*$'\n'}
if [ "${CI:-}" = true ]; then
  echo "ctest: $skipped of $total tests skipped, which CI does not allow - $reasons" >&2
  exit 1
fi
echo "ctest: $skipped of $total tests skipped - $reasons"
