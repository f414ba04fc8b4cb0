#!/usr/bin/env bash
# Refreshes the README's pictures of the option explorer: builds the page
# and takes the browser tests' screenshots (1280 by 800) into docs/ instead
# of build/: docs/explorer.png (/f5 /c2 /b4 on a 40 by 26 box) and
# docs/explorer-result.png (the sample's result with /f2, shown as it
# stands) and docs/explorer-side-by-side.png (the sample and its result side
# by side, on one scale, with the double frame /f3). Needs what the browser
# tests need (emscripten, chromium, Node.js and npm).
set -euo pipefail
cd "$(dirname "$0")/.."
SHADOWBOX_SCREENSHOT=$PWD/docs/explorer.png \
  SHADOWBOX_RESULT_SCREENSHOT=$PWD/docs/explorer-result.png \
  SHADOWBOX_SIDE_BY_SIDE_SCREENSHOT=$PWD/docs/explorer-side-by-side.png \
  bash web/tests/run.sh --test-name-pattern=screenshot
echo "wrote docs/explorer.png, docs/explorer-result.png and docs/explorer-side-by-side.png"
