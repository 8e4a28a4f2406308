#!/usr/bin/env bash
# Every libFuzzer target for a bounded short time, starting from its committed corpus. The
# readers of JSON get inputs long enough for deep nesting (their corpora hold a seed of it).
set -euo pipefail
cd "$VELMORANT_ROOT"
shopt -s nullglob
targets=(security/fuzz/*_fuzz.cpp)
if ((${#targets[@]} == 0)); then echo "no fuzz targets yet"; exit 0; fi
CC=clang-19 CXX=clang++-19 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORANT_FUZZ=ON -DVELMORANT_BUILD_TESTS=OFF -DVELMORANT_BUILD_BENCH=OFF -DVELMORANT_BUILD_DESKTOP=OFF
cmake --build build/fuzz -j "$JOBS"
seconds="${FUZZ_SECONDS:-15}"
json_targets=" approval_fuzz contact_book_fuzz display_name_fuzz intent_json_fuzz send_authorization_fuzz vault_file_fuzz "
for src in "${targets[@]}"; do
  name=$(basename "$src" .cpp)
  options=()
  if [[ "$json_targets" == *" $name "* ]]; then options+=(-max_len=300000); fi
  work=$(mktemp -d)
  cp -r "security/fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  "build/fuzz/security/$name" -max_total_time="$seconds" -print_final_stats=0 "${options[@]}" "$work" 2>&1 | tail -n 3
  rm -rf "$work"
done
