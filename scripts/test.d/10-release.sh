#!/usr/bin/env bash
# Release build (a test build: automation compiled in, the stand-in's keys): the program that the
# window and end-to-end tests drive, and the benchmarks. It embeds the front end step 05 built for
# the same origin. The tests are built once, in the sanitizer build of step 30.
set -euo pipefail
cd "$VELMORANT_ROOT"
# The test build trusts the stand-in service's test keys (generated once into the build tree, never
# committed), and the page it embeds talks to the stand-in's loopback origin, so the end-to-end
# tests can exercise grants and authorizations it signs.
mkdir -p build
node service-standin/keys.mjs build/standin-keys.json >build/standin-key-settings.txt
key_args=()
while IFS= read -r setting; do key_args+=("-D$setting"); done <build/standin-key-settings.txt
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORANT_TEST_AUTOMATION=ON \
  -DVELMORANT_BUILD_TESTS=OFF -DVELMORANT_API_ORIGIN=http://127.0.0.1:8787 \
  -DVELMORANT_FRONTEND_DIST="$VELMORANT_ROOT/frontend/dist/public" "${key_args[@]}"
cmake --build build/release -j "$JOBS"
# A second build with nothing changed does nothing: no compression, no link (what makes a second
# scripts/run.sh start at once).
again="$(cmake --build build/release -j "$JOBS")"
grep -q "ninja: no work to do" <<<"$again" || { echo "a second build with nothing changed did work:"; echo "$again"; exit 1; }
