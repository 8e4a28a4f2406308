#pragma once
// A small pool of worker threads for command work that blocks (password key derivation,
// keychain queries, contact files, update downloads), so that neither the main loop nor any
// other caller waits for it. Jobs run in the order given, several at once.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmorant::desktop {

class BlockingPool {
 public:
  using Job = std::move_only_function<void()>;

  // threads: how many workers run jobs at once (at least one).
  explicit BlockingPool(std::size_t threads = 4);
  // Finishes the jobs already queued, then stops the workers.
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Queues job. False (job dropped) when no worker could be started. A job that throws ends
  // itself only; the worker goes on.
  bool submit(Job job);

  // The process's pool, made on first use and kept until the process ends.
  static BlockingPool& shared();

 private:
  void work();
  bool start_worker();

  std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> jobs_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace velmorant::desktop
