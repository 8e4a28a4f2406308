#include "commands/blocking_pool.hpp"

#include <system_error>

namespace velmorant::desktop {

BlockingPool::BlockingPool(std::size_t threads) : capacity_(threads == 0 ? 1 : threads) {}

BlockingPool::~BlockingPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& worker : workers_) worker.join();
}

bool BlockingPool::start_worker() {
  try {
    workers_.emplace_back([this] { work(); });
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

bool BlockingPool::submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    jobs_.push_back(std::move(job));
    // Every queued job has a free worker of its own, up to the capacity: an idle worker that has
    // not yet woken for an earlier job is already spoken for.
    if (jobs_.size() > idle_ && workers_.size() < capacity_) {
      if (!start_worker() && workers_.empty()) {
        jobs_.pop_back();
        return false;
      }
    }
  }
  ready_.notify_one();
  return true;
}

void BlockingPool::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      if (jobs_.empty()) return;  // stopping, and nothing left to run
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    try {
      job();
    } catch (...) {
      // The job's own answer (if any) is given by its owner's destructor.
    }
  }
}

std::size_t BlockingPool::idle_workers() {
  std::lock_guard lock(mutex_);
  return idle_;
}

// Both kept for the life of the process: workers may still be finishing a job while the
// process ends, and no destructor must wait for them then.
BlockingPool& BlockingPool::shared() {
  static BlockingPool* pool = new BlockingPool(4);
  return *pool;
}

BlockingPool& BlockingPool::updates() {
  static BlockingPool* pool = new BlockingPool(2);
  return *pool;
}

}  // namespace velmorant::desktop
