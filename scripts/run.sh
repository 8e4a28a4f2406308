#!/usr/bin/env bash
# Installs what is needed, builds the wallet (the front end with it) and starts its window.
# On a desktop session the window uses that session's display and keyring. On a machine with no
# display (no DISPLAY or WAYLAND_DISPLAY) it starts a virtual display (Xvfb) and a private D-Bus
# session with an unlocked gnome-keyring for this run, and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORANT_BUILD_TESTS=OFF -DVELMORANT_BUILD_BENCH=OFF
cmake --build build/app -j "$(nproc)"
program="$PWD/build/app/desktop/velmorant_desktop"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

# Headless: the keyring's own password protects its file under ~/.local/share/keyrings.
if [ -z "${VELMORANT_KEYRING_PASSWORD+x}" ]; then
  if [ -t 0 ]; then
    read -r -s -p "Password for the private keyring of this headless session: " VELMORANT_KEYRING_PASSWORD
    echo
  else
    VELMORANT_KEYRING_PASSWORD=""
    echo "note: VELMORANT_KEYRING_PASSWORD is not set; the private keyring is stored without a password of its own."
  fi
fi
export VELMORANT_KEYRING_PASSWORD
echo "No display found: starting Velmorant on a virtual display (Xvfb) with a private D-Bus session"
echo "and an unlocked gnome-keyring. The window is not visible here; stop it with Ctrl+C."
exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- sh -c '
  printf "%s" "$VELMORANT_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  unset VELMORANT_KEYRING_PASSWORD
  echo "virtual display: $DISPLAY"
  exec "$0" "$@"' "$program" "$@"
