// The blocking pool: a slow job never holds up the next one while the pool has room for
// another worker, and every job runs once the pool is full.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "commands/blocking_pool.hpp"

namespace velmorant::desktop {
namespace {

// The time limits below only end a test that would otherwise hang; nothing is timed.
constexpr auto hang_guard = std::chrono::seconds(30);

// Waits until the pool has n idle workers.
bool until_idle(BlockingPool& pool, std::size_t n) {
  auto deadline = std::chrono::steady_clock::now() + hang_guard;
  while (pool.idle_workers() != n) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(BlockingPool, ASlowJobDoesNotDelayTheJobSubmittedRightAfterIt) {
  BlockingPool pool(4);
  // One worker that has finished its job and waits: the case where two jobs submitted back to
  // back used to share it.
  std::promise<void> warm;
  ASSERT_TRUE(pool.submit([&] { warm.set_value(); }));
  warm.get_future().wait();
  ASSERT_TRUE(until_idle(pool, 1));

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> second;
  ASSERT_TRUE(pool.submit([released] { released.wait(); }));
  ASSERT_TRUE(pool.submit([&] { second.set_value(); }));
  EXPECT_EQ(second.get_future().wait_for(hang_guard), std::future_status::ready)
      << "the second job waited for the slow one";
  release.set_value();
}

TEST(BlockingPool, EveryJobRunsWhenThePoolIsFull) {
  BlockingPool pool(2);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> ran{0};
  std::promise<void> all;
  constexpr int jobs = 6;
  for (int i = 0; i < jobs; ++i) {
    ASSERT_TRUE(pool.submit([&, released] {
      released.wait();
      if (++ran == jobs) all.set_value();
    }));
  }
  release.set_value();
  EXPECT_EQ(all.get_future().wait_for(hang_guard), std::future_status::ready);
  EXPECT_EQ(ran.load(), jobs);
}

TEST(BlockingPool, UpdatesHaveAPoolOfTheirOwn) {
  EXPECT_NE(&BlockingPool::updates(), &BlockingPool::shared());
}

}  // namespace
}  // namespace velmorant::desktop
