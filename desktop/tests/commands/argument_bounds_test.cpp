// Every argument of every command has a bound on its size, checked before the value is
// decoded or parsed: a value just at its bound is taken (the command goes on to its own
// checks), one byte more is refused with the usual invalid-arguments text, and the two arrays
// of the recovery-word check take three items and no more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_fixture.hpp"

namespace velmorant::desktop::testing {
namespace {

// A session with no methods: a command whose arguments were all taken answers "not available".
struct NoMethods {
  std::uint64_t generation = 0;
  std::uint8_t last_send_rejection = 255;
};

enum class Kind { Text, U16, Policy, Intent, WithdrawalIntent, Envelope, Indices, Words };

struct Argument {
  const char* key;
  Kind kind;
  std::size_t bound;
};

struct Command {
  const char* name;
  std::vector<Argument> arguments;
};

const char* const kIntentJson =
    R"({"protocol_version":1,"network":"velmorant-test","sender_wallet_id":"wal_1","recipient":"rcp_2",)"
    R"("amount_sats":"150000","fee_bps":25,"service_fee_sats":"375","fee_rate_gbp_minor_per_btc":"5234100",)"
    R"("tier_id":"standard","completion_delay_seconds":86400,"timing_text":"Arrives within 1 day",)"
    R"("internal_fee_enabled":true,"fee_policy_version":"3","payment_intent_id":"pi_9","nonce":"n-0001",)"
    R"("issued_at":"2026-12-16T06:00:00Z","expires_at":"2026-12-16T06:10:00Z"})";
const char* const kWithdrawalJson =
    R"({"protocol_version":1,"network":"signet","sender_wallet_id":"wal_1","recipient":"tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx",)"
    R"("amount_sats":"250000","fee_bps":50,"payment_intent_id":"pi_7","nonce":"n-42",)"
    R"("issued_at":"2026-12-16T06:00:00Z","expires_at":"2026-12-16T06:10:00Z","quote_id":"q_3",)"
    R"("tier_id":"pooled-standard","policy_version":"11","service_fee_sats":"1250","network_fee_sats":"310",)"
    R"("service_fee_cap_gbp_minor":"500","fee_rate_gbp_minor_per_btc":"5234100"})";
const char* const kEnvelopeJson = R"({"payloadBase64":"e30=","signatureBase64":"AAAA"})";

// A small valid value of the kind.
std::string small(Kind kind) {
  switch (kind) {
    case Kind::Text: return R"("a")";
    case Kind::U16: return "100";
    case Kind::Policy: return R"("15m")";
    case Kind::Intent: return kIntentJson;
    case Kind::WithdrawalIntent: return kWithdrawalJson;
    case Kind::Envelope: return kEnvelopeJson;
    case Kind::Indices: return "[1,2,3]";
    case Kind::Words: return R"(["a","b","c"])";
  }
  return {};
}

// A value of the kind whose JSON text is exactly bytes long (valid where the kind allows it).
std::string of_length(Kind kind, std::size_t bytes) {
  // Appended, not joined with +: GCC 12 at -O3 stops on a false stringop-overflow in operator+.
  if (kind == Kind::Text || kind == Kind::Policy) return std::string("\"").append(bytes - 2, 'a').append("\"");
  if (kind == Kind::U16) return std::string("1").append(bytes - 1, '0');
  std::string value = small(kind);
  // White space inside the value belongs to its text.
  value.insert(1, std::string(bytes - value.size(), ' '));
  return value;
}

std::string args_with(const Command& command, const Argument& changed, const std::string& value) {
  std::string text = "{";
  for (const auto& a : command.arguments) {
    if (text.size() > 1) text += ',';
    text.append("\"").append(a.key).append("\":").append(a.key == changed.key ? value : small(a.kind));
  }
  return text + "}";
}

// Every command that takes arguments, each argument with its bound written out here as a
// number of bytes, not read from the code's own constants: a bound changed in the code, on
// purpose or by mistake, fails this table until the table is changed with it.
constexpr std::size_t KiB = 1024;

std::vector<Command> commands() {
  const Kind T = Kind::Text;
  return {
      {"set_interface_scale", {{"percent", Kind::U16, 64}}},
      {"create_wallet", {{"password", T, 4 * KiB}, {"passwordConfirmation", T, 4 * KiB}, {"walletName", T, 1 * KiB}}},
      {"cancel_wallet_creation", {{"walletId", T, 1 * KiB}}},
      {"prepare_wallet_restore",
       {{"mnemonic", T, 8 * KiB},
        {"passphrase", T, 8 * KiB},
        {"password", T, 4 * KiB},
        {"passwordConfirmation", T, 4 * KiB},
        {"walletName", T, 1 * KiB}}},
      {"commit_wallet_restore", {{"attemptId", T, 1 * KiB}, {"payloadBase64", T, 16 * KiB}, {"signatureBase64", T, 16 * KiB}}},
      {"cancel_wallet_restore", {{"attemptId", T, 1 * KiB}}},
      {"import_watch_only_wallet",
       {{"source", T, 16 * KiB}, {"sourceFormat", T, 1 * KiB}, {"network", T, 1 * KiB}, {"walletName", T, 1 * KiB}}},
      {"export_portable_backup",
       {{"backupPassword", T, 4 * KiB}, {"passwordConfirmation", T, 4 * KiB}, {"vaultPassword", T, 4 * KiB}}},
      {"import_portable_backup",
       {{"backup", T, 256 * KiB},
        {"backupPassword", T, 4 * KiB},
        {"localPassword", T, 4 * KiB},
        {"walletName", T, 1 * KiB},
        {"passwordConfirmation", T, 4 * KiB}}},
      {"export_recovery_package", {{"vaultPassword", T, 4 * KiB}}},
      {"import_recovery_package",
       {{"package", T, 256 * KiB}, {"recoveryKey", T, 4 * KiB}, {"localPassword", T, 4 * KiB}, {"walletName", T, 1 * KiB}}},
      {"prove_profile_name",
       {{"proof", T, 16 * KiB}, {"challengeSignature", T, 16 * KiB}, {"name", T, 1 * KiB}, {"salt", T, 1 * KiB}, {"password", T, 4 * KiB}}},
      {"apply_profile_name", {{"name", T, 1 * KiB}, {"salt", T, 1 * KiB}, {"payload", T, 16 * KiB}, {"signature", T, 16 * KiB}}},
      {"verify_recovery_words", {{"walletId", T, 1 * KiB}, {"indices", Kind::Indices, 256}, {"words", Kind::Words, 1 * KiB}}},
      {"remove_local_wallet", {{"walletId", T, 1 * KiB}, {"password", T, 4 * KiB}}},
      {"unlock_wallet", {{"walletId", T, 1 * KiB}, {"password", T, 4 * KiB}}},
      {"migrate_bip39_passphrase", {{"passphrase", T, 8 * KiB}, {"password", T, 4 * KiB}}},
      {"get_public_bitcoin_account", {{"network", T, 1 * KiB}}},
      {"switch_wallet", {{"walletId", T, 1 * KiB}}},
      {"bind_server_wallet", {{"localWalletId", T, 1 * KiB}, {"serverWalletId", T, 1 * KiB}}},
      {"authorize_send", {{"binding", T, 96 * KiB}, {"password", T, 4 * KiB}}},
      {"sign_authorized_transaction",
       {{"intent", Kind::Intent, 16 * KiB},
        {"binding", T, 96 * KiB},
        {"capability", T, 16 * KiB},
        {"authorization", T, 32 * KiB}}},
      {"sign_authorized_bitcoin_withdrawal",
       {{"intent", Kind::WithdrawalIntent, 16 * KiB},
        {"binding", T, 96 * KiB},
        {"capability", T, 16 * KiB},
        {"authorization", T, 32 * KiB}}},
      {"sign_authorized_canonical_authorization",
       {{"canonicalPayload", T, 32 * KiB},
        {"binding", T, 96 * KiB},
        {"capability", T, 16 * KiB},
        {"authorization", T, 32 * KiB}}},
      {"sign_authorized_approved_bitcoin",
       {{"envelope", Kind::Envelope, 512 * KiB},
        {"psbt", T, 512 * KiB},
        {"binding", T, 96 * KiB},
        {"capability", T, 16 * KiB},
        {"authorization", T, 32 * KiB}}},
      {"prove_auto_lock_never", {{"proof", T, 16 * KiB}, {"password", T, 4 * KiB}}},
      {"apply_signed_auto_lock_policy", {{"payload", T, 16 * KiB}, {"signature", T, 16 * KiB}}},
      {"set_auto_lock_policy", {{"policy", Kind::Policy, 64}}},
      {"sign_auth_challenge", {{"challenge", T, 16 * KiB}}},
      {"sign_recovery_device_enrollment",
       {{"walletId", T, 1 * KiB}, {"devicePublicKey", T, 1 * KiB}, {"nonce", T, 1 * KiB}, {"expiresAt", T, 1 * KiB}}},
      {"read_contacts_v2", {{"localWalletId", T, 1 * KiB}, {"serverWalletId", T, 1 * KiB}, {"devicePublicKey", T, 1 * KiB}}},
      {"write_contacts_v2",
       {{"localWalletId", T, 1 * KiB},
        {"serverWalletId", T, 1 * KiB},
        {"devicePublicKey", T, 1 * KiB},
        {"expected", T, 1 * KiB},
        {"contacts", T, 1024 * KiB}}},
  };
}

class ArgumentBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    core = std::make_shared<ipc::Guarded<NoMethods>>();
    host = std::make_shared<FakeHost<NoMethods>>(core, pool);
  }
  Reply run(const std::string& name, std::string args) { return call<NoMethods>(host, name, std::move(args)); }

