#!/usr/bin/env bash
# Release build with every test that needs no desktop session.
set -euo pipefail
cd "$VELMORANT_ROOT"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORANT_TEST_AUTOMATION=ON
cmake --build build/release -j "$JOBS"
# A second build with nothing changed does nothing: no front-end build, no compression, no link
# (what makes a second scripts/run.sh start at once).
again="$(cmake --build build/release -j "$JOBS")"
grep -q "ninja: no work to do" <<<"$again" || { echo "a second build with nothing changed did work:"; echo "$again"; exit 1; }
ctest --test-dir build/release --output-on-failure -j "$JOBS" -LE 'keyring|gui'
