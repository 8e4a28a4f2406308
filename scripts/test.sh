#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
# Each step is a file in scripts/test.d, run in name order; any failure stops the run.
set -euo pipefail
cd "$(dirname "$0")/.."
export VELMORANT_ROOT="$PWD"
export JOBS="${JOBS:-$(nproc)}"

bash scripts/install-deps.sh

for step in scripts/test.d/*.sh; do
  echo "=== ${step#scripts/test.d/}"
  started=$SECONDS
  bash "$step"
  echo "=== ${step#scripts/test.d/} took $((SECONDS - started)) s"
done
echo "=== all test steps passed"
