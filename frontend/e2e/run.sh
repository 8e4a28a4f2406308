#!/usr/bin/env bash
# End-to-end tests against a built desktop program (a build with the automation option):
#   VELMORANT_DESKTOP_BINARY=/abs/path/velmorant_desktop bash frontend/e2e/run.sh
# Every test file runs against a freshly started stand-in wallet service, inside a virtual display
# and a private D-Bus session with an unlocked keyring, with a throw-away home and data directory,
# so no real vault is touched and no file sees what another left.
#
# With 2 or more cores (and the right to make network namespaces), the files run in parallel
# lanes (two on 2 or 3 cores: a window test mostly waits on its window, so two share two cores
# well; half the cores, at most four, beyond), each in a network namespace of its own with its own
# loopback, so every lane's stand-in listens on the port the page was built for.
# VELMORANT_E2E_LANES sets the number of lanes.
# VELMORANT_E2E_FILTER narrows the run to the test files whose names contain it.
# VELMORANT_STANDIN_URL names a stand-in already running instead (one lane, not restarted).
# The run ends by checking that no program it started is still running.
set -euo pipefail
: "${VELMORANT_DESKTOP_BINARY:?set VELMORANT_DESKTOP_BINARY to the desktop program}"
# Resolved before leaving the caller's directory, so a relative path works too; a missing
# program is an error here rather than a silently skipped test.
VELMORANT_DESKTOP_BINARY="$(realpath -e "$VELMORANT_DESKTOP_BINARY")"
[ -x "$VELMORANT_DESKTOP_BINARY" ] || { echo "not an executable: $VELMORANT_DESKTOP_BINARY" >&2; exit 1; }
export VELMORANT_DESKTOP_BINARY
cd "$(dirname "$0")/.."
frontend="$PWD"
root="$(cd .. && pwd)"

[ -d node_modules ] || npm ci --no-audit --no-fund
[ -n "$(ls dist/public/assets/native-wallet-*.js 2>/dev/null)" ] || npm run build
if [ -z "${VELMORANT_STANDIN_URL:-}" ]; then
  [ -d "$root/service-standin/node_modules" ] || (cd "$root/service-standin" && npm ci --no-audit --no-fund)
fi

scratch="$(mktemp -d)"
export VELMORANT_E2E_SCRATCH="$scratch"
lane_pids=()
cleanup() {
  for pid in "${lane_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# The test files, longest first (their size stands for their running time), as a queue the lanes
# take from.
mapfile -t files < <(
  for f in e2e/*.e2e.test.ts; do
    [[ "$f" == *"${VELMORANT_E2E_FILTER:-}"* ]] && echo "$(stat -c %s "$f") $f"
  done | sort -rn | cut -d' ' -f2
)
((${#files[@]})) || { echo "no end-to-end test file matches '${VELMORANT_E2E_FILTER:-}'" >&2; exit 1; }
printf '%s\n' "${files[@]}" >"$scratch/queue"
echo 0 >"$scratch/next"

cores=$(nproc)
lanes="${VELMORANT_E2E_LANES:-$((cores >= 4 ? cores / 2 : cores >= 2 ? 2 : 1))}"
((lanes > 4 && ${VELMORANT_E2E_LANES:-0} == 0)) && lanes=4
((lanes > ${#files[@]})) && lanes=${#files[@]}
isolate=1
if [ -n "${VELMORANT_STANDIN_URL:-}" ]; then
  lanes=1 isolate=0
elif ! unshare -n true 2>/dev/null; then
  # Without network namespaces every lane would want the same port: one lane, holding the port's
  # lock against other runs on this machine.
  lanes=1 isolate=0
  exec 9>"${TMPDIR:-/tmp}/velmorant-standin-${VELMORANT_STANDIN_PORT:-8787}.lock"
  flock -w 1800 9 || { echo "another end-to-end run kept the stand-in's port for 30 minutes" >&2; exit 1; }
fi
echo "end-to-end: ${#files[@]} files in $lanes lane(s)$( ((isolate)) && echo ", each in its own network namespace")"

started=$SECONDS
for ((lane = 1; lane <= lanes; lane++)); do
  if ((isolate)); then
    unshare -n bash -c 'ip link set lo up && exec bash "$0" "$@"' e2e/lane.sh "$lane" &
  else
    bash e2e/lane.sh "$lane" &
  fi
  lane_pids+=($!)
done
status=0
for pid in "${lane_pids[@]}"; do wait "$pid" || status=1; done
lane_pids=()

passed=0 failed=0 skipped=0
for result in "$scratch"/result-*; do
  [ -e "$result" ] || continue
  read -r p f s <"$result"
  passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
done
failed_files=$(cat "$scratch"/failed-files 2>/dev/null || true)

# No program of this run may outlive its test: name any that did, and end it.
leftover=0
for entry in /proc/[0-9]*; do
  [ "$(tr '\0' '\n' 2>/dev/null <"$entry/cmdline" | head -n 1)" = "$VELMORANT_DESKTOP_BINARY" ] || continue
  data_home=$(tr '\0' '\n' 2>/dev/null <"$entry/environ" | sed -n 's/^XDG_DATA_HOME=//p')
  [[ "$data_home" == "$scratch"/* ]] || continue
  echo "left running after its test: pid ${entry#/proc/} on $data_home" >&2
  kill -KILL "${entry#/proc/}" 2>/dev/null || true
  leftover=1
done

echo "end-to-end: $((SECONDS - started)) s in $lanes lane(s)"
[ -z "$failed_files" ] || { echo "failed files:"; echo "$failed_files"; }
echo "$passed passed, $failed failed, $skipped skipped"
((status == 0 && leftover == 0 && failed == 0))
