#pragma once
// A failure that cannot happen with valid state (a primitive refusing a valid key, say).
// It stops the core call; the core's mutex catches it at its boundary and stays poisoned.
#include <stdexcept>

namespace velmorant {

class BrokenInvariant : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

[[noreturn]] inline void broken_invariant(const char* what) { throw BrokenInvariant(what); }

}  // namespace velmorant
