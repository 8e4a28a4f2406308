#include "common/sodium_ready.hpp"

#include <sodium.h>

namespace velmorant {

bool sodium_ready() noexcept {
  // 0: initialised now, 1: already initialised (by another library), -1: failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace velmorant
