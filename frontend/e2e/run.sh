#!/usr/bin/env bash
# End-to-end tests against a built desktop program (a build with the automation option):
#   VELMORANT_DESKTOP_BINARY=/abs/path/velmorant_desktop bash frontend/e2e/run.sh
# Runs inside a virtual display and a private D-Bus session with an unlocked keyring, with a
# throw-away home and data directory so no real vault is touched.
set -euo pipefail
: "${VELMORANT_DESKTOP_BINARY:?set VELMORANT_DESKTOP_BINARY to the desktop program}"
# Resolved before leaving the caller's directory, so a relative path works too; a missing
# program is an error here rather than a silently skipped test.
VELMORANT_DESKTOP_BINARY="$(realpath -e "$VELMORANT_DESKTOP_BINARY")"
[ -x "$VELMORANT_DESKTOP_BINARY" ] || { echo "not an executable: $VELMORANT_DESKTOP_BINARY" >&2; exit 1; }
export VELMORANT_DESKTOP_BINARY
cd "$(dirname "$0")/.."

[ -d node_modules ] || npm ci --no-audit --no-fund
[ -n "$(ls dist/public/assets/native-wallet-*.js 2>/dev/null)" ] || npm run build

scratch="$(mktemp -d)"
standin_pid=""
cleanup() {
  if [ -n "$standin_pid" ]; then
    kill "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# The stand-in wallet service the tests talk to, with its control switches, on the loopback port
# the page was built for. Its keys must be the ones the program was configured with (the release
# build of CI writes them to build/standin-keys.json). VELMORANT_STANDIN_URL names one already
# running instead. VELMORANT_E2E_FILTER narrows the run to the test files whose names contain it.
if [ -z "${VELMORANT_STANDIN_URL:-}" ]; then
  root="$(cd .. && pwd)"
  standin_keys="${VELMORANT_STANDIN_KEYS:-$root/build/standin-keys.json}"
  # The port the page and the program were built for (VELMORANT_DEV_SERVICE_PORT), 8787 by default.
  standin_port="${VELMORANT_STANDIN_PORT:-8787}"
  [ -d "$root/service-standin/node_modules" ] || (cd "$root/service-standin" && npm ci --no-audit --no-fund)
  # One run at a time on this machine holds the port; others wait their turn.
  exec 9>"${TMPDIR:-/tmp}/velmorant-standin-$standin_port.lock"
  flock -w 900 9 || { echo "another end-to-end run kept the stand-in's port for 15 minutes" >&2; exit 1; }
  node "$root/service-standin/server.mjs" --keys "$standin_keys" --port "$standin_port" --control >"$scratch/standin.log" 2>&1 &
  standin_pid=$!
  # Ready once this stand-in says it listens (not merely once something answers on the port).
  for _ in $(seq 1 100); do
    kill -0 "$standin_pid" 2>/dev/null || break
    grep -q "^Stand-in wallet service" "$scratch/standin.log" && break
    sleep 0.1
  done
  if ! kill -0 "$standin_pid" 2>/dev/null || ! grep -q "^Stand-in wallet service" "$scratch/standin.log"; then
    cat "$scratch/standin.log" >&2
    echo "the stand-in service did not start" >&2
    exit 1
  fi
  export VELMORANT_STANDIN_URL="http://127.0.0.1:$standin_port"
fi
mkdir -p "$scratch/home" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
# WebKitGTK paints with Skia on GPU worker threads by default; under Xvfb that means Mesa's
# software GL, where those workers have been seen to crash the web process now and then. The
# tests gain nothing from GPU painting, so they paint on the CPU.
export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1

xvfb-run -a -s "-screen 0 1600x1100x24" dbus-run-session -- sh -c '
  echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec npx vitest run --config vitest.e2e.config.ts ${VELMORANT_E2E_FILTER:-}
'
