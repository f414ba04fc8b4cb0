#!/usr/bin/env bash
# The option explorer page in a real browser: builds the native tool,
# preview and reader of the run cases of tests/runs (stage 10's build,
# SHADOWBOX_NATIVE_BUILD, default build/default)
# and runs web/tests/run.sh, which builds the page, prints the versions of the
# browser, Node.js and the driver and runs every browser test. The
# screenshots go to build/web-test/: explorer.png (web/make-screenshot.sh
# refreshes the README's picture), page-result.png, the page looking at the
# bundled sample's result as it stands, and side-by-side.png, the sample and
# its result side by side; the time from a change to its drawing is printed.
set -euo pipefail
cd "$(dirname "$0")/../.."

native_build=${SHADOWBOX_NATIVE_BUILD:-build/default}
if [ ! -f "$native_build/build.ninja" ]; then cmake --preset default; fi
cmake --build "$native_build" --target shadowbox shadowbox-preview run_cases_dump
native_build=$(cd "$native_build" && pwd)

SHADOWBOX_NATIVE=$native_build/shadowbox \
SHADOWBOX_PREVIEW=$native_build/preview/shadowbox-preview \
SHADOWBOX_RUN_CASES_DUMP=$native_build/tests/run_cases_dump \
SHADOWBOX_SCREENSHOT=$PWD/build/web-test/explorer.png \
SHADOWBOX_RESULT_SCREENSHOT=$PWD/build/web-test/page-result.png \
  bash web/tests/run.sh
