/*
 * Supplies the production clocks and random source, each as a small callable that a test can
 * replace.
 */
#include "ipc/session_clock.hpp"

#include <sodium.h>

#include "common/sodium_ready.hpp"
#include "error/broken_invariant.hpp"

namespace velmorant::ipc {

SessionEnvironment SessionEnvironment::system() {
  return SessionEnvironment{
      [] { return std::chrono::steady_clock::now(); },
      [] { return std::chrono::system_clock::now(); },
      [](std::span<std::uint8_t> out) {
        if (out.empty()) return;
        // Checked on every non-empty fill, so a failed start ends in broken_invariant instead of a
        // buffer left unfilled.
        if (!sodium_ready()) broken_invariant("libsodium failed to initialise");
        randombytes_buf(out.data(), out.size());
      },
  };
}

}  // namespace velmorant::ipc
