#pragma once
// Drives the command layer the way the host does, without a window: a fake host that records
// events and zoom changes and runs blocking work on its own pool, invocations whose answers are
// caught, and a real security session over a temporary vault and the in-memory keychain.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "commands/dispatch.hpp"
#include "common/codec.hpp"
#include "common/json.hpp"
#include "error/broken_invariant.hpp"
#include "ipc/core_state.hpp"
#include "secure_storage/in_memory_keychain.hpp"
#include "signing/ed25519.hpp"

namespace velmorant::desktop::testing {

// One answer as the page receives it.
struct Reply {
  bool ok = false;
  json::Value value;   // when ok
  std::string error;   // when not
};

// Catches the one answer of an invocation (from any thread).
class ReplyCatcher {
 public:
  host::Responder responder() {
    auto self = state_;
    return host::Responder([self](std::string envelope) {
      std::lock_guard lock(self->mutex);
      self->envelope = std::move(envelope);
      self->done.notify_all();
    });
  }
  // Waits up to 60 s for the answer.
  std::optional<Reply> wait() {
    std::unique_lock lock(state_->mutex);
    if (!state_->done.wait_for(lock, std::chrono::seconds(60), [&] { return state_->envelope.has_value(); })) {
      return std::nullopt;
    }
    return parse(*state_->envelope);
  }
  bool answered() {
    std::lock_guard lock(state_->mutex);
    return state_->envelope.has_value();
  }

