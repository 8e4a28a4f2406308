#!/usr/bin/env bash
# The window's figures against the stand-in service, printed beside an empty wallet: analytics,
# the activity log's first view and search, first and later visits to Send with the history at
# 0, 12,000 and 50,000 events, one keystroke in Send's recipient and amount fields at 50,000
# events beside a plain input on the same page (typed with a keyboard's own key events through
# xdotool, one at a time: the web process's CPU per key, also as a multiple of the plain input's,
# and the time until the page is idle again), the window at rest (web process and display CPU over
# 10 s with a wallet open, the pointer on the active sidebar item and away from it, beside the lock
# screen; animations on, as a user has them), then the first interactive screen of a direct launch
# beside the bare page (bench/coldstart.sh). Printing only; a run fails only when the window does.
#   bash bench/window.sh [build-dir]     (default build/release, a test build as CI's step 10 makes it)
# VELMORANT_BENCH_RUNS (default 3) sets the repetitions of the window figures; VELMORANT_STANDIN_URL
# names a stand-in (with --control) already running instead of starting one; VELMORANT_BENCH_IDLE_ONLY=1
# takes only the figures at rest, VELMORANT_BENCH_TYPING_ONLY=1 only the keystroke figures.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="${1:-build/release}"
program="$(realpath -e "$build/desktop/velmorant_desktop")"
keys="${VELMORANT_STANDIN_KEYS:-$root/build/standin-keys.json}"
port="${VELMORANT_STANDIN_PORT:-8787}"
[ -d frontend/node_modules ] || (cd frontend && npm ci --no-audit --no-fund --loglevel=error)
[ -d service-standin/node_modules ] || (cd service-standin && npm ci --no-audit --no-fund --loglevel=error)

scratch="$(mktemp -d)"
source scripts/lib/standin.sh
trap 'standin_stop; rm -rf "$scratch"' EXIT

if [ -z "${VELMORANT_STANDIN_URL:-}" ]; then
  # One user of the stand-in's port at a time on this machine (as the end-to-end run takes it).
  exec 9>"${TMPDIR:-/tmp}/velmorant-standin-$port.lock"
  flock -w 900 9 || { echo "another run kept the stand-in's port for 15 minutes" >&2; exit 1; }
  standin_start "$scratch/standin.log" 10 -- --keys "$keys" --port "$port" --control || { echo "the stand-in did not start" >&2; exit 1; }
  export VELMORANT_STANDIN_URL="http://127.0.0.1:$port"
fi

mkdir -p "$scratch/home" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export VELMORANT_DESKTOP_BINARY="$program" HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
# CPU painting, as the window tests do (GPU painting workers over Xvfb's software GL are unstable).
export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1
(cd frontend && xvfb-run -a -s "-screen 0 1600x1100x24" dbus-run-session -- sh -c '
  echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec npx vite-node e2e/window-bench.ts
' 2> >(grep -v -e "dbus-daemon" -e "a11y" -e "SpiRegistry" >&2))

[ "${VELMORANT_BENCH_IDLE_ONLY:-}" = 1 ] || [ "${VELMORANT_BENCH_TYPING_ONLY:-}" = 1 ] && exit 0
echo
VELMORANT_STANDIN_KEYS="$keys" VELMORANT_STANDIN_PORT="$port" RUNS="${VELMORANT_BENCH_RUNS:-3}" bash bench/coldstart.sh "$build" \
  | grep -v -e "resident memory" -e "MiB in"
