#!/usr/bin/env bash
# The updater's tests again under AddressSanitizer and UndefinedBehaviorSanitizer. They make
# their own throw-away certificate authority and minisign keys and talk to 127.0.0.1 only.
# (The release build of step 10 already runs them once, label "updater".)
set -euo pipefail
cd "$VELMORANT_ROOT"
if ! grep -q 'add_subdirectory(src/update)' desktop/CMakeLists.txt; then
  echo "the updater is not part of the desktop build yet; nothing to do"
  exit 0
fi
for tool in minisign openssl; do
  command -v "$tool" >/dev/null || { echo "the updater tests need $tool"; exit 1; }
done
# The sanitizer build of step 30 (same options, with the desktop directory that holds the
# updater) so the security library is not compiled again; only the updater's targets are built.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORANT_SANITIZE=ON \
  -DVELMORANT_BUILD_DESKTOP=ON -DVELMORANT_BUILD_BENCH=OFF
cmake --build build/asan -j "$JOBS" --target updater_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$JOBS" -L updater
