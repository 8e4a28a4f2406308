#!/usr/bin/env bash
# Installs what is needed, builds the wallet (the front end with it) and starts its window.
# A second run with nothing changed builds nothing (the build tree build/app is kept).
# On a desktop session the window uses that session's display and keyring. On a machine with no
# display (no DISPLAY or WAYLAND_DISPLAY) it starts a virtual display (Xvfb) and a private D-Bus
# session with an unlocked gnome-keyring for this run, and says so; their own messages go to
# build/app/headless-session.log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/app
configure=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORANT_BUILD_TESTS=OFF -DVELMORANT_BUILD_BENCH=OFF)
# Configured once (and again only when these settings change); after that the build alone
# decides what is out of date, and CMake re-runs itself when a CMakeLists.txt changed.
if [ ! -f "$build/build.ninja" ] || [ "$(cat "$build/.run-configure" 2>/dev/null)" != "${configure[*]}" ]; then
  cmake -S . -B "$build" "${configure[@]}"
  printf '%s' "${configure[*]}" > "$build/.run-configure"
fi
cmake --build "$build" -j "$(nproc)"
program="$PWD/$build/desktop/velmorant_desktop"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

# Headless: the keyring's own password protects its file under ~/.local/share/keyrings. It is
# handed to gnome-keyring-daemon on a pipe (fd 3) and is in no process's environment: the
# variable is unset before any helper starts, and only the keyring daemon gets the pipe.
if [ -z "${VELMORANT_KEYRING_PASSWORD+x}" ]; then
  if [ -t 0 ]; then
    read -r -s -p "Password for the private keyring of this headless session: " VELMORANT_KEYRING_PASSWORD
    echo
  else
    VELMORANT_KEYRING_PASSWORD=""
    echo "note: VELMORANT_KEYRING_PASSWORD is not set; the private keyring is stored without a password of its own."
  fi
fi
exec 3< <(printf '%s' "$VELMORANT_KEYRING_PASSWORD")
unset VELMORANT_KEYRING_PASSWORD

log="$PWD/$build/headless-session.log"
: > "$log"
echo "No display found: starting Velmorant on a virtual display (Xvfb) with a private D-Bus session"
echo "and an unlocked gnome-keyring (their messages: $log)."
echo "The window is not visible here; stop it with Ctrl+C."

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A virtual display on the first free display number (Xvfb tells it once it is ready).
display_file="$(mktemp)"
Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp 4>"$display_file" >>"$log" 2>&1 3<&- &
pids+=($!)
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "the virtual display did not start (see $log)" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"
rm -f "$display_file"
unset WAYLAND_DISPLAY

# A private session bus, and the keyring unlocked with the password from the pipe.
{ read -r DBUS_SESSION_BUS_ADDRESS; read -r dbus_pid; } < <(
  dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 2>>"$log" 3<&-)
export DBUS_SESSION_BUS_ADDRESS
pids+=("$dbus_pid")
gnome-keyring-daemon --unlock --components=secrets <&3 >>"$log" 2>&1
exec 3<&-
# The daemon takes its bus name a moment after it returns: wait for it (10 s at most). It
# outlives the bus, so its process is asked for and stopped at the end too.
bus() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method "org.freedesktop.DBus.$1" org.freedesktop.secrets 2>/dev/null
}
for _ in $(seq 100); do bus NameHasOwner | grep -q true && break; sleep 0.1; done
keyring_pid="$(bus GetConnectionUnixProcessID | sed -n 's/^(uint32 \([0-9]*\),)$/\1/p')"
[ -z "$keyring_pid" ] || pids=("$keyring_pid" "${pids[@]}")
echo "virtual display: $DISPLAY"
"$program" "$@"
