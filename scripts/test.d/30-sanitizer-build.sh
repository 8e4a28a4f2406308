#!/usr/bin/env bash
# One clang build under AddressSanitizer and UndefinedBehaviorSanitizer, with libFuzzer's coverage
# instrumentation, serves every test (step 31, and the keyring tests of step 35) and every fuzz
# target (step 40). Configured like the release build (automation, the stand-in's keys, the same
# front end), optimised lightly (-O1) with assertions kept.
# Leaks inside fontconfig, JavaScriptCore and libdbus (their own caches, kept for the life of the
# process) are suppressed by desktop/tests/lsan.supp; nothing of ours is.
set -euo pipefail
cd "$VELMORANT_ROOT"
key_args=()
while IFS= read -r setting; do key_args+=("-D$setting"); done <build/standin-key-settings.txt
CC=clang-19 CXX=clang++-19 cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DVELMORANT_SANITIZE=ON -DVELMORANT_FUZZ=ON -DVELMORANT_BUILD_BENCH=OFF -DVELMORANT_TEST_AUTOMATION=ON \
  -DVELMORANT_API_ORIGIN=http://127.0.0.1:8787 -DVELMORANT_FRONTEND_DIST="$VELMORANT_ROOT/frontend/dist/public" \
  "${key_args[@]}"
cmake --build build/sanitize -j "$JOBS"

