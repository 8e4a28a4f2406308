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
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"

xvfb-run -a -s "-screen 0 1600x1100x24" dbus-run-session -- sh -c '
  echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec npx vitest run --config vitest.e2e.config.ts
'
