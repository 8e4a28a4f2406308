#pragma once
// The clocks and the random source of the security session, injected so that every timer
// and one-time value can be tested without sleeping. Production: steady_clock, the system
// clock and libsodium's generator (seeded from the operating system).
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

namespace velmorant::ipc {

using MonotonicInstant = std::chrono::steady_clock::time_point;
using WallInstant = std::chrono::system_clock::time_point;

struct SessionEnvironment {
  std::function<MonotonicInstant()> monotonic_now;
  std::function<WallInstant()> wall_now;
  // Fills the span with cryptographically secure random bytes; cannot fail.
  std::function<void(std::span<std::uint8_t>)> random_fill;

  static SessionEnvironment system();
};

// A settable clock and a deterministic random stream for tests.
struct ManualClock {
  MonotonicInstant monotonic{std::chrono::hours(1000)};
  WallInstant wall{std::chrono::milliseconds(1700000000000)};
  void advance(std::chrono::milliseconds d) {
    monotonic += d;
    wall += d;
  }
};

}  // namespace velmorant::ipc
