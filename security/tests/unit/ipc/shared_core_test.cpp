/*
 * Checks that a broken invariant inside Guarded::with reaches the caller as an empty result and
 * leaves the guard poisoned, so that later calls are refused.
 */
#include "ipc/shared_core.hpp"

#include <gtest/gtest.h>

#include "error/broken_invariant.hpp"

namespace velmorant::ipc {
namespace {

TEST(SharedCore, ABrokenInvariantPoisonsEveryLaterCall) {
  Guarded<int> core(41);
  EXPECT_EQ(*core.with([](int& v) { return ++v; }), 42);
  // A callable that returns nothing still reports success through has_value.
  EXPECT_TRUE(core.with([](int&) {}).has_value());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(core.with([](int&) -> int { broken_invariant("signing failed"); }).has_value());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("signing failed"), std::string::npos);
  EXPECT_TRUE(core.poisoned());
  // The flag shows that a refused callable is not run at all, rather than run with its result
  // dropped.
  bool ran = false;
  EXPECT_FALSE(core.with([&](int&) { ran = true; }).has_value());
  EXPECT_FALSE(core.with([&](int& v) { return v; }).has_value());
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace velmorant::ipc
