// The command layer over a stand-in session whose answers the tests choose: send codes for
// every rejection reason, the blocking tasks' failure texts, and what reaches the core.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <string_view>

#include "command_fixture.hpp"

namespace velmorant::desktop::testing {
namespace {

// Not every FakeCore method looks at every mode: sign_auth_challenge and write_contacts_v2 treat
// Break like Succeed, and prove_profile_name treats Refuse like Succeed.
enum class Mode { Succeed, Refuse, Break };

struct FakeCore {
  // Counts locks. A proof that carries a number read before the latest lock no longer matches and
  // is refused.
  std::uint64_t generation = 0;
  // 255 means that no reason is recorded, which is why 0 can be a real reason.
  std::uint8_t last_send_rejection = 255;

  // What the next calls do.
  Mode mode = Mode::Succeed;
  std::uint8_t reason = 255;
  // The outer optional is empty until write_contacts_v2 is called. The inner one is empty when
  // that call carried no expected revision.
  std::optional<std::optional<std::string>> seen_expected;
  std::string seen_password;
  int lock_calls = 0;

  void lock_wallet() {
    ++lock_calls;
    ++generation;
  }

  // The error returned is the same for every reason, so last_send_rejection is the only thing that
  // tells refusals apart. It is reset first, so an earlier refusal cannot leak into this call.
  Result<std::string> sign_authorized_approved_bitcoin(const bitcoin::ApprovalEnvelope&, std::string psbt,
                                                       std::string, std::string, std::string) {
    last_send_rejection = 255;
    if (mode == Mode::Break) broken_invariant("test: signing broke");
    if (mode == Mode::Refuse) {
      last_send_rejection = reason;
      return fail(SecurityError::invalid_signing_request());
    }
    // The prefix keeps the input visible in the answer, so a test can see that the psbt arrived
    // unchanged.
    return "signed:" + psbt;
  }

  Result<std::string> sign_auth_challenge(std::string_view challenge) {
    if (mode == Mode::Refuse) return fail(SecurityError::watch_only_unsupported());
    return "sig-of:" + std::string(challenge);
  }

  contacts_store::Outcome<Secret> read_contacts_v2(std::string_view, std::string_view, std::string_view) {
    if (mode == Mode::Break) broken_invariant("test: contacts broke");
    if (mode == Mode::Refuse) return std::unexpected(contacts_store::Code::conflict);
    return Secret::copy_of(std::string_view(R"({"contacts":[],"revision":null})"));
  }

  // Hands back the contacts it was given, so the reply shows which argument reached the core. The
  // revision is recorded before the mode is checked, so a refused write leaves its trace too.
  contacts_store::Outcome<Secret> write_contacts_v2(std::string_view, std::string_view, std::string_view,
                                                    std::optional<std::string_view> expected, Secret contacts) {
    // Both branches become an optional string, so a null revision fills the outer optional with an
    // empty inner one. Assigning a bare nullopt to seen_expected would clear the outer layer and
    // look as if no write had happened.
    seen_expected = expected ? std::optional<std::string>(std::string(*expected)) : std::nullopt;
    if (mode == Mode::Refuse) return std::unexpected(contacts_store::Code::invalid);
    return contacts;
  }

  // The password is copied out before the mode is checked, so it is recorded even when the proof
  // is refused or breaks.
  std::expected<std::string, std::string> prove_auto_lock_never_for_ui(std::string_view, Secret password) {
    seen_password = std::string(password.view());
    if (mode == Mode::Break) broken_invariant("test: proof broke");
    if (mode == Mode::Refuse) return std::unexpected(std::string("AUTO_LOCK_PASSWORD_INCORRECT"));
    return std::string("device-signature");
  }

