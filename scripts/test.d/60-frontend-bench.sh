#!/usr/bin/env bash
# The front end's benchmarks (Vitest bench): the analytics bucketing and chart layout of the
# analytics limit beside a bare one-pass sum of the same events. Figures only: no run fails on a
# number (the machine's load varies).
set -euo pipefail
cd "$VELMORANT_ROOT/frontend"
[ -d node_modules ] || npm ci --prefer-offline --no-audit --no-fund
npx vitest bench --run 2>&1 | grep -v -e "^ *$" -e "Breaking changes" -e "experimental"
