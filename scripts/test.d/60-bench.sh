#!/usr/bin/env bash
# The benchmarks of the security library, each printing its figure beside its floor measured in
# the same run. Figures only: no run fails on a number (the machine's load varies).
set -euo pipefail
cd "$VELMORANT_ROOT"
for bench in wallet_keys_bench psbt_sign_bench vault_bench hostile_json_bench; do
  echo "--- $bench"
  "build/release/bench/$bench" --benchmark_color=false 2>&1 | grep -v -e '^Run on' -e '^CPU Caches' -e '^  L[123]'
done