  // The refusal here comes from the generation, not from the mode: a caller that read 0 before a
  // lock raised it to 1 is turned away. Break is tested first, so it wins over a stale generation.
  std::expected<ipc::ProfileNameProof, std::string> prove_profile_name(std::uint64_t expected_generation,
                                                                       std::string_view, std::string_view,
                                                                       std::string_view, std::string_view,
                                                                       Secret password) {
    seen_password = std::string(password.view());
    if (mode == Mode::Break) broken_invariant("test: proof broke");
    if (expected_generation != generation) return std::unexpected(std::string("PROFILE_AUTHORIZATION_REJECTED"));
    return ipc::ProfileNameProof{"nonce", "signature"};
  }
};

// GoogleTest builds a new fixture for each test, so a core poisoned by Break does not affect the
// next one. The pool is declared first and therefore destroyed after the fixture has let go of the
// host and the core.
class FakeCoreCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    core = std::make_shared<ipc::Guarded<FakeCore>>();
    // fake and host are the same object: commands go through the const host interface, while the
    // tests use fake to steer jobs and read events.
    fake = std::make_shared<FakeHost<FakeCore>>(core, pool);
    host = fake;
  }
  Reply run(std::string name, const json::Value& args = json::Value::object()) {
    return call<FakeCore>(host, std::move(name), args_of(args));
  }
  // Goes through the core lock because pool tasks use the same fields. Leaving out the reason puts
  // it back to 255.
  void set(Mode mode, std::uint8_t reason = 255) {
    (void)core->with([&](FakeCore& c) {
      c.mode = mode;
      c.reason = reason;
    });
  }
  template <class F>
  auto read(F f) {
    // The result of with is dereferenced unchecked, so the tests call this before they poison the
    // core. The value is returned by copy and stays usable after the lock is released.
    return *core->with([&](FakeCore& c) { return f(c); });
  }

  BlockingPool pool{2};
  std::shared_ptr<ipc::Guarded<FakeCore>> core;
  std::shared_ptr<FakeHost<FakeCore>> fake;
  std::shared_ptr<const CommandHost<FakeCore>> host;
};

// A full set of arguments, so that a failed call is answered by the core and not by the argument
// reader. The envelope test breaks one part of it on purpose.
json::Value sign_args() {
  return json::Value{{"envelope", {{"payloadBase64", "e30="}, {"signatureBase64", "AAAA"}}},
                     {"psbt", "cHNidP8="},
                     {"binding", "{}"},
                     {"capability", "cap"},
                     {"authorization", "tok"}};
}

TEST_F(FakeCoreCommands, SendCodeForEveryReason) {
  // Reasons 10 and 255 share one code, so a recorded reason 10 and no reason at all look the same
  // to the caller.
  const struct {
    std::uint8_t reason;
    const char* code;
  } table[] = {
      {255, "SEND_LOCAL_SIGNING_FAILED"},       {0, "SEND_AUTH_TOKEN_PARSE_FAILED"},
      {1, "SEND_AUTH_PINNED_KEY_MISSING"},      {2, "SEND_AUTH_SIGNATURE_INVALID"},
      {3, "SEND_AUTH_BINDING_HASH_MISMATCH"},   {4, "SEND_AUTH_WALLET_MISMATCH"},
      {5, "SEND_AUTH_KIND_MISMATCH"},           {6, "SEND_AUTH_EXPIRED"},
      {7, "SEND_AUTH_CAPABILITY_INVALID"},      {8, "SEND_APPROVAL_MISMATCH"},
      {9, "SEND_PSBT_VALIDATION_FAILED"},       {10, "SEND_LOCAL_SIGNING_FAILED"},
      {11, "SEND_WALLET_LOCKED"},               {12, "SEND_WATCH_ONLY"},
  };
  for (const auto& row : table) {
    set(Mode::Refuse, row.reason);
    Reply reply = run("sign_authorized_approved_bitcoin", sign_args());
    EXPECT_FALSE(reply.ok);
    // The cast to int makes a failure print the reason as a number; a std::uint8_t would be
    // streamed as a character.
    EXPECT_EQ(reply.error, row.code) << int(row.reason);
    // Read and reset within the same hold of the lock.
    EXPECT_EQ(read([](FakeCore& c) { return c.last_send_rejection; }), 255) << int(row.reason);
  }
  // A reason the core never records does not read past the table.
  EXPECT_EQ(send_code(13), "SEND_LOCAL_SIGNING_FAILED");
  EXPECT_EQ(send_code(200), "SEND_LOCAL_SIGNING_FAILED");

  // A success after a refusal starts again from no reason.
  set(Mode::Succeed);
  Reply signed_psbt = run("sign_authorized_approved_bitcoin", sign_args());
  ASSERT_TRUE(signed_psbt.ok) << signed_psbt.error;
  EXPECT_EQ(signed_psbt.value, "signed:cHNidP8=");

  // A broken invariant poisons the session.
  set(Mode::Break);
  // This comes last because a poisoned core stays unusable for the rest of the test.
  EXPECT_EQ(run("sign_authorized_approved_bitcoin", sign_args()).error, "security core unavailable");
  EXPECT_TRUE(core->poisoned());
}

