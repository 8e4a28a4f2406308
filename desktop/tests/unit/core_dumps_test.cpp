// Start-up turns core dumps of the process off: checked in a child process, so the test
// binary itself keeps its settings.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/core_dumps.hpp"

// Under AddressSanitizer (GCC's macro, or clang's feature test) the program stays dumpable, so the
// sanitizer can report.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORANT_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORANT_TEST_SANITIZED 1
#endif
#endif

namespace velmorant::desktop {
namespace {

TEST(CoreDumps, TurnedOffForTheProcess) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    disable_core_dumps();
    rlimit limit{};
    int code = 0;
    if (::getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0 || limit.rlim_max != 0) code |= 1;
#ifndef VELMORANT_TEST_SANITIZED
    if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) code |= 2;
#endif
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: core size limit not 0, 2: still dumpable";
}

}  // namespace
}  // namespace velmorant::desktop
