#pragma once
// A small pool of worker threads for command work that blocks (password key derivation,
// keychain queries, contact files), so that neither the main loop nor any other caller waits
// for it. Jobs start in the order given; each queued job gets a free worker of its own up to the
// pool's size, so a slow job never holds up the next one while a worker can still be started.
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

  // Workers waiting for a job (for tests).
  std::size_t idle_workers();

  // The process's pool for command work, made on first use and kept until the process ends.
  static BlockingPool& shared();
  // The process's pool for update checks and downloads (which may take minutes), kept apart so
  // they never occupy the workers that contacts and proofs need.
  static BlockingPool& updates();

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
