/*
 * Turns core dumps off in two independent steps: when the first fails, the second is still tried.
 */
#include "app/core_dumps.hpp"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define VELMORANT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORANT_SANITIZED 1
#endif
#endif

namespace velmorant::desktop {

void disable_core_dumps() noexcept {
  // Soft and hard limit are both zero, so an unprivileged process cannot raise it again.
  const rlimit none{0, 0};
  if (::setrlimit(RLIMIT_CORE, &none) != 0)
    std::fprintf(stderr, "Velmorant: cannot turn core dumps off (setrlimit): %s\n", std::strerror(errno));
#ifndef VELMORANT_SANITIZED
  // The size limit alone does not stop dumps that the kernel pipes to a handler program.
  if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
    std::fprintf(stderr, "Velmorant: cannot turn core dumps off (prctl): %s\n", std::strerror(errno));
#endif
}

}  // namespace velmorant::desktop