TEST_F(FakeCoreCommands, EnvelopeIsReadByItsOwnReader) {
  json::Value args = sign_args();
  // The replacement envelope lacks signatureBase64. Only the start of the error is compared, which
  // names the argument and the command; the reader's own wording after it is left open.
  args["envelope"] = json::Value{{"payloadBase64", "e30="}};
  Reply reply = run("sign_authorized_approved_bitcoin", args);
  EXPECT_TRUE(reply.error.starts_with("invalid args `envelope` for command `sign_authorized_approved_bitcoin`: "))
      << reply.error;
}

TEST_F(FakeCoreCommands, SignaturesAnswerTheSignedPayloadRecord) {
  Reply reply = run("sign_auth_challenge", json::Value{{"challenge", "hello"}});
  ASSERT_TRUE(reply.ok) << reply.error;
  // The signature comes back inside an object, unlike the signed PSBT, which is answered as a
  // plain string.
  EXPECT_EQ(json::write(reply.value), R"({"signature":"sig-of:hello"})");
  set(Mode::Refuse);
  EXPECT_EQ(run("sign_auth_challenge", json::Value{{"challenge", "hello"}}).error,
            "watch-only wallets cannot perform this operation");
}

TEST_F(FakeCoreCommands, ContactsPassTheCoreAnswerThrough) {
  json::Value read_args{{"localWalletId", "l"}, {"serverWalletId", "s"}, {"devicePublicKey", "d"}};
  Reply book = run("read_contacts_v2", read_args);
  ASSERT_TRUE(book.ok) << book.error;
  EXPECT_EQ(book.value, R"({"contacts":[],"revision":null})");  // a JSON string holding the book
  set(Mode::Refuse);
  EXPECT_EQ(run("read_contacts_v2", read_args).error, "conflict");
  set(Mode::Break);
  EXPECT_EQ(run("read_contacts_v2", read_args).error, "unavailable");  // the task did not complete
  // The same text answers a task that broke and a core already poisoned, so the poisoned flag is
  // checked between the two calls to show that the state really changed.
  EXPECT_TRUE(core->poisoned());
  EXPECT_EQ(run("read_contacts_v2", read_args).error, "unavailable");  // poisoned
}

TEST_F(FakeCoreCommands, WriteContactsExpectedRevision) {
  json::Value args{{"localWalletId", "l"}, {"serverWalletId", "s"}, {"devicePublicKey", "d"}, {"contacts", "[]"}};
  ASSERT_TRUE(run("write_contacts_v2", args).ok);
  // std::in_place builds the outer optional around an empty inner one. Passing std::nullopt alone
  // would make the outer one empty, which means no write was seen.
  EXPECT_EQ(read([](FakeCore& c) { return c.seen_expected; }), std::optional<std::optional<std::string>>(std::in_place, std::nullopt));
  // An explicit null must reach the core just like a missing key: as no expected revision.
  args["expected"] = nullptr;
  ASSERT_TRUE(run("write_contacts_v2", args).ok);
  EXPECT_EQ(read([](FakeCore& c) { return c.seen_expected; }), std::optional<std::optional<std::string>>(std::in_place, std::nullopt));
  args["expected"] = "ab12";
  Reply written = run("write_contacts_v2", args);
  ASSERT_TRUE(written.ok);
  EXPECT_EQ(written.value, "[]");
  EXPECT_EQ(read([](FakeCore& c) { return c.seen_expected; }),
            std::optional<std::optional<std::string>>(std::optional<std::string>("ab12")));
  set(Mode::Refuse);
  EXPECT_EQ(run("write_contacts_v2", args).error, "invalid");
}

TEST_F(FakeCoreCommands, AutoLockProof) {
  json::Value args{{"proof", "p"}, {"password", "Secret-Pass-1"}};
  Reply proof = run("prove_auto_lock_never", args);
  ASSERT_TRUE(proof.ok);
  EXPECT_EQ(proof.value, "device-signature");
  EXPECT_EQ(read([](FakeCore& c) { return c.seen_password; }), "Secret-Pass-1");
  set(Mode::Refuse);
  EXPECT_EQ(run("prove_auto_lock_never", args).error, "AUTO_LOCK_PASSWORD_INCORRECT");
  set(Mode::Break);
  // Here the two failures have different texts: the first call's task breaks while running, the
  // second finds the core already poisoned.
  EXPECT_EQ(run("prove_auto_lock_never", args).error, "security verification unavailable");
  EXPECT_EQ(run("prove_auto_lock_never", args).error, "security core unavailable");
}

