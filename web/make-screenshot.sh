#!/usr/bin/env bash
# Refreshes docs/explorer.png, the README's picture of the option explorer:
# builds the page and takes the browser test's screenshot (1280 by 800,
# /f5 /c2 /b4 on a 40 by 26 box) into docs/ instead of build/. Needs what the
# browser tests need (emscripten, chromium, Node.js and npm).
set -euo pipefail
cd "$(dirname "$0")/.."
SHADOWBOX_SCREENSHOT=$PWD/docs/explorer.png \
  bash web/tests/run.sh --test-name-pattern=screenshot
echo "wrote docs/explorer.png"
