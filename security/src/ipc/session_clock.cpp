#include "ipc/session_clock.hpp"

#include <sodium.h>

namespace velmorant::ipc {

SessionEnvironment SessionEnvironment::system() {
  return SessionEnvironment{
      [] { return std::chrono::steady_clock::now(); },
      [] { return std::chrono::system_clock::now(); },
      [](std::span<std::uint8_t> out) {
        if (!out.empty()) randombytes_buf(out.data(), out.size());
      },
  };
}

}  // namespace velmorant::ipc