  static Reply parse(const std::string& envelope) {
    auto doc = json::parse(envelope);
    EXPECT_TRUE(doc) << envelope;
    Reply r;
    if (!doc) return r;
    r.ok = (*doc)["ok"].get<bool>();
    if (r.ok) {
      r.value = (*doc)["value"];
    } else {
      r.error = (*doc)["error"].get<std::string>();
    }
    return r;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<std::string> envelope;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

template <class Core>
class FakeHost final : public CommandHost<Core> {
 public:
  // The pool must outlive every job (a job may hold the last reference to this host).
  FakeHost(std::shared_ptr<ipc::Guarded<Core>> core, BlockingPool& pool) : core_(std::move(core)), pool_(pool) {}

  std::shared_ptr<ipc::Guarded<Core>> shared_core() const override { return core_; }

  void emit_security_change(std::string_view payload) const override {
    // The core lock must be free when an event goes out: another thread must get it at once.
    bool lock_free = true;
    if (core_) {
      auto probe = std::async(std::launch::async, [core = core_] { (void)core->poisoned(); });
      lock_free = probe.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    }
    std::lock_guard lock(mutex_);
    events_.push_back(std::string(payload));
    lock_free_at_emit_ = lock_free_at_emit_ && lock_free;
  }
  bool set_zoom(std::string_view window, double factor) const override {
    std::lock_guard lock(mutex_);
    if (refuse_zoom) return false;
    zooms_.emplace_back(std::string(window), factor);
    return true;
  }
  bool run_blocking(BlockingPool::Job job) const override {
    std::lock_guard lock(mutex_);
    if (refuse_jobs) return false;
    if (defer_jobs) {
      deferred_.push_back(std::move(job));
      return true;
    }
    return pool_.submit(std::move(job));
  }
  // Runs the jobs held back while defer_jobs was set, here and now.
  void run_deferred() const {
    std::vector<BlockingPool::Job> jobs;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(deferred_);
    }
    for (auto& job : jobs) job();
  }
  std::expected<update::UpdaterEnvironment, std::string> updater_environment() const override {
    return std::unexpected(std::string("no updater in tests"));
  }

  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::pair<std::string, double>> zooms() const {
    std::lock_guard lock(mutex_);
    return zooms_;
  }
  bool lock_free_at_every_emit() const {
    std::lock_guard lock(mutex_);
    return lock_free_at_emit_;
  }
  bool refuse_zoom = false;
  bool defer_jobs = false;
  bool refuse_jobs = false;

 private:
  std::shared_ptr<ipc::Guarded<Core>> core_;
  mutable std::mutex mutex_;
  mutable std::vector<std::string> events_;
  mutable std::vector<std::pair<std::string, double>> zooms_;
  mutable bool lock_free_at_emit_ = true;
  mutable std::vector<BlockingPool::Job> deferred_;
  BlockingPool& pool_;
};

// Sends one command through the dispatcher. handled: what the dispatcher answered.
template <class Core>
struct Sent {
  bool handled = false;
  bool untouched = false;  // unanswered, arguments as sent, right after the dispatcher returned
  ReplyCatcher catcher;
  std::optional<Reply> wait() { return catcher.wait(); }
};

template <class Core>
Sent<Core> send(const std::shared_ptr<const CommandHost<Core>>& host, std::string name, std::string args,
                std::string window = "main") {
  Sent<Core> sent;
  const std::string original = args;
  host::Invocation inv{std::move(name), Secret::take(args), std::move(window), sent.catcher.responder()};
  sent.handled = dispatch<Core>(host, inv);
  sent.untouched = !inv.responder.answered() && inv.args.view() == original;
  return sent;
}

// Sends and waits for the answer (fails the test when none comes).
template <class Core>
Reply call(const std::shared_ptr<const CommandHost<Core>>& host, std::string name, std::string args = "{}") {
  auto sent = send<Core>(host, name, std::move(args));
  EXPECT_TRUE(sent.handled) << name;
  auto reply = sent.wait();
  EXPECT_TRUE(reply.has_value()) << name << " gave no answer";
  return reply.value_or(Reply{false, {}, "no answer"});
}

inline std::string args_of(const json::Value& object) { return json::write(object); }

inline ed25519::SigningKey service_key(std::uint8_t seed_byte) {
  std::array<std::uint8_t, 32> seed{};
  seed.fill(seed_byte);
  return ed25519::SigningKey::from_seed(seed);
}

inline constexpr std::string_view strong_password = "Correct-Horse-9";

// A real security session on a temporary vault with the in-memory keychain.
class RealCoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir = std::filesystem::temp_directory_path() /
          ("velmorant-commands-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    vault_path = dir / "velmorant-vault.json";
    protection = velmorant::testing::make_in_memory_protection(vault_path);
    ServiceKeys keys{codec::hex_encode(service_key(0x51).public_key()), codec::hex_encode(service_key(0x52).public_key()),
                     codec::hex_encode(service_key(0x53).public_key())};
    core = std::make_shared<ipc::SharedCore>(*VaultStore::open(vault_path, protection.provider), std::move(keys),
                                             environment());
    fake = std::make_shared<FakeHost<ipc::CoreState>>(core, pool);
    host = fake;
  }
  void TearDown() override {
    host.reset();
    fake.reset();
    core.reset();
    std::filesystem::remove_all(dir);
  }

  ipc::SessionEnvironment environment() {
    return ipc::SessionEnvironment{
        [this] { return clock.monotonic; },
        [this] { return clock.wall; },
        [this](std::span<std::uint8_t> out) {
          std::lock_guard lock(rng_mutex);
          for (auto& b : out) b = static_cast<std::uint8_t>(rng());
        },
    };
  }

  Reply run(std::string name, const json::Value& args = json::Value::object()) {
    return call<ipc::CoreState>(host, std::move(name), args_of(args));
  }

  // Breaks the session's lock for good, as a broken invariant inside a core call would.
  void poison() {
    (void)core->with([](ipc::CoreState&) -> int { broken_invariant("test: poisoning the session"); });
    ASSERT_TRUE(core->poisoned());
  }

  BlockingPool pool{2};  // first: destroyed last, after every job has ended
  std::filesystem::path dir;
  std::filesystem::path vault_path;
  velmorant::testing::InMemoryProtection protection;
  ipc::ManualClock clock;
  std::mutex rng_mutex;
  std::mt19937_64 rng{7};
  std::shared_ptr<ipc::SharedCore> core;
  std::shared_ptr<FakeHost<ipc::CoreState>> fake;
  std::shared_ptr<const CommandHost<ipc::CoreState>> host;
};

}  // namespace velmorant::desktop::testing
