#!/usr/bin/env bash
# One lane of the end-to-end run (see run.sh, which starts it, in a network namespace of its own
# when lanes run side by side): a virtual display, a private D-Bus session with an unlocked
# keyring, and then, file by file from the run's queue, a fresh stand-in wallet service and the
# test file against it.
#   bash e2e/lane.sh LANE        (from frontend/, with VELMORANT_E2E_SCRATCH set by run.sh)
set -euo pipefail
lane="$1"
# Tests that pin the window to a core choose it by lane, so lanes side by side use different ones.
export VELMORANT_E2E_LANE="$lane"
scratch="${VELMORANT_E2E_SCRATCH:?run e2e/run.sh}"
root="$(cd .. && pwd)"
work="$scratch/lane-$lane"

if [ "${2:-}" != "--inside" ]; then
  mkdir -p "$work/home" "$work/data" "$work/runtime"
  chmod 700 "$work/runtime"
  export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
  # GTK animations off for every window of the lane: the page then prefers reduced motion, so no
  # start intro holds each start and reload for 5.9 s, and no endless animation (the sidebar's
  # turning light) keeps the compositor drawing frames in software GL on a core of its own while
  # a test runs. The intro's own test starts its window with animations on.
  export XDG_CONFIG_HOME="$HOME/.config"
  mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
  printf '[Settings]\ngtk-enable-animations=0\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
  # WebKitGTK paints with Skia on GPU worker threads by default; under Xvfb that means Mesa's
  # software GL, where those workers have been seen to crash the web process now and then. The
  # tests gain nothing from GPU painting, so they paint on the CPU.
  export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1
  # A display of its own: Xvfb takes the first free number and says which (no race with other
  # lanes or runs that start at the same moment). The file exists before Xvfb starts: the
  # background job's redirection may not have created it by the first read below.
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1600x1100x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true' EXIT
  display=""
  for _ in $(seq 1 600); do
    display="$(tr -dc 0-9 <"$work/display")"
    [ -n "$display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$display" ] || { cat "$work/xvfb.log" >&2; echo "lane $lane: the virtual display did not start" >&2; exit 1; }
  export DISPLAY=":$display"
  status=0
  dbus-run-session -- bash "$0" "$lane" --inside || status=$?
  exit "$status"
fi

echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
port="${VELMORANT_STANDIN_PORT:-8787}"
standin_keys="${VELMORANT_STANDIN_KEYS:-$root/build/standin-keys.json}"
source "$root/scripts/lib/standin.sh"
trap standin_stop EXIT

# The stand-in with its control switches, on the loopback port the page was built for.
start_standin() {
  standin_start "$1" 60 -- --keys "$standin_keys" --port "$port" --control && return 0
  echo "lane $lane: the stand-in service did not start" >&2
  return 1
}

# Takes the next file of the queue, or nothing when it is empty.
next_file() {
  (
    flock 8
    index=$(cat "$scratch/next")
    echo $((index + 1)) >"$scratch/next"
    sed -n "$((index + 1))p" "$scratch/queue"
  ) 8>"$scratch/queue.lock"
}

passed=0 failed=0 skipped=0 status=0
while file="$(next_file)" && [ -n "$file" ]; do
  name="$(basename "$file" .e2e.test.ts)"
  log="$work/$name.log"
  begun=$SECONDS
  file_status=0
  if [ -z "${VELMORANT_STANDIN_URL:-}" ]; then
    start_standin "$work/$name.standin.log" || file_status=1
  fi
  if ((file_status == 0)); then
    VELMORANT_STANDIN_URL="${VELMORANT_STANDIN_URL:-http://127.0.0.1:$port}" NO_COLOR=1 \
      npx vitest run --config vitest.e2e.config.ts "$file" >"$log" 2>&1 || file_status=1
  fi
  standin_stop
  summary="$(grep -E '^ +Tests +' "$log" | tail -n 1 || true)"
  p=$(grep -oE '[0-9]+ passed' <<<"$summary" | grep -oE '[0-9]+' || echo 0)
  f=$(grep -oE '[0-9]+ failed' <<<"$summary" | grep -oE '[0-9]+' || echo 0)
  s=$(grep -oE '[0-9]+ skipped' <<<"$summary" | grep -oE '[0-9]+' || echo 0)
  todo=$(grep -oE '[0-9]+ todo' <<<"$summary" | grep -oE '[0-9]+' || echo 0)
  s=$((s + todo)) # a test left to do runs nothing either
  passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
  # The lane starts everything a window test needs, so a skipped test is a fault of the run; only
  # the plain-browser smoke file skips by design (it runs on request, in the front end's step).
  if ((s > 0)) && [ "$name" != "driver-smoke" ]; then
    echo "$file: $s test(s) skipped; a window test must run or fail" >>"$log"
    file_status=1
  fi
  if ((file_status != 0)); then
    status=1
    ((f > 0)) || failed=$((failed + 1)) # a file that failed outside its tests counts once
    echo "$file" >>"$scratch/failed-files"
  fi
  {
    flock 8
    echo "--- $file (lane $lane, $((SECONDS - begun)) s)"
    cat "$log"
    if ((file_status != 0)) && [ -f "$work/$name.standin.log" ]; then
      echo "--- the stand-in's log, last lines"
      tail -n 40 "$work/$name.standin.log"
    fi
  } 8>"$scratch/print.lock"
done
echo "$passed $failed $skipped" >"$scratch/result-$lane"
exit "$status"
