#!/usr/bin/env bash
# Release build with every test that needs no desktop session.
set -euo pipefail
cd "$VELMORANT_ROOT"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORANT_TEST_AUTOMATION=ON
cmake --build build/release -j "$JOBS"
ctest --test-dir build/release --output-on-failure -j "$JOBS" -LE 'keyring|gui'
