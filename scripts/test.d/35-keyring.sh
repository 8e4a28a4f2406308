#!/usr/bin/env bash
# Integration tests (the sanitizer build of step 30) against a real Secret Service: a private D-Bus session with an
# unlocked gnome-keyring-daemon and a throw-away HOME.
set -euo pipefail
cd "$VELMORANT_ROOT"
if [ -z "$(ctest --test-dir build/sanitize -N -L keyring | grep -E '^ *Test +#')" ]; then
  echo "no keyring tests yet"
  exit 0
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export VELMORANT_REQUIRE_KEYRING=1
# The sanitizer build of step 30.
source scripts/lib/sanitizer-env.sh
# The daemon takes its bus name a moment after it returns: wait for it (10 s at most).
dbus-run-session -- sh -c 'echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null &&
  for i in $(seq 100); do
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true && break
    sleep 0.1
  done &&
  ctest --test-dir build/sanitize --output-on-failure -L keyring'
