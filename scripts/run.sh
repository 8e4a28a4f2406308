#!/usr/bin/env bash
# Installs what is needed, builds the wallet and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORANT_BUILD_TESTS=OFF -DVELMORANT_BUILD_BENCH=OFF
cmake --build build/app -j "$(nproc)"
exec build/app/desktop/velmorant_desktop "$@"
