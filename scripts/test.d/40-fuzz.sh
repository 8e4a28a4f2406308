#!/usr/bin/env bash
# Every libFuzzer target for a bounded short time, starting from its committed corpus. The
# readers of JSON get inputs long enough for deep nesting (their corpora hold a seed of it).
set -euo pipefail
cd "$VELMORANT_ROOT"
shopt -s nullglob
targets=(security/fuzz/*_fuzz.cpp)
if ((${#targets[@]} == 0)); then echo "no fuzz targets yet"; exit 0; fi
# The targets come from the sanitizer build of step 30 (clang, ASan + UBSan, coverage everywhere).
seconds="${FUZZ_SECONDS:-15}"
# A fixed seed: runs of the same code make the same mutations of the same corpus, so the step
# does not pass on one run and fail on the next by luck (a slower machine gets through fewer of
# them). FUZZ_SEED=0 draws a fresh seed each run, for a longer search with FUZZ_SECONDS. A crashing
# input is kept in build/fuzz-crashes/.
seed="${FUZZ_SEED:-1}"
mkdir -p build/fuzz-crashes
json_targets=" approval_fuzz contact_book_fuzz display_name_fuzz intent_json_fuzz send_authorization_fuzz vault_file_fuzz "
source scripts/lib/sanitizer-env.sh
# Each target fuzzes for the same time as ever; up to JOBS of them at once.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
fuzz() {
  local name="$1" work
  local options=()
  if [[ "$json_targets" == *" $name "* ]]; then options+=(-max_len=300000); fi
  work=$(mktemp -d -p "$logs")
  cp -r "security/fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  "build/sanitize/security/$name" -seed="$seed" -max_total_time="$seconds" -print_final_stats=0 \
    -artifact_prefix="build/fuzz-crashes/$name-" "${options[@]}" "$work" >"$logs/$name.log" 2>&1
}
declare -A running=()
status=0
report() {
  local name="$1" code="$2"
  echo "fuzzed $name for ${seconds}s$( ((code)) && echo ": FAILED with status $code")"
  if ((code)); then cat "$logs/$name.log"; status=1; else grep -E "^Done [0-9]+ runs" "$logs/$name.log" || tail -n 3 "$logs/$name.log"; fi
}
reap() {
  local pid code
  for pid in "${!running[@]}"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      code=0
      wait "$pid" || code=$?
      report "${running[$pid]}" "$code"
      unset "running[$pid]"
    fi
  done
}
for src in "${targets[@]}"; do
  name=$(basename "$src" .cpp)
  while ((${#running[@]} >= JOBS)); do sleep 0.2; reap; done
  fuzz "$name" &
  running[$!]="$name"
done
while ((${#running[@]})); do sleep 0.2; reap; done
exit "$status"
