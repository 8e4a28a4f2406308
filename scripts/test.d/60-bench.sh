#!/usr/bin/env bash
# The benchmarks of the security library, each printing its figure beside its floor measured in
# the same run. Figures only: no run fails on a number (the machine's load varies).
set -euo pipefail
cd "$VELMORANT_ROOT"
for bench in wallet_keys_bench psbt_sign_bench vault_bench hostile_json_bench; do
  echo "--- $bench"
  "build/release/bench/$bench" --benchmark_color=false 2>&1 | grep -v -e '^Run on' -e '^CPU Caches' -e '^  L[123]'
done
# The hostile-JSON refusals again with freed memory kept by the allocator: the readers' own cost
# without the page faults of fresh memory (which a virtual machine can make dominant).
echo "--- hostile_json_bench, freed memory kept"
GLIBC_TUNABLES=glibc.malloc.mmap_threshold=1073741824:glibc.malloc.trim_threshold=1073741824 \
  build/release/bench/hostile_json_bench --benchmark_color=false --benchmark_filter=WorstRefusal 2>&1 | grep WorstRefusal
# One hostile message from the page: the main thread's longest stall and the next command's wait.
echo "--- window_messages_bench"
WEBKIT_SKIA_ENABLE_CPU_RENDERING=1 xvfb-run -a build/release/bench/window_messages_bench 3 2>&1 \
  | grep -v -e "dbus-daemon" -e "a11y" -e "SpiRegistry"
# The window's figures against the stand-in (analytics at 0 / 12,000 / 50,000 events, first visits,
# search) and the first interactive screen of a direct launch beside the bare page.
echo "--- window"
VELMORANT_BENCH_RUNS=2 bash bench/window.sh build/release
