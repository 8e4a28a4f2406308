/*
 * Zeroes raw blocks and whole string buffers through sodium_memzero, skipping null or empty
 * blocks.
 */
#include "common/wipe.hpp"

#include <sodium.h>

namespace velmorant {

void secure_wipe(void* p, std::size_t n) noexcept {
  if (p != nullptr && n != 0) sodium_memzero(p, n);
}

void wipe_string(std::string& s) noexcept {
  secure_wipe(s.data(), s.capacity());
  s.clear();
}

void move_wiped(std::string& to, std::string& from) noexcept {
  wipe_string(to);
  to.swap(from);
  // The swap left the old, already zeroed contents of to here; this pass also covers bytes a short
  // in-object string may leave behind.
  wipe_string(from);
}

}  // namespace velmorant
