#!/usr/bin/env bash
# Runs the browser tests of web/tests (node's test runner; arguments go to it,
# e.g. --test-name-pattern=...) in headless Chromium against the page opened
# from disk: builds the page (preset "web"), installs the browser driver
# (playwright-core, which downloads no browser) and prints the versions of the
# browser, Node.js and the driver first. SHADOWBOX_CHROMIUM names another
# browser than the chromium on PATH; the tests' other settings are read from
# the environment (web/tests/explorer.test.mjs).
set -euo pipefail
cd "$(dirname "$0")/../.."

browser=${SHADOWBOX_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$browser" ]; then
  echo "no chromium or chromium-browser on PATH; set SHADOWBOX_CHROMIUM" >&2
  exit 1
fi
echo "browser: $browser: $("$browser" --version 2>/dev/null)"
echo "node: $(node --version)"

cmake --preset web
cmake --build --preset web
page=$PWD/build/web/web/shadowbox-explorer.html
# One file to open from disk, whose size is kept within 1 MB.
page_bytes=$(stat -c %s "$page")
echo "page: $page ($page_bytes bytes; target 1 MB)"
if [ "$page_bytes" -gt 1048576 ]; then
  echo "the page is larger than its target of 1 MB (1048576 bytes)" >&2
  exit 1
fi

(cd web && npm ci --no-audit --no-fund --loglevel=error)
echo "playwright-core: $(node -p 'require("./web/node_modules/playwright-core/package.json").version')"

SHADOWBOX_CHROMIUM=$browser SHADOWBOX_EXPLORER_HTML=$page node --test "$@" web/tests/
