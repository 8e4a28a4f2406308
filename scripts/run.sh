#!/usr/bin/env bash
# Installs what is needed, builds the wallet (the front end with it) and starts its window.
# A second run with nothing changed builds nothing (the build tree build/app is kept).
#
# By default this is a demo: the page talks to a local stand-in service (service-standin/, on
# 127.0.0.1:8787, regtest), which this script starts and stops with the window and which gives
# each new wallet demo funds. The stand-in is test and demo infrastructure, not a real wallet
# service. The demo build keeps its wallets in a data folder of its own (velmorant-demo beside
# where an installed copy keeps its own) and labels its keyring items as the demo's. To build
# against a real service, set VELMORANT_API_ORIGIN=https://… and its three public keys
# (VELMORANT_SEND_AUTHORIZATION_KEY, VELMORANT_RESTORE_GRANT_KEY, VELMORANT_PROFILE_POLICY_KEY,
# 64 hex each); no stand-in starts then. JOBS sets the build's parallelism (default: every core).
#
# On a desktop session the window uses that session's display and keyring. On a machine with no
# display (no DISPLAY or WAYLAND_DISPLAY) it starts a virtual display (Xvfb) and a private D-Bus
# session with an unlocked gnome-keyring for this run, and says so; their own messages go to
# build/app/headless-session.log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/lib/npm-ci.sh

readonly DEMO_ORIGIN="http://127.0.0.1:8787"
readonly DEMO_NOTICE="Demo mode: a local stand-in service on regtest, not a real wallet service."
api_origin="${VELMORANT_API_ORIGIN:-$DEMO_ORIGIN}"
jobs="${JOBS:-$(nproc)}"
[[ "$jobs" =~ ^[1-9][0-9]{0,3}$ ]] || { echo "JOBS must be a number of parallel build jobs, not \"$jobs\"." >&2; exit 2; }
cmake_args=(-DCMAKE_BUILD_TYPE=Release -DVELMORANT_BUILD_TESTS=OFF -DVELMORANT_BUILD_BENCH=OFF)
demo=0
mkdir -p build/app
if [ "$api_origin" = "$DEMO_ORIGIN" ]; then
  demo=1
  cmake_args+=(-DVELMORANT_DEMO=ON)
  # Installed once, and again only when its lock file changed (a second start needs no network).
  npm_ci_locked service-standin "the stand-in service" "$PWD/build/app/npm.log" || exit 1
  # The demo's keys: generated once into the build tree (mode 0600), never committed.
  while IFS= read -r setting; do cmake_args+=("-D$setting"); done < <(node service-standin/keys.mjs build/app/standin-keys.json)
