#!/usr/bin/env bash
# The tests of the sanitizer build of step 30 (AddressSanitizer and UndefinedBehaviorSanitizer):
# the security library's unit tests, the desktop's unit and command tests, the updater's tests and
# the configuration checks, then the host's and the command layer's window tests on a virtual
# display. The updater's tests make their own throw-away certificate authority and minisign keys
# and talk to 127.0.0.1 only.
set -euo pipefail
cd "$VELMORANT_ROOT"
for tool in minisign openssl; do
  command -v "$tool" >/dev/null || { echo "the updater tests need $tool"; exit 1; }
done
source scripts/lib/sanitizer-env.sh
ctest --test-dir build/sanitize --output-on-failure -j "$JOBS" -L 'unit|updater'
# The libraries' leaks are told apart by where they were allocated: full stacks (the system
# libraries have no frame pointers, so the fast unwinder would stop inside GLib).
ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0" \
xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
  build/sanitize/desktop/tests/desktop_gui_tests --gtest_brief=1 &&
  build/sanitize/desktop/tests/desktop_command_gui_tests --gtest_brief=1'