  BlockingPool pool{2};
  std::shared_ptr<ipc::Guarded<NoMethods>> core;
  std::shared_ptr<const CommandHost<NoMethods>> host;
};

TEST_F(ArgumentBounds, AtTheBoundTakenOneByteOverRefused) {
  for (const auto& command : commands()) {
    for (const auto& argument : command.arguments) {
      SCOPED_TRACE(std::string(command.name) + " " + argument.key);
      const Reply at = run(command.name, args_with(command, argument, of_length(argument.kind, argument.bound)));
      // Taken: the command went on (its own checks, or the session, answer); a number or a
      // policy name of that length is refused for its value, never for its length.
      EXPECT_EQ(at.error.find("invalid length"), std::string::npos) << at.error;
      if (argument.kind != Kind::U16 && argument.kind != Kind::Policy) {
        EXPECT_FALSE(at.error.starts_with("invalid args")) << at.error;
      }
      const Reply over = run(command.name, args_with(command, argument, of_length(argument.kind, argument.bound + 1)));
      EXPECT_EQ(over.error, invalid_args_text(command.name, argument.key,
                                              "invalid length: " + std::to_string(argument.bound + 1) +
                                                  " bytes of JSON, expected at most " + std::to_string(argument.bound)));
    }
  }
}

TEST_F(ArgumentBounds, RecoveryWordCheckTakesThreeItems) {
  const Command command = commands()[13];
  ASSERT_STREQ(command.name, "verify_recovery_words");
  const auto with = [&](std::size_t which, const std::string& value) {
    return args_with(command, command.arguments[which], value);
  };
  const std::string refused = "invalid length: more than 3 items, expected at most 3";
  EXPECT_FALSE(run(command.name, with(1, "[1,2,3]")).error.starts_with("invalid args"));
  EXPECT_EQ(run(command.name, with(1, "[1,2,3,4]")).error, invalid_args_text(command.name, "indices", refused));
  EXPECT_FALSE(run(command.name, with(2, R"(["a","b","c"])")).error.starts_with("invalid args"));
  EXPECT_EQ(run(command.name, with(2, R"(["a","b","c","d"])")).error, invalid_args_text(command.name, "words", refused));
}

// A value far over its bound is refused from its length: the refusal names the length and the
// bound and nothing of the value, whatever the value holds.
TEST_F(ArgumentBounds, AHugeValueIsRefusedFromItsLength) {
  const std::size_t items = std::size_t{1} << 20;
  std::string zeros = "[", nested = "[";
  for (std::size_t i = 0; i < items; ++i) {
    zeros += "0,";
    nested += "[0],";
  }
  zeros += "0]";
  nested += "0]";
  for (const std::string& intent : {zeros, nested}) {
    const Reply reply = run("sign_authorized_transaction",
                            R"({"intent":)" + intent + R"(,"binding":"b","capability":"c","authorization":"a"})");
    EXPECT_EQ(reply.error, invalid_args_text("sign_authorized_transaction", "intent",
                                             "invalid length: " + std::to_string(intent.size()) +
                                                 " bytes of JSON, expected at most " + std::to_string(16 * KiB)));
  }
}

}  // namespace
}  // namespace velmorant::desktop::testing
