#!/usr/bin/env bash
# Tests that need a window, on a virtual display: the host's window tests and the end-to-end
# smoke test through WebKitWebDriver against the real program (the release build of step 10
# is a test build, with automation compiled in). The smoke test saves a screenshot of the
# window in build/release/artifacts/.
set -euo pipefail
cd "$VELMORANT_ROOT"
(cd desktop/tests/webdriver && npm ci --no-audit --no-fund --loglevel=error)
cmake --build build/release -j "$JOBS"
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build/release --output-on-failure -L gui
echo "window screenshot: build/release/artifacts/webdriver-main-window.png"
# Start-up figures beside the bare-window floor (printed, not judged: no timed tests).
RUNS=3 bash bench/coldstart.sh build/release