elif [[ "$api_origin" =~ ^https://[A-Za-z0-9.-]+(:[0-9]+)?$ ]]; then
  for key in VELMORANT_SEND_AUTHORIZATION_KEY VELMORANT_RESTORE_GRANT_KEY VELMORANT_PROFILE_POLICY_KEY; do
    if [[ ! "${!key:-}" =~ ^[0-9a-f]{64}$ ]]; then
      echo "Set $key to the service's public key (64 lowercase hex characters) to build against $api_origin." >&2
      exit 2
    fi
    cmake_args+=("-D$key=${!key}")
  done
else
  echo "VELMORANT_API_ORIGIN must be an https origin without a path (or unset for the demo)." >&2
  exit 2
fi

cmake_args+=("-DVELMORANT_API_ORIGIN=$api_origin")
# Configured once (and again only when these settings change); after that the build alone
# decides what is out of date (CMake re-runs itself when a CMakeLists.txt changed), so a second
# run with nothing changed builds nothing. CMake's own messages go to build/app/configure.log
# (shown when configuring fails).
if [ ! -f build/app/build.ninja ] || [ "$(cat build/app/.run-configure 2>/dev/null)" != "${cmake_args[*]}" ]; then
  echo "Configuring the build in build/app (its messages: build/app/configure.log)…"
  if ! cmake -S . -B build/app -G Ninja "${cmake_args[@]}" >build/app/configure.log 2>&1; then
    cat build/app/configure.log >&2
    exit 1
  fi
  printf '%s' "${cmake_args[*]}" > build/app/.run-configure
fi
# The front end's packages, before the build (which would install them too, where npm's messages
# would be lost among the build's).
npm_ci_locked frontend "the front end" "$PWD/build/app/npm.log" || exit 1
# The build's own lines go to build/app/build.log; on failure its end is shown.
build_log="build/app/build.log"
if [ -f build/app/desktop/velmorant_desktop ]; then
  echo "Building what changed (its messages: $build_log)…"
else
  echo "Building Velmorant and its front end; the first build takes several minutes (its messages: $build_log)…"
fi
if ! cmake --build build/app -j "$jobs" >"$build_log" 2>&1; then
  tail -n 40 "$build_log" >&2
  echo "The build failed (all its messages: $build_log)." >&2
  exit 1
fi
program="$PWD/build/app/desktop/velmorant_desktop"

# Where the program keeps its data: its folder under $XDG_DATA_HOME (when absolute) or
# ~/.local/share; the demo's folder is velmorant-demo.
data_home="$HOME/.local/share"
[[ "${XDG_DATA_HOME:-}" = /* ]] && data_home="$XDG_DATA_HOME"
if [ "$demo" = 1 ]; then data_dir="$data_home/velmorant-demo"; else data_dir="$data_home/systems.quorvast.velmorant"; fi

source scripts/lib/standin.sh
trap standin_stop EXIT

if [ "$demo" = 1 ]; then
  echo "$DEMO_NOTICE"
  echo "Each new wallet gets demo funds: 0.05 regtest BTC in its Private balance and 0.02 on its first receive address."
  echo "The demo's wallets, contacts and page storage: $data_dir (keyring items: \"Velmorant Demo protected key\")."
  # What the stand-in says on standard output (its start, each wallet's demo funds) shows here
  # and goes to its log with the rest.
  standin_log="build/app/standin.log"
  # A busy port ends the demo with the stand-in's reason.
  standin_start "$standin_log" 10 --tee -- --keys build/app/standin-keys.json --demo || exit 1
  echo "(the stand-in's log: $standin_log)"
fi

status=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$program" "$@" || status=$?
  exit "$status"
fi

# Headless: a private keyring, whose own password protects its file: under the demo's folder
# (<data folder>/keyrings) for the demo, else under ~/.local/share/keyrings. The password is
# handed to gnome-keyring-daemon on a pipe (fd 3) and is in no process's environment: the
# variable is unset before any helper starts, and only the keyring daemon gets the pipe.
if [ "$demo" = 1 ]; then
  keyring_data_home="$data_dir"
  keyring_what="this demo's private keyring"
else
  keyring_data_home="$data_home"
  keyring_what="the private keyring of this headless session"
fi
if [ -z "${VELMORANT_KEYRING_PASSWORD+x}" ]; then
  if [ -t 0 ]; then
    read -r -s -p "A password for $keyring_what (any text; the same one each run): " VELMORANT_KEYRING_PASSWORD
    echo
  else
    VELMORANT_KEYRING_PASSWORD=""
    echo "note: VELMORANT_KEYRING_PASSWORD is not set; $keyring_what is stored without a password of its own."
  fi
fi
exec 3< <(printf '%s' "$VELMORANT_KEYRING_PASSWORD")
unset VELMORANT_KEYRING_PASSWORD

log="$PWD/build/app/headless-session.log"
: > "$log"
echo "No display found: starting Velmorant on a virtual display (Xvfb) with a private D-Bus session"
echo "and an unlocked gnome-keyring (their messages: $log)."
echo "The window is not visible here; stop it with Ctrl+C."

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  standin_stop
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
mkdir -p -m 700 "$keyring_data_home"
XDG_DATA_HOME="$keyring_data_home" gnome-keyring-daemon --unlock --components=secrets <&3 >>"$log" 2>&1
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
echo "The window runs on the virtual display $DISPLAY. To look at it from this machine:"
echo "  a picture of the screen:  DISPLAY=$DISPLAY import -window root velmorant.png   (ImageMagick)"
echo "  the live window:          x11vnc -display $DISPLAY -localhost -nopw, then a VNC viewer on localhost:5900"
echo "On a machine with a desktop session, scripts/run.sh shows the window on that desktop instead."
"$program" "$@" || status=$?
exit "$status"
