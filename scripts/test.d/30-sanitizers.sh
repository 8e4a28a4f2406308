#!/usr/bin/env bash
# One clang build under AddressSanitizer and UndefinedBehaviorSanitizer, with libFuzzer's coverage
# instrumentation, serves every test and every fuzz target (step 40): the security library's unit
# tests, the desktop's unit and command tests, the host's and the command layer's window tests on
# a virtual display, the updater's tests, and the configuration checks. Configured like the
# release build (automation, the stand-in's keys, the same front end), optimised lightly (-O1)
# with assertions kept.
# Leaks inside fontconfig, JavaScriptCore and libdbus (their own caches, kept for the life of the
# process) are suppressed by desktop/tests/lsan.supp; nothing of ours is. The updater's tests make
# their own throw-away certificate authority and minisign keys and talk to 127.0.0.1 only.
set -euo pipefail
cd "$VELMORANT_ROOT"
for tool in minisign openssl; do
  command -v "$tool" >/dev/null || { echo "the updater tests need $tool"; exit 1; }
done
key_args=()
while IFS= read -r setting; do key_args+=("-D$setting"); done <build/standin-key-settings.txt
CC=clang-19 CXX=clang++-19 cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DVELMORANT_SANITIZE=ON -DVELMORANT_FUZZ=ON -DVELMORANT_BUILD_BENCH=OFF -DVELMORANT_TEST_AUTOMATION=ON \
  -DVELMORANT_API_ORIGIN=http://127.0.0.1:8787 -DVELMORANT_FRONTEND_DIST="$VELMORANT_ROOT/frontend/dist/public" \
  "${key_args[@]}"
cmake --build build/sanitize -j "$JOBS"

source scripts/lib/sanitizer-env.sh
ctest --test-dir build/sanitize --output-on-failure -j "$JOBS" -L 'unit|updater'
# The libraries' leaks are told apart by where they were allocated: full stacks (the system
# libraries have no frame pointers, so the fast unwinder would stop inside GLib).
ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0" \
xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
  build/sanitize/desktop/tests/desktop_gui_tests --gtest_brief=1 &&
  build/sanitize/desktop/tests/desktop_command_gui_tests --gtest_brief=1'
# The input-order window tests once more with an input method between the keyboard and the view:
# IBus takes each key and puts back those it does not use, so the window reads them twice; each
# must be counted once, or a click after them would wait for keys the page never gets twice.
ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0" \
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- sh -c '
  export HOME="$(mktemp -d)"
  ibus-daemon --daemonize --xim --panel=disable --emoji-extension=disable
  tries=0
  until ibus list-engine >/dev/null 2>&1; do
    tries=$((tries + 1)); [ "$tries" -le 100 ] || { echo "the input method did not start" >&2; exit 1; }
    sleep 0.1
  done
  GTK_IM_MODULE=ibus build/sanitize/desktop/tests/desktop_gui_tests --gtest_brief=1 --gtest_filter="InputOrderGui.*"
  status=$?
  ibus exit >/dev/null 2>&1
  rm -rf "$HOME"
  exit $status'