TEST_F(FakeCoreCommands, ProfileProofUsesTheGenerationReadBeforeTheTask) {
  json::Value args{{"proof", "p"}, {"challengeSignature", "c"}, {"name", "n"}, {"salt", "s"}, {"password", "Pw-1"}};
  Reply proof = run("prove_profile_name", args);
  ASSERT_TRUE(proof.ok) << proof.error;
  EXPECT_EQ(json::write(proof.value), R"({"nativeNonce":"nonce","signature":"signature"})");

  // A lock lands between the generation read and the core call (two tasks on the pool: the
  // first reads the generation and queues the second).
  fake->defer_jobs = true;
  // With defer_jobs set, jobs wait until run_deferred. The first run reads generation 0 and queues
  // the core call, which is held back in turn, so no answer exists yet.
  auto sent = send<FakeCore>(host, "prove_profile_name", args_of(args));
  fake->run_deferred();
  EXPECT_FALSE(sent.catcher.answered());
  // The lock is answered while the proof's second job is still held back. It raises the generation
  // to 1, so the queued call arrives with 0 and is refused.
  EXPECT_TRUE(run("lock_wallet").ok);
  fake->defer_jobs = false;
  fake->run_deferred();
  auto reply = sent.wait();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->error, "PROFILE_AUTHORIZATION_REJECTED");

  set(Mode::Break);
  // The fake breaks before it compares generations, so this text comes from the failed task and
  // not from a mismatch. The next call meets the poisoned core and gets the other text.
  EXPECT_EQ(run("prove_profile_name", args).error, "PROFILE_AUTHORIZATION_REJECTED");
  EXPECT_EQ(run("prove_profile_name", args).error, "security core unavailable");
}

// The generation is read on the pool: while another task holds the core lock (a key
// derivation, say), issuing the proof returns at once instead of waiting on the calling thread.
TEST_F(FakeCoreCommands, ProfileProofNeverWaitsForTheCoreLockWhereItIsIssued) {
  // m guards the three flags, and cv carries both signals: the holder reports that it has the core
  // lock, and the test tells it to let go.
  std::mutex m;
  std::condition_variable cv;
  bool holding = false, released = false, timed_out = false;
  std::thread holder([&] {
    (void)core->with([&](FakeCore&) {
      // Waiting on cv gives up only m. The core lock stays held, because the wait runs inside the
      // function passed to with.
      std::unique_lock lock(m);
      holding = true;
      cv.notify_all();
      // Released by the test; the time limit only ends a test that would otherwise hang.
      timed_out = !cv.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
    });
  });
  {
    std::unique_lock lock(m);
    // Without this wait the proof could be issued before the holder has the core lock, and the
    // test would pass without checking anything.
    cv.wait(lock, [&] { return holding; });
  }
  json::Value args{{"proof", "p"}, {"challengeSignature", "c"}, {"name", "n"}, {"salt", "s"}, {"password", "Pw-1"}};
  // If issuing needed the core lock, this call would block until the holder's 30 seconds ran out,
  // and timed_out would report it.
  auto sent = send<FakeCore>(host, "prove_profile_name", args_of(args));
  EXPECT_TRUE(sent.handled);
  {
    std::lock_guard lock(m);
    released = true;
  }
  cv.notify_all();
  // Joining first makes it sound to read timed_out without m, and ends the thread before the
  // locals it refers to go away.
  holder.join();
  EXPECT_FALSE(timed_out) << "issuing the proof waited for the core lock";
  auto reply = sent.wait();
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->ok) << reply->error;
}

TEST_F(FakeCoreCommands, TaskThatCannotStartAnswersItsFailureText) {
  // The mode is still Succeed, so these texts can only come from the command layer's handling of a
  // job that was not accepted.
  fake->refuse_jobs = true;
  EXPECT_EQ(run("read_contacts_v2", json::Value{{"localWalletId", "l"}, {"serverWalletId", "s"}, {"devicePublicKey", "d"}})
                .error,
            "unavailable");
  EXPECT_EQ(run("prove_auto_lock_never", json::Value{{"proof", "p"}, {"password", "x"}}).error,
            "security verification unavailable");
}

TEST_F(FakeCoreCommands, MissingCoreMethodsAnswerNotAvailable) {
  // FakeCore has no method for the status query, yet the command still gets an answer. Comparing
  // the whole event list also shows that this refused call sent no event.
  EXPECT_EQ(run("security_status").error, "Command security_status is not available in this build");
  EXPECT_TRUE(run("lock_wallet").ok);
  EXPECT_EQ(fake->events(), std::vector<std::string>{"LOCKED"});
}

}  // namespace
}  // namespace velmorant::desktop::testing
