/*
 * Sends commands through the dispatcher to a real security session and checks the answers, the
 * emitted events and the zoom calls. command_specs() restates the expected commands and arguments;
 * the helpers below turn its entries into good or bad JSON, which lets some tests loop over the
 * whole table. The other tests walk through wallet flows by name, where each step builds on the
 * session state left by the one before. The fixture gives each test its own vault and session, and
 * run() waits for the answer before the next command goes out. Once a test calls poison(), its
 * session stays unusable until the test ends.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "command_fixture.hpp"

namespace velmorant::desktop::testing {
namespace {

// Names how an argument is decoded, not just its JSON type: Text, Secret, Optional and Policy all
// travel as strings. Each enumerator needs a case in both valid_value() and wrong_value().
enum class Type { Text, Secret, Optional, U16, Indices, Words, Policy, Intent, Withdrawal, Envelope };
enum class Kind { Sync, Async };

// key is the member name exactly as the page sends it, and it also appears in the error texts the
// tests compare.
struct ArgSpec {
  const char* key;
  Type type;
};

// The order of args matters: it is the order in which the dispatcher is expected to check them, so
// the first bad one is the one named in the answer.
struct CommandSpec {
  const char* name;
  Kind kind;
  std::vector<ArgSpec> args;
};

// The 43 commands with their payload arguments in table order.
const std::vector<CommandSpec>& command_specs() {
  using enum Type;
  // Built once and returned by reference. The position of an entry matters twice: the table test
  // compares names index by index, and PoisonedSession takes entry 3 as create_wallet.
  static const std::vector<CommandSpec> specs = {
      {"set_interface_scale", Kind::Async, {{"percent", U16}}},
      {"check_trusted_update", Kind::Async, {}},
      {"install_trusted_update", Kind::Async, {}},
      {"create_wallet", Kind::Sync, {{"password", Secret}, {"passwordConfirmation", Secret}, {"walletName", Text}}},
      {"cancel_wallet_creation", Kind::Sync, {{"walletId", Text}}},
      {"prepare_wallet_restore", Kind::Sync,
       {{"mnemonic", Secret}, {"passphrase", Secret}, {"password", Secret}, {"passwordConfirmation", Secret},
        {"walletName", Text}}},
      {"commit_wallet_restore", Kind::Sync, {{"attemptId", Text}, {"payloadBase64", Text}, {"signatureBase64", Text}}},
      {"cancel_wallet_restore", Kind::Sync, {{"attemptId", Text}}},
      {"import_watch_only_wallet", Kind::Sync,
       {{"source", Text}, {"sourceFormat", Text}, {"network", Text}, {"walletName", Text}}},
      {"export_portable_backup", Kind::Sync,
       {{"backupPassword", Secret}, {"passwordConfirmation", Secret}, {"vaultPassword", Secret}}},
      {"import_portable_backup", Kind::Sync,
       {{"backup", Text}, {"backupPassword", Secret}, {"localPassword", Secret}, {"walletName", Text},
        {"passwordConfirmation", Secret}}},
      {"export_recovery_package", Kind::Sync, {{"vaultPassword", Secret}}},
      {"import_recovery_package", Kind::Sync,
       {{"package", Text}, {"recoveryKey", Secret}, {"localPassword", Secret}, {"walletName", Text}}},
      {"profile_display_name", Kind::Sync, {}},
      {"cancel_profile_name", Kind::Sync, {}},
      {"prove_profile_name", Kind::Async,
       {{"proof", Text}, {"challengeSignature", Text}, {"name", Text}, {"salt", Text}, {"password", Secret}}},
      {"apply_profile_name", Kind::Sync, {{"name", Text}, {"salt", Text}, {"payload", Text}, {"signature", Text}}},
      {"verify_recovery_words", Kind::Sync, {{"walletId", Text}, {"indices", Indices}, {"words", Words}}},
      {"remove_local_wallet", Kind::Sync, {{"walletId", Text}, {"password", Secret}}},
      {"unlock_wallet", Kind::Sync, {{"walletId", Text}, {"password", Secret}}},
      {"migrate_bip39_passphrase", Kind::Sync, {{"passphrase", Secret}, {"password", Secret}}},
      {"lock_wallet", Kind::Sync, {}},
      {"get_public_wallet_info", Kind::Sync, {}},
      {"get_public_bitcoin_account", Kind::Sync, {{"network", Text}}},
      {"list_local_wallets", Kind::Sync, {}},
      {"switch_wallet", Kind::Sync, {{"walletId", Text}}},
      {"bind_server_wallet", Kind::Sync, {{"localWalletId", Text}, {"serverWalletId", Text}}},
      {"authorize_send", Kind::Sync, {{"binding", Text}, {"password", Secret}}},
      {"sign_authorized_transaction", Kind::Sync,
       {{"intent", Intent}, {"binding", Text}, {"capability", Text}, {"authorization", Text}}},
      {"sign_authorized_bitcoin_withdrawal", Kind::Sync,
       {{"intent", Withdrawal}, {"binding", Text}, {"capability", Text}, {"authorization", Text}}},
      {"sign_authorized_canonical_authorization", Kind::Sync,
       {{"canonicalPayload", Text}, {"binding", Text}, {"capability", Text}, {"authorization", Text}}},
      {"sign_authorized_approved_bitcoin", Kind::Sync,
       {{"envelope", Envelope}, {"psbt", Text}, {"binding", Text}, {"capability", Text}, {"authorization", Text}}},
      {"prove_auto_lock_never", Kind::Async, {{"proof", Text}, {"password", Secret}}},
      {"begin_auto_lock_policy_sync", Kind::Sync, {}},
      {"apply_signed_auto_lock_policy", Kind::Sync, {{"payload", Text}, {"signature", Text}}},
      {"set_auto_lock_policy", Kind::Sync, {{"policy", Policy}}},
      {"activity_heartbeat", Kind::Sync, {}},
      {"security_event_lock", Kind::Sync, {}},
      {"sign_auth_challenge", Kind::Sync, {{"challenge", Text}}},
      {"sign_recovery_device_enrollment", Kind::Sync,
       {{"walletId", Text}, {"devicePublicKey", Text}, {"nonce", Text}, {"expiresAt", Text}}},
      {"security_status", Kind::Sync, {}},
      {"read_contacts_v2", Kind::Async, {{"localWalletId", Text}, {"serverWalletId", Text}, {"devicePublicKey", Text}}},
      {"write_contacts_v2", Kind::Async,
       {{"localWalletId", Text},
        {"serverWalletId", Text},
        {"devicePublicKey", Text},
        {"expected", Optional},
        {"contacts", Secret}}},
  };
  return specs;
}

// Gives a value that gets through argument decoding, which does not mean that the session accepts
// it: "x" is a fine Text but names no wallet. Tests that use it for every command therefore expect
// an answer from behind the argument checks, not success.
json::Value valid_value(Type type) {
  switch (type) {
    case Type::Text:
    case Type::Optional:
      return "x";
    case Type::Secret:
      // The same password fills every Secret, so one search for it in an error text shows whether
      // a secret leaked into the answer.
      return std::string(strong_password);
    case Type::U16:
      return 100;
    case Type::Indices:
      return json::Value::array({1, 2, 3});
    case Type::Words:
      return json::Value::array({"a", "b", "c"});
    case Type::Policy:
      return "30m";
    case Type::Intent:
      return *json::parse(R"({"protocol_version":1,"network":"velmorant-test","sender_wallet_id":"wal_1",
        "recipient":"rcp_2","amount_sats":"150000","fee_bps":25,"service_fee_sats":"375",
        "fee_rate_gbp_minor_per_btc":"5234100","tier_id":"standard","completion_delay_seconds":86400,
        "timing_text":"Arrives within 1 day","internal_fee_enabled":true,"fee_policy_version":"3",
        "payment_intent_id":"pi_9","nonce":"n-0001","issued_at":"2026-12-16T06:00:00Z",
        "expires_at":"2026-12-16T06:10:00Z"})");
    case Type::Withdrawal:
      // The "a" and "b" used as times are no timestamps. PoisonedSession still expects this
      // command to get as far as the session lock, so decoding the intent must let them through.
      return *json::parse(R"({"protocol_version":1,"network":"velmorant-regtest","sender_wallet_id":"wal_1",
        "recipient":"bcrt1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5phstwt","amount_sats":"250000","fee_bps":50,
        "payment_intent_id":"pi_7","nonce":"n-42","issued_at":"a","expires_at":"b","quote_id":"q",
        "tier_id":"t","policy_version":"1","service_fee_sats":"1","network_fee_sats":"1",
        "service_fee_cap_gbp_minor":"1","fee_rate_gbp_minor_per_btc":"1"})");
    case Type::Envelope:
      return *json::parse(R"({"payloadBase64":"e30=","signatureBase64":"AAAA"})");
  }
  // Each enumerator returns above; this line only serves a Type value outside them.
  return nullptr;
}

// A value of the wrong type for each type.
json::Value wrong_value(Type type) {
  switch (type) {
    case Type::Text:
    case Type::Secret:
    case Type::Optional:
    case Type::Policy:
      return 5;
    case Type::U16:
      // The right number in the wrong form: a quoted 100 must not be converted.
      return "100";
    case Type::Indices:
      // The first element is good and the second is bad, so a reader that looks only at the start
      // of the array would be caught. The Words case below works the same way.
      return json::Value::array({1, -2});
    case Type::Words:
      return json::Value::array({"a", 2});
    case Type::Intent:
    case Type::Withdrawal:
      // An object is the right JSON type here; the refusal has to come from its missing members.
      return json::Value::object();
    case Type::Envelope:
      return "not an envelope";
  }
  return nullptr;
}

// Fills in all the arguments, the optional ones included, so that a test can then spoil a single
// one and know what caused the refusal.
json::Value valid_args(const CommandSpec& spec) {
  json::Value args = json::Value::object();
  for (const auto& a : spec.args) args[a.key] = valid_value(a.type);
  return args;
}

// Builds the part common to all argument errors. For walletId of unlock_wallet it gives "invalid
// args `walletId` for command `unlock_wallet`: ", and the reason follows it.
std::string invalid_prefix(const CommandSpec& spec, const char* key) {
  return "invalid args `" + std::string(key) + "` for command `" + spec.name + "`: ";
}

// Adds nothing to the fixture but gives these tests a suite name of their own.
class Dispatcher : public RealCoreFixture {};

TEST_F(Dispatcher, TableHasTheFortyThreeNames) {
  constexpr auto table = command_table<ipc::CoreState>();
  ASSERT_EQ(table.size(), 43u);
  // Both sizes are asserted before the loop, which uses one index for both tables and would
  // otherwise read past the shorter one.
  ASSERT_EQ(command_specs().size(), 43u);
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].name, command_specs()[i].name);
    names.insert(table[i].name);
  }
  // The set drops repeated names, so a full count proves that no name occurs twice.
  EXPECT_EQ(names.size(), 43u);
}

TEST_F(Dispatcher, NamesMatchExactly) {
  using namespace std::string_literals;
  // The s suffix keeps embedded NUL characters. "lock_wallet\0"s has 12 characters, while a plain
  // C string would end after 11 and become the valid name lock_wallet.
  for (std::string name : {"Lock_wallet"s, "lock_wallet "s, " lock_wallet"s, "LOCK_WALLET"s, "lock"s, "lock_wallet\n"s,
                           "unlock_wallet2"s, ""s, "plugin:event|listen"s, "restore_wallet"s, "lock_wallet\0x"s,
                           "lock_wallet\0"s}) {
    // Uses send() and not call(), because call() expects the command to be handled and would wait
    // for an answer that must not come.
    auto sent = send<ipc::CoreState>(host, name, "{}");
    EXPECT_FALSE(sent.handled) << name;
    // A refused name must leave the invocation unanswered with its arguments intact, so that the
    // caller can still deal with it.
    EXPECT_TRUE(sent.untouched) << name;
  }
  EXPECT_TRUE(fake->events().empty());
}

// For every argument of every command: missing, or of the wrong type, the call ends with the
// invalid-arguments text naming it, even when every later argument is missing too, and the
// session is never reached (here it is poisoned, which would answer otherwise).
TEST_F(Dispatcher, EveryArgumentIsCheckedInTableOrder) {
  poison();
  for (const auto& spec : command_specs()) {
    for (std::size_t k = 0; k < spec.args.size(); ++k) {
      const ArgSpec& arg = spec.args[k];
      json::Value args = valid_args(spec);
      // Only this argument is spoiled and the others stay valid, so the error has to name it and
      // no other.
      args[arg.key] = wrong_value(arg.type);
      Reply wrong = run(spec.name, args);
      EXPECT_FALSE(wrong.ok) << spec.name << " " << arg.key;
      // Only the prefix is compared, since the reason after it depends on the type and the value.
      EXPECT_TRUE(wrong.error.starts_with(invalid_prefix(spec, arg.key))) << spec.name << ": " << wrong.error;
      // Never the value itself in the text.
      EXPECT_EQ(wrong.error.find(strong_password), std::string::npos);

      // An optional argument may be left out, so only its wrong type is an error.
      if (arg.type == Type::Optional) continue;
      json::Value missing = json::Value::object();
      // Supplies just the arguments before k. For unlock_wallet, k = 0 sends {} and the answer
      // must name walletId although password is missing too; k = 1 sends walletId alone and the
      // answer must name password.
      for (std::size_t j = 0; j < k; ++j) missing[spec.args[j].key] = valid_value(spec.args[j].type);
      Reply absent = run(spec.name, missing);
      EXPECT_FALSE(absent.ok);
      EXPECT_EQ(absent.error, invalid_prefix(spec, arg.key) + "command " + spec.name + " missing required key " +
                                  arg.key)
          << spec.name;
    }
  }
  EXPECT_TRUE(fake->events().empty());
}

TEST_F(Dispatcher, ArgumentValueForms) {
  // args is raw text because several cases, such as the repeated key or the cut-off object, cannot
  // be expressed as a json::Value. 100.0 and 1e2 both equal 100 but are refused, as only plain
  // integers count, and 65536 is one more than 16 bits hold. A text that is no object at all is
  // reported under the first argument. security_status takes no arguments, so even malformed text
  // does not stop it.
  struct Case {
    const char* name;
    std::string args;
    std::string error_prefix;  // empty: not an argument failure
  } cases[] = {
      {"set_interface_scale", R"({"percent":100.0})", "invalid args `percent`"},
      {"set_interface_scale", R"({"percent":-5})", "invalid args `percent`"},
      {"set_interface_scale", R"({"percent":65536})", "invalid args `percent`"},
      {"set_interface_scale", R"({"percent":1e2})", "invalid args `percent`"},
      {"set_auto_lock_policy", R"({"policy":"45m"})", "invalid args `policy`"},
      {"set_auto_lock_policy", R"({"policy":"15M"})", "invalid args `policy`"},
      {"verify_recovery_words", R"({"walletId":"x","indices":[1.5],"words":[]})", "invalid args `indices`"},
      {"unlock_wallet", R"({"walletId":"a","walletId":"b","password":"p"})", "invalid args `walletId`"},
      {"unlock_wallet", R"({"walletId":"\ud800","password":"p"})", "invalid args `walletId`"},
      {"unlock_wallet", R"(["walletId","password"])", "invalid args `walletId`"},
      {"unlock_wallet", R"({"walletId":"x",)", "invalid args `walletId`"},
      {"security_status", R"(not json)", ""},
      {"security_status", R"({"ignored":[1,{"deep":true}]})", ""},
  };
  for (const auto& c : cases) {
    // call() passes the text on as it stands, whereas run() would write it out afresh from a
    // parsed value.
    auto reply = call<ipc::CoreState>(host, c.name, c.args);
    if (c.error_prefix.empty()) {
      EXPECT_TRUE(reply.ok) << c.name << " " << c.args << ": " << reply.error;
    } else {
      EXPECT_FALSE(reply.ok) << c.args;
      EXPECT_TRUE(reply.error.starts_with(c.error_prefix)) << c.args << ": " << reply.error;
    }
  }
}

TEST_F(Dispatcher, UnregisteredSessionAnswersStateNotManaged) {
  // A null core stands for a host on which no session was registered. The fixture's pool is
  // shared, since it outlives this host.
  auto bare = std::make_shared<FakeHost<ipc::CoreState>>(nullptr, pool);
  std::shared_ptr<const CommandHost<ipc::CoreState>> bare_host = bare;
  auto reply = call<ipc::CoreState>(bare_host, "security_status");
  EXPECT_EQ(reply.error,
            "state not managed for field `state` on command `security_status`. You must call `.manage()` before "
            "using this command");
  // Arguments come first.
  reply = call<ipc::CoreState>(bare_host, "unlock_wallet", "{}");
  EXPECT_TRUE(reply.error.starts_with("invalid args `walletId`"));
}

// With the session's lock poisoned, every synchronous command answers "security core
// unavailable" (the new-password commands still check the password first), the contact
// commands "unavailable", the proof commands "security core unavailable"; nothing is emitted.
TEST_F(Dispatcher, PoisonedSession) {
  poison();
  for (const auto& spec : command_specs()) {
    const std::string name = spec.name;
    // These three do not answer with the session's failure. The interface scale is checked at the
    // end of this test, and the update commands have a test of their own.
    if (name == "set_interface_scale" || name == "check_trusted_update" || name == "install_trusted_update") continue;
    json::Value args = valid_args(spec);
    // These commands compare a new password with its confirmation before they take the lock, so
    // the pair has to be strong and equal, or the answer would be a password error.
    if (args.contains("passwordConfirmation")) {
      // The new password goes by a different name in each: the backup's own password on export,
      // the local one on import, and plain password for creating and restoring. The confirmation
      // is compared with that member and not with the vault or backup password sent beside it.
      const std::string key = name == "export_portable_backup"   ? "backupPassword"
                              : name == "import_portable_backup" ? "localPassword"
                                                                 : "password";
      args[key] = "Strong-Enough-1";
      args["passwordConfirmation"] = "Strong-Enough-1";
    }
    Reply reply = run(name, args);
    ASSERT_FALSE(reply.ok) << name;
    std::string expected = "security core unavailable";
    if (name == "read_contacts_v2" || name == "write_contacts_v2") expected = "unavailable";
    EXPECT_EQ(reply.error, expected) << name;
  }
  EXPECT_TRUE(fake->events().empty());

  // The password policy runs before the lock and answers even now.
  json::Value weak = valid_args(command_specs()[3]);
  // The confirmation keeps its old value and so differs as well. The policy answer therefore also
  // shows that strength is checked before equality.
  weak["password"] = "weak";
  EXPECT_EQ(run("create_wallet", weak).error, "PASSWORD_POLICY_INVALID");
  json::Value mismatch = valid_args(command_specs()[3]);
  // Both passwords are strong, which leaves the comparison as the only check that can fail.
  mismatch["password"] = "Strong-Enough-1";
  mismatch["passwordConfirmation"] = "Strong-Enough-2";
  EXPECT_EQ(run("create_wallet", mismatch).error, "PASSWORD_CONFIRMATION_MISMATCH");

  // The interface scale does not touch the session.
  EXPECT_TRUE(run("set_interface_scale", json::Value{{"percent", 110}}).ok);
}

TEST_F(Dispatcher, LockEventsOnlyAfterSuccessAndWithTheLockReleased) {
  EXPECT_TRUE(run("lock_wallet").ok);  // already locked: still succeeds and still emits
  EXPECT_TRUE(run("security_event_lock").ok);
  // No wallet exists in this vault, so the switch fails, and the event list below shows that a
  // failed switch emits nothing.
  Reply unknown = run("switch_wallet", json::Value{{"walletId", "0123456789abcdef0123456789abcdef"}});
  EXPECT_EQ(unknown.error, "wallet not found");
  EXPECT_EQ(fake->events(), (std::vector<std::string>{"LOCKED", "SECURITY_HOLD"}));
  // The fake host tries the session from a second thread during each emit. A command that emitted
  // while still holding the lock would be recorded here.
  EXPECT_TRUE(fake->lock_free_at_every_emit());
  // The hold set by security_event_lock has to survive the failed switch.
  EXPECT_EQ(run("security_status").value["state"], "SECURITY_HOLD");
  poison();
  EXPECT_EQ(run("lock_wallet").error, "security core unavailable");
  // Still the two earlier events: a lock_wallet that fails must not tell the page that the wallet
  // is locked.
  EXPECT_EQ(fake->events().size(), 2u);
}

TEST_F(Dispatcher, InterfaceScale) {
  for (int percent : {75, 100, 125}) {
    EXPECT_TRUE(run("set_interface_scale", json::Value{{"percent", percent}}).ok) << percent;
  }
  // 70, 130 and 0 lie outside the accepted values. 77 and 124 lie between them and are refused
  // too, so being in range is not enough.
  for (int percent : {70, 77, 124, 130, 0}) {
    EXPECT_EQ(run("set_interface_scale", json::Value{{"percent", percent}}).error, "Invalid interface scale");
  }
  auto zooms = fake->zooms();
  // Three accepted scales, three zoom calls: a refused percentage must not reach the window at
  // all.
  ASSERT_EQ(zooms.size(), 3u);
  // The percentage is divided by 100. 0.75, 1.0 and 1.25 have exact binary forms, so comparing
  // doubles for equality is reliable here.
  EXPECT_EQ(zooms[0], (std::pair<std::string, double>{"main", 0.75}));
  EXPECT_EQ(zooms[1], (std::pair<std::string, double>{"main", 1.0}));
  EXPECT_EQ(zooms[2], (std::pair<std::string, double>{"main", 1.25}));
  // From here the host turns down the zoom itself, so the valid 100 gets a different error from
  // the one for a bad percentage.
  fake->refuse_zoom = true;
  EXPECT_EQ(run("set_interface_scale", json::Value{{"percent", 100}}).error, "Unable to apply interface scale");
}

TEST_F(Dispatcher, UpdateCommandsAnswerTheUpdatersMessage) {
  // The text comes from the fake host's updater_environment() and has to reach the page unchanged.
  EXPECT_EQ(run("check_trusted_update").error, "no updater in tests");
  EXPECT_EQ(run("install_trusted_update").error, "no updater in tests");
}

// Creation through the commands: weak password, mismatch, then a staged wallet, its recovery
// words, a wrong word, the right words, lock, unlock with a wrong and the right password.
TEST_F(Dispatcher, WalletLifecycleThroughTheCommands) {
  json::Value create{{"password", "weak"}, {"passwordConfirmation", "weak"}, {"walletName", "Main"}};
  EXPECT_EQ(run("create_wallet", create).error, "PASSWORD_POLICY_INVALID");
  create["password"] = std::string(strong_password);
  create["passwordConfirmation"] = "Correct-Horse-8";
  EXPECT_EQ(run("create_wallet", create).error, "PASSWORD_CONFIRMATION_MISMATCH");
  create["passwordConfirmation"] = std::string(strong_password);
  Reply staged = run("create_wallet", create);
  ASSERT_TRUE(staged.ok) << staged.error;
  const std::string id = staged.value["wallet"]["wallet_id"];
  // words and indices are references into staged, so staged must stay alive and unchanged while
  // they are used.
  const auto& words = staged.value["recovery_words"];
  const auto& indices = staged.value["verification_indices"];
  ASSERT_EQ(words.size(), 24u);
  ASSERT_EQ(indices.size(), 3u);

  json::Value verify{{"walletId", id}, {"indices", indices}, {"words", json::Value::array()}};
  // The indices count from 1, hence the subtraction: index 1 asks for words[0] and index 24 for
  // words[23].
  for (const auto& i : indices) verify["words"].push_back(words[i.get<std::size_t>() - 1]);
  json::Value wrong = verify;
  wrong["words"][0] = "notaword";
  // One wrong word is enough for a refusal, but the staged wallet must survive it, because the
  // same wallet is verified right afterwards.
  EXPECT_EQ(run("verify_recovery_words", wrong).error, "invalid recovery phrase");
  Reply verified = run("verify_recovery_words", verify);
  ASSERT_TRUE(verified.ok) << verified.error;
  EXPECT_EQ(verified.value["wallet_id"], id);
  EXPECT_EQ(verified.value["backup_verified"], true);

  // Verifying the words also opens the session; no unlock has been sent so far.
  EXPECT_EQ(run("security_status").value["state"], "UNLOCKED");
  EXPECT_EQ(run("get_public_wallet_info").value["wallet_id"], id);
  Reply listed = run("list_local_wallets");
  ASSERT_TRUE(listed.ok);
  ASSERT_EQ(listed.value.size(), 1u);
  EXPECT_TRUE(run("activity_heartbeat").ok);
  EXPECT_TRUE(run("set_auto_lock_policy", json::Value{{"policy", "30m"}}).ok);
  // "never" gets through argument decoding, unlike "45m" in ArgumentValueForms, and is turned down
  // only by the session. The 30m set just before has to remain in force.
  EXPECT_EQ(run("set_auto_lock_policy", json::Value{{"policy", "never"}}).error, "invalid signing request");
  EXPECT_EQ(run("security_status").value["auto_lock_policy"], "30m");

  EXPECT_TRUE(run("lock_wallet").ok);
  EXPECT_EQ(run("get_public_wallet_info").error, "wallet is locked");
  EXPECT_EQ(run("unlock_wallet", json::Value{{"walletId", id}, {"password", "Wrong-Horse-9"}}).error,
            "vault authentication failed");
  // The failed unlock started a lockout of one second.
  clock.advance(std::chrono::seconds(2));
  Reply unlocked = run("unlock_wallet", json::Value{{"walletId", id}, {"password", std::string(strong_password)}});
  ASSERT_TRUE(unlocked.ok) << unlocked.error;
  EXPECT_EQ(unlocked.value["wallet_id"], id);
  EXPECT_TRUE(run("switch_wallet", json::Value{{"walletId", id}}).ok);
  // One event comes from lock_wallet and one from the switch that succeeded. The failed unlock
  // adds none.
  EXPECT_EQ(fake->events(), (std::vector<std::string>{"LOCKED", "LOCKED"}));
  EXPECT_TRUE(fake->lock_free_at_every_emit());
  EXPECT_TRUE(run("cancel_wallet_creation", json::Value{{"walletId", id}}).value.is_null());
  EXPECT_TRUE(run("cancel_wallet_restore", json::Value{{"attemptId", "nothing"}}).value.is_null());
  EXPECT_TRUE(run("cancel_profile_name").value.is_null());
}

TEST_F(Dispatcher, RestoreAndWatchOnlyThroughTheCommands) {
  // A well-known public BIP-39 test phrase with a valid checksum, so the first refusal can only be
  // due to the weak password.
  json::Value restore{{"mnemonic", "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
                                   "abandon about"},
                      {"passphrase", ""},
                      {"password", "weak"},
                      {"passwordConfirmation", "weak"},
                      {"walletName", "Restored"}};
  EXPECT_EQ(run("prepare_wallet_restore", restore).error, "PASSWORD_POLICY_INVALID");
  restore["password"] = restore["passwordConfirmation"] = std::string(strong_password);
  Reply prepared = run("prepare_wallet_restore", restore);
  ASSERT_TRUE(prepared.ok) << prepared.error;
  EXPECT_TRUE(prepared.value.contains("attemptId"));
  // The attempt id is the real one, but four Base64 characters carry at most 3 bytes, far short of
  // a 64-byte Ed25519 signature, so the commit has to be refused.
  EXPECT_EQ(run("commit_wallet_restore", json::Value{{"attemptId", prepared.value["attemptId"]},
                                                     {"payloadBase64", "e30="},
                                                     {"signatureBase64", "AAAA"}})
                .error,
            "invalid signing request");

  // Every argument is a string as required, so the refusal comes from the import itself and not
  // from reading the arguments.
  Reply imported = run("import_watch_only_wallet", json::Value{{"source", "not an address"},
                                                               {"sourceFormat", "address"},
                                                               {"network", "signet"},
                                                               {"walletName", "Watch"}});
  EXPECT_FALSE(imported.ok);
  EXPECT_TRUE(imported.error.starts_with("watch-only import is invalid: ")) << imported.error;
}

// Every command reaches the session in this build (a core method that changed its form would
// otherwise leave its command answering "not available").
TEST_F(Dispatcher, EveryCommandReachesTheSession) {
  for (const auto& spec : command_specs()) {
    Reply reply = run(spec.name, valid_args(spec));
    // Success and any other failure are both fine, since many of the filler values name nothing
    // real. Only the one ending that says the command is not connected fails the test.
    EXPECT_FALSE(!reply.ok && reply.error.ends_with("is not available in this build")) << spec.name;
  }
}

// The send commands over the real session: the capability, and a refused on-chain signing
// answered with a send code whose reason is reset afterwards.
TEST_F(Dispatcher, SendCommandsOverTheRealSession) {
  // The vault is still empty, and with no wallet open the command answers as it does for a locked
  // one.
  EXPECT_EQ(run("authorize_send", json::Value{{"binding", "{}"}, {"password", std::string(strong_password)}}).error,
            "wallet is locked");
  json::Value create{{"password", std::string(strong_password)},
                     {"passwordConfirmation", std::string(strong_password)},
                     {"walletName", "Main"}};
  Reply staged = run("create_wallet", create);
  ASSERT_TRUE(staged.ok) << staged.error;
  json::Value verify{{"walletId", staged.value["wallet"]["wallet_id"]},
                     {"indices", staged.value["verification_indices"]},
                     {"words", json::Value::array()}};
  for (const auto& i : staged.value["verification_indices"]) {
    verify["words"].push_back(staged.value["recovery_words"][i.get<std::size_t>() - 1]);
  }
  ASSERT_TRUE(run("verify_recovery_words", verify).ok);

  // The password is right and the wallet is open, so the blank binding alone causes this refusal.
  EXPECT_EQ(run("authorize_send", json::Value{{"binding", "  "}, {"password", std::string(strong_password)}}).error,
            "invalid signing request");
  Reply capability =
      run("authorize_send", json::Value{{"binding", R"({"kind":"noncustodial"})"}, {"password", std::string(strong_password)}});
  ASSERT_TRUE(capability.ok) << capability.error;
  ASSERT_TRUE(capability.value.is_string());
  EXPECT_EQ(capability.value.get<std::string>().size(), 44u);

  // The binding repeats the authorized text exactly and the capability is the one just issued.
  // That leaves the envelope and the authorization as the parts made up for the refusal.
  json::Value sign{{"envelope", {{"payloadBase64", "e30="}, {"signatureBase64", "AAAA"}}},
                   {"psbt", "cHNidP8="},
                   {"binding", R"({"kind":"noncustodial"})"},
                   {"capability", capability.value},
                   {"authorization", "not-a-token"}};
  Reply refused = run("sign_authorized_approved_bitcoin", sign);
  ASSERT_FALSE(refused.ok);
  EXPECT_TRUE(refused.error.starts_with("SEND_")) << refused.error;
  // Reads the reason through the session's lock. It must already be back at 255 once the answer is
  // out, so that it cannot be taken for the reason of a later refusal.
  EXPECT_EQ(*core->with([](ipc::CoreState& c) { return c.last_send_rejection; }), 255);

  // The other signing commands answer the core's own failure text.
  json::Value transfer{{"intent", valid_value(Type::Intent)},
                       {"binding", "{}"},
                       {"capability", "x"},
                       {"authorization", "y"}};
  Reply refused_transfer = run("sign_authorized_transaction", transfer);
  ASSERT_FALSE(refused_transfer.ok);
  EXPECT_FALSE(refused_transfer.error.starts_with("SEND_")) << refused_transfer.error;

  // A device signature is answered as its record.
  Reply challenge = run("sign_auth_challenge", json::Value{{"challenge", "hello"}});
  ASSERT_TRUE(challenge.ok) << challenge.error;
  EXPECT_TRUE(challenge.value.contains("signature"));
  // Exactly one member: nothing but the signature goes back to the page.
  EXPECT_EQ(challenge.value.size(), 1u);
}

// The two imports through the commands: the new-password policy first (the package's password
// is its own confirmation), then the wallet back from its backup and from its package.
TEST_F(Dispatcher, ImportsThroughTheCommands) {
  const std::string password(strong_password);
  json::Value create{{"password", password}, {"passwordConfirmation", password}, {"walletName", "Main"}};
  Reply staged = run("create_wallet", create);
  ASSERT_TRUE(staged.ok) << staged.error;
  const std::string id = staged.value["wallet"]["wallet_id"];
  json::Value verify{{"walletId", id}, {"indices", staged.value["verification_indices"]}, {"words", json::Value::array()}};
  for (const auto& i : staged.value["verification_indices"]) {
    verify["words"].push_back(staged.value["recovery_words"][i.get<std::size_t>() - 1]);
  }
  ASSERT_TRUE(run("verify_recovery_words", verify).ok);
  // The backup needs the vault password: without it the arguments are refused, and a wrong
  // one counts toward the unlock lockout like a wrong unlock.
  json::Value export_args{{"backupPassword", "Backup-Password-5"}, {"passwordConfirmation", "Backup-Password-5"}};
  // Both earlier arguments are present, so the check gets as far as the third one and names it.
  EXPECT_TRUE(run("export_portable_backup", export_args).error.starts_with("invalid args `vaultPassword`"));
  export_args["vaultPassword"] = "Not-The-Password-7";
  EXPECT_EQ(run("export_portable_backup", export_args).error, "vault authentication failed");
  // Exactly one failure is counted: the call refused for its missing argument never got as far as
  // trying a password.
  EXPECT_EQ(*core->with([](ipc::CoreState& c) { return c.lock_policy().failed_unlocks; }), 1);
  EXPECT_EQ(run("export_portable_backup", export_args).error, "security hold is active");  // the lockout
  clock.advance(std::chrono::seconds(2));  // the first lockout lasts 1 s
  export_args["vaultPassword"] = password;
  // The clock is moved by hand past the lockout, so the right password is tried at once and no
  // real time is spent.
  Reply backup = run("export_portable_backup", export_args);
  ASSERT_TRUE(backup.ok) << backup.error;
  Reply package = run("export_recovery_package", json::Value{{"vaultPassword", password}});
  ASSERT_TRUE(package.ok) << package.error;
  // The wallet has to go before the imports, which refuse one that already exists locally.
  ASSERT_TRUE(run("remove_local_wallet", json::Value{{"walletId", id}, {"password", password}}).ok);

  const std::string local = "Local-Password-6";
  // Both new passwords start out weak but equal, so the policy is the first thing to fail. The
  // lines below then mend one fault at a time, which brings out the next check in turn.
  json::Value import{{"backup", backup.value},
                     {"backupPassword", "Backup-Password-5"},
                     {"localPassword", "weak password"},
                     {"walletName", "Imported Backup"},
                     {"passwordConfirmation", "weak password"}};
  EXPECT_EQ(run("import_portable_backup", import).error, "PASSWORD_POLICY_INVALID");
  import["localPassword"] = local;
  EXPECT_EQ(run("import_portable_backup", import).error, "PASSWORD_CONFIRMATION_MISMATCH");
  import["passwordConfirmation"] = local;
  import["backup"] = "{\"version\":1}";
  // The passwords are in order now, so the backup text is finally read. It is valid JSON but lacks
  // the members of a real backup.
  EXPECT_TRUE(run("import_portable_backup", import).error.starts_with("serialization error: "));
  EXPECT_TRUE(run("list_local_wallets").value.empty());  // nothing stored by any refusal
  import["backup"] = backup.value;
  Reply imported = run("import_portable_backup", import);
  ASSERT_TRUE(imported.ok) << imported.error;
  // The wallet keeps its id through the backup, while its name comes from the import's argument
  // and not from the old "Main".
  EXPECT_EQ(imported.value["wallet_id"], id);
  EXPECT_EQ(imported.value["wallet_name"], "Imported Backup");
  EXPECT_EQ(run("security_status").value["state"], "UNLOCKED");
  EXPECT_EQ(run("import_portable_backup", import).error, "portable backup already exists locally");
  // Removal takes the local password chosen at import, no longer the original one. It also empties
  // the vault again for the package import.
  ASSERT_TRUE(run("remove_local_wallet", json::Value{{"walletId", id}, {"password", local}}).ok);

  // Package and key come from the export made before the wallet was first removed. There is no
  // confirmation to send with this command.
  json::Value recover{{"package", package.value["package"]},
                      {"recoveryKey", package.value["recoveryKey"]},
                      {"localPassword", "short"},
                      {"walletName", "Recovered Wallet"}};
  EXPECT_EQ(run("import_recovery_package", recover).error, "PASSWORD_POLICY_INVALID");
  EXPECT_TRUE(run("list_local_wallets").value.empty());
  recover["localPassword"] = local;
  Reply recovered = run("import_recovery_package", recover);
  ASSERT_TRUE(recovered.ok) << recovered.error;
  EXPECT_EQ(recovered.value["wallet_id"], id);
  EXPECT_EQ(run("get_public_wallet_info").value["wallet_name"], "Recovered Wallet");
  // Creating, exporting, removing and importing wallets are not lock events, and neither was the
  // lockout above.
  EXPECT_TRUE(fake->events().empty());
}

}  // namespace
}  // namespace velmorant::desktop::testing
