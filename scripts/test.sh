#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
# Each step is a file in scripts/test.d, run in name order; any failure stops the run. Each step
# prints its wall time and the CPU time (user + system) of its processes, and the run ends with
# the totals, so where the time goes shows even on a busy machine.
#
# One step runs beside another: the window tests (55-e2e) need only the front end, the stand-in
# and the release build, so they start as soon as 10-release has passed and run beside the
# sanitizer build (30), which runs under the idle scheduling policy (chrt --idle): the compiler
# takes only the processor time the window tests leave, and every wake-up of the window tests'
# processes preempts it at once (measured on two cores: a window file took 51 s beside two
# idle-policy busy loops, 50 s alone, 56 s beside loops at nice 10). The window tests end before
# the sanitizer build's tests (31) start, so every test, fuzz target and benchmark after them has
# the cores to itself (nothing with a time limit is starved). Their output is kept in
# build/step-logs/ and shown whole when they end. VELMORANT_STEPS_IN_SERIES=1 runs every step in
# order, one at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
export VELMORANT_ROOT="$PWD"
export JOBS="${JOBS:-$(nproc)}"

ticks=$(getconf CLK_TCK)
# CPU time of the finished children (and theirs) of the shell cpu_pid, in clock ticks: this one,
# or the subshell that runs a step in the background.
cpu_pid=$$
children_cpu() { read -r -a stat <"/proc/$cpu_pid/stat"; echo $((stat[15] + stat[16])); }
seconds() { printf '%d.%02d' $(($1 / ticks)) $(($1 % ticks * 100 / ticks)); }

# run_step NAME FILE [COMMAND...]: runs the step's file (under COMMAND, e.g. nice, when given).
run_step() {
  local name="$1" file="$2" wall=$SECONDS cpu status=0
  shift 2
  cpu=$(children_cpu)
  echo "=== $name"
  "$@" bash "$file" || status=$?
  wall=$((SECONDS - wall)) cpu=$(($(children_cpu) - cpu))
  echo "=== $name took $wall s wall, $(seconds "$cpu") s CPU$( ((status)) && echo ", FAILED with status $status")"
  summary+=("$(printf '%-24s %6d s wall %10s s CPU' "$name" "$wall" "$(seconds "$cpu")")")
  return "$status"
}

summary=()
run_start=$SECONDS
run_cpu=$(children_cpu)
totals() {
  echo "=== step times ($JOBS jobs on $(nproc) cores)"
  printf '%s\n' "${summary[@]}"
  printf '%-24s %6d s wall %10s s CPU\n' total $((SECONDS - run_start)) "$(seconds $(($(children_cpu) - run_cpu)))"
}

beside_step=55-e2e.sh beside_after=10-release.sh beside_before=31-sanitizer-tests.sh
[ "${VELMORANT_STEPS_IN_SERIES:-0}" = 1 ] && beside_step=""
beside_pid="" beside_log=""
# Runs its command in a session of its own (so the whole step can be stopped at once) and keeps
# that session's id.
in_own_session() { setsid "$@" & echo $! >"$beside_log.pid"; wait $!; }
beside_start() {
  mkdir -p build/step-logs
  beside_log="build/step-logs/$beside_step.log"
  rm -f "$beside_log.pid" "$beside_log.summary"
  echo "=== $beside_step starts; it runs beside the steps up to $beside_before, its output shows when it ends"
  (
    cpu_pid=$BASHPID summary=()
    status=0
    run_step "$beside_step" "scripts/test.d/$beside_step" in_own_session || status=$?
    echo "${summary[0]}" >"$beside_log.summary"
    exit "$status"
  ) >"$beside_log" 2>&1 &
  beside_pid=$!
}
# Waits for the step beside, shows its output and adds its times; its status is the return value.
beside_join() {
  local status=0
  wait "$beside_pid" || status=$?
  beside_pid=""
  echo "=== output of $beside_step (it ran beside the steps above)"
  cat "$beside_log"
  [ -s "$beside_log.summary" ] && summary+=("$(cat "$beside_log.summary")")
  return "$status"
}
# When the run stops early, the step beside stops too (its own clean-up traps run).
beside_stop() {
  [ -n "$beside_pid" ] || return 0
  local session
  session=$(cat "$beside_log.pid" 2>/dev/null || true)
  [ -n "$session" ] && kill -TERM -- "-$session" 2>/dev/null || true
  beside_join || true
}
trap 'beside_stop; totals' EXIT

run_step install-deps scripts/install-deps.sh
for step in scripts/test.d/*.sh; do
  name="${step#scripts/test.d/}"
  if [ -n "$beside_pid" ] && [ "$name" = "$beside_before" ]; then beside_join; fi
  if [ -n "$beside_step" ] && [ "$name" = "$beside_step" ]; then continue; fi
  if [ -n "$beside_pid" ]; then
    run_step "$name" "$step" chrt --idle 0
  else
    run_step "$name" "$step"
  fi
  if [ -n "$beside_step" ] && [ "$name" = "$beside_after" ]; then beside_start; fi
done
if [ -n "$beside_pid" ]; then beside_join; fi
echo "=== all test steps passed"
