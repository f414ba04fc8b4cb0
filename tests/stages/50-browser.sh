#!/usr/bin/env bash
# The option explorer page in a real browser: builds the native tool and
# preview (stage 10's build, SHADOWBOX_NATIVE_BUILD, default build/default)
# and the page (preset "web"), installs the browser driver (playwright-core,
# which downloads no browser) and runs web/tests in headless Chromium against
# the page opened from disk. Prints the versions of the browser, Node.js and
# the driver first; writes its screenshot to build/web-test/explorer.png
# (web/make-screenshot.sh refreshes the README's picture) and prints the time
# from a change to its drawing. SHADOWBOX_CHROMIUM names another browser than
# the chromium on PATH.
set -euo pipefail
cd "$(dirname "$0")/../.."

browser=${SHADOWBOX_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$browser" ]; then
  echo "no chromium or chromium-browser on PATH; set SHADOWBOX_CHROMIUM" >&2
  exit 1
fi
echo "browser: $browser: $("$browser" --version 2>/dev/null)"
echo "node: $(node --version)"

native_build=${SHADOWBOX_NATIVE_BUILD:-build/default}
if [ ! -f "$native_build/build.ninja" ]; then cmake --preset default; fi
cmake --build "$native_build" --target shadowbox shadowbox-preview
native_build=$(cd "$native_build" && pwd)

cmake --preset web
cmake --build --preset web
page=$PWD/build/web/web/shadowbox-explorer.html
echo "page: $page ($(stat -c %s "$page") bytes)"

(cd web && npm ci --no-audit --no-fund --loglevel=error)
echo "playwright-core: $(node -p 'require("./web/node_modules/playwright-core/package.json").version')"

SHADOWBOX_CHROMIUM=$browser \
SHADOWBOX_SCREENSHOT=$PWD/build/web-test/explorer.png \
SHADOWBOX_EXPLORER_HTML=$page \
SHADOWBOX_NATIVE=$native_build/shadowbox \
SHADOWBOX_PREVIEW=$native_build/preview/shadowbox-preview \
  node --test web/tests/
