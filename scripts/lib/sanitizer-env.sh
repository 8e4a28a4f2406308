# The run-time settings of the sanitizer build (step 30), for every step that runs its programs.
# Sourced, not run. Leaks are reported and stop the program; undefined behaviour halts it with a
# stack. Reports name their frames (the leak suppressions match library and function names).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)"
export ASAN_SYMBOLIZER_PATH
export LSAN_OPTIONS="suppressions=$VELMORANT_ROOT/desktop/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
