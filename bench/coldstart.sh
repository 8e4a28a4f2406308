#!/usr/bin/env bash
# Cold-start benchmark of the desktop program beside a bare GTK + WebKit window on the same
# page, on a virtual display unless one is present. Uses a test build (the start-up probe is
# compiled only there):
#   bash bench/coldstart.sh [build-dir]     (default build/release, as CI's step 10 makes it)
# With the stand-in service's keys in build/standin-keys.json (VELMORANT_STANDIN_KEYS) it also
# times the first interactive screen of a direct launch, beside the bare page: the stand-in
# answers the access gate's region check on the build's loopback port (VELMORANT_STANDIN_PORT,
# default 8787; one already listening there is used).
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

source scripts/lib/standin.sh
standin_log="$(mktemp)"
trap 'standin_stop; rm -f "$standin_log"' EXIT
keys="${VELMORANT_STANDIN_KEYS:-build/standin-keys.json}"
port="${VELMORANT_STANDIN_PORT:-8787}"
if [ -f "$keys" ]; then
  if curl -fsS "http://127.0.0.1:$port/api/healthz" >/dev/null 2>&1; then
    run+=(--first-screen)
  else
    [ -d service-standin/node_modules ] || (cd service-standin && npm ci --no-audit --no-fund --loglevel=error)
    if standin_start "$standin_log" 10 -- --keys "$keys" --port "$port" 2>/dev/null; then
      run+=(--first-screen)
    else
      echo "the stand-in service did not start: first interactive screen not timed" >&2
    fi
  fi
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "${run[@]}"
else
  xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}"
fi
