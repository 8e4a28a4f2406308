#!/usr/bin/env bash
# The desktop command tests and the window tests under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer (the window tests on a virtual display). Leaks inside fontconfig,
# JavaScriptCore and libdbus (their own caches, kept for the life of the process) are suppressed
# by desktop/tests/lsan.supp; nothing of ours is.
set -euo pipefail
cd "$VELMORANT_ROOT"
# The sanitizer build of steps 30 and 45 (same options), with the desktop directory.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORANT_SANITIZE=ON \
  -DVELMORANT_BUILD_DESKTOP=ON -DVELMORANT_BUILD_BENCH=OFF
cmake --build build/asan -j "$JOBS" --target desktop_command_tests desktop_gui_tests desktop_command_gui_tests
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/desktop/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build/asan/desktop/tests/desktop_command_tests --gtest_brief=1
# The libraries' leaks are told apart by where they were allocated: full stacks (the system
# libraries have no frame pointers, so the fast unwinder would stop inside GLib).
ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0" \
xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
  build/asan/desktop/tests/desktop_gui_tests --gtest_brief=1 &&
  build/asan/desktop/tests/desktop_command_gui_tests --gtest_brief=1'
