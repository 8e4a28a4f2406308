#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
# Each step is a file in scripts/test.d, run in name order; any failure stops the run. Each step
# prints its wall time and the CPU time (user + system) of its processes, and the run ends with
# the totals, so where the time goes shows even on a busy machine.
set -euo pipefail
cd "$(dirname "$0")/.."
export VELMORANT_ROOT="$PWD"
export JOBS="${JOBS:-$(nproc)}"

ticks=$(getconf CLK_TCK)
# CPU time of this shell's finished children (and theirs), in clock ticks.
children_cpu() { read -r -a stat <"/proc/$$/stat"; echo $((stat[15] + stat[16])); }
seconds() { printf '%d.%02d' $(($1 / ticks)) $(($1 % ticks * 100 / ticks)); }

run_step() {
  local name="$1" wall=$SECONDS cpu status=0
  cpu=$(children_cpu)
  echo "=== $name"
  bash "$2" || status=$?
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
trap totals EXIT

run_step install-deps scripts/install-deps.sh
for step in scripts/test.d/*.sh; do
  run_step "${step#scripts/test.d/}" "$step"
done
echo "=== all test steps passed"
