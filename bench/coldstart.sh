#!/usr/bin/env bash
# Cold-start benchmark of the desktop program beside a bare GTK + WebKit window on the same
# page, on a virtual display unless one is present. Uses a test build (the start-up probe is
# compiled only there):
#   bash bench/coldstart.sh [build-dir]     (default build/release, as CI's step 10 makes it)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
program="$build/desktop/velmorant_desktop"
baseline="$build/desktop/velmorant_coldstart_baseline"
if [ ! -x "$program" ] || [ ! -x "$baseline" ]; then
  echo "build $build first with -DVELMORANT_TEST_AUTOMATION=ON (and benchmarks on)" >&2
  exit 1
fi
run=(python3 bench/coldstart.py --program "$program" --baseline "$baseline" --runs "${RUNS:-5}")
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "${run[@]}"
else
  xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}"
fi
