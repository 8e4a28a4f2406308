#!/usr/bin/env bash
# The end-to-end smoke test through WebKitWebDriver against the real program (the release build
# of step 10 is a test build, with automation compiled in), on a virtual display; it saves a
# screenshot of the window in build/release/artifacts/. (The host's and the command layer's own
# window tests run under the sanitizers in step 30.)
set -euo pipefail
cd "$VELMORANT_ROOT"
(cd desktop/tests/webdriver && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
VELMORANT_BINARY="$PWD/build/release/desktop/velmorant_desktop" \
VELMORANT_SCREENSHOT="$PWD/build/release/artifacts/webdriver-main-window.png" \
  xvfb-run -a -s "-screen 0 1920x1080x24" node desktop/tests/webdriver/smoke.mjs
echo "window screenshot: build/release/artifacts/webdriver-main-window.png"
