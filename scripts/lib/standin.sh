# Starts and stops the stand-in wallet service for the scripts that need one beside the window
# (the end-to-end lanes, the demo, the benchmarks). Sourced, not run; the stand-in's process id is
# kept in standin_pid, and standin_stop is safe to call at any time (an EXIT trap calls it).
standin_server="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/service-standin/server.mjs"
standin_pid=""

standin_stop() {
  if [ -n "$standin_pid" ]; then
    kill "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
    standin_pid=""
  fi
}

# standin_start LOG SECONDS [--tee] -- SERVER-ARGUMENTS...
# Starts the stand-in with its output in LOG (with --tee its standard output also shows here).
# Ready once this stand-in says it listens, not merely once something answers on the port, so a
# port another program holds is a failure. On failure (it ended, or was not ready within SECONDS)
# it prints the log on standard error, stops what it started and returns 1.
standin_start() {
  local log="$1" seconds="$2" tee=0 tries
  shift 2
  if [ "${1:-}" = --tee ]; then tee=1; shift; fi
  [ "${1:-}" = -- ] && shift
  : >"$log"
  if ((tee)); then
    node "$standin_server" "$@" 2>>"$log" > >(tee -a "$log") &
  else
    node "$standin_server" "$@" >>"$log" 2>&1 &
  fi
  standin_pid=$!
  for ((tries = seconds * 10; tries > 0; tries--)); do
    kill -0 "$standin_pid" 2>/dev/null || break
    grep -q "^Stand-in wallet service" "$log" && return 0
    sleep 0.1
  done
  cat "$log" >&2
  standin_stop
  return 1
}
