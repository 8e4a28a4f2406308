/*
 * Reports the exception that stopped a Guarded value as one line on standard error.
 */
#include "ipc/shared_core.hpp"

#include <cstdio>
#include <stdexcept>

namespace velmorant::ipc {

void report_broken_invariant(std::exception_ptr error) noexcept {
  // Stays as the text when the exception does not derive from std::exception.
  const char* what = "unknown failure";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  std::fprintf(stderr, "velmorant: security core stopped on a broken invariant: %s\n", what);
}

}  // namespace velmorant::ipc
