// The send gate: what consume_send_capability refuses, with which reason, in which order, and
// what it does to the held capability.
#include <functional>
#include <limits>

#include "ipc/send_rejection.hpp"
#include "send_fixture.hpp"

namespace velmorant::testing {
namespace {

using ipc::SendAuthorizationToken;
using ipc::SendRejection;
// Both extremes feed the time rows below, where a plain signed subtraction or addition on the
// token's times would overflow, which is undefined in C++.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Adds nothing to the fixture; it gives these tests their own suite name.
class SendGate : public SendFixture {};

// What one gate call is given; each row changes it.
struct Attempt {
  std::string capability;
  std::string binding;
  std::string authorization;
  // The kind the caller asks for. No row changes it: the kind rows alter the token's own kind,
  // which is compared with this one.
  std::string kind = "private";
};

// One fault and the refusal expected for it. A change made before signing is covered by a good
// signature, so it tests the check on that field; a change made after signing tests the encoding,
// the signature or the binding, unless the row signs again itself.
struct Row {
  const char* fault;
  // Changes the token before it is signed (and encoded).
  std::function<void(SendAuthorizationToken&)> before_signing = nullptr;
  // Changes the encoded attempt (after signing).
  std::function<void(Attempt&, const SendAuthorizationToken&)> after_signing = nullptr;
  // Expected value of last_send_rejection. It has no default, so a new row has to name its reason.
  std::uint8_t reason;
  // The text the caller sees. Most faults share this one message, so the recorded reason is what
  // tells them apart; three of the reason 8 rows override it.
  std::string message = "invalid signing request";
};

// Runs all rows against one capability issued once at the top. That works because a refusal at
// these stages must leave the capability held, which is checked after each row and proved again by
// a successful call at the end.
TEST_F(SendGate, EveryRefusalBeforeTheCapabilityKeepsItAndRecordsItsReason) {
  const std::string binding = text(binding_json());
  const std::string capability = authorize(binding);
  // Read once, so that the rows can place a token exactly at, before or after this instant.
  const std::int64_t now = now_ms();
  const std::string other_wallet = "0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5c";
  // For rows that change the binding after the loop has signed: the token must carry a good
  // signature again, or the gate would stop at reason 2 or 3 before the check under test.
  const auto resign = [this](SendAuthorizationToken& t) { sign(t, send_key); };
  // Encodes without signing, so a row can hand over a token whose signature no longer fits its
  // fields.
  const auto set_token = [](Attempt& a, const json::Value& token) { a.authorization = encode(token); };

  const Row rows[] = {
      // Token text and record.
      {"empty token", nullptr, [](Attempt& a, auto&) { a.authorization = ""; }, 0},
      {"blank token", nullptr, [](Attempt& a, auto&) { a.authorization = " \t\n"; }, 0},
      {"padded standard base64", nullptr,
       [](Attempt& a, const SendAuthorizationToken& t) {
         // The JSON and its signature are still good here; just the text encoding differs from the
         // base64url form that encode produces, and that alone is refused.
         a.authorization = codec::base64_encode(as_bytes(json::write(token_json(t))));
       },
       0},
      {"trailing padding", nullptr, [](Attempt& a, auto&) { a.authorization += "="; }, 0},
      {"not JSON", nullptr, [](Attempt& a, auto&) { a.authorization = codec::base64url_encode(as_bytes("{")); }, 0},
      {"repeated walletId", nullptr,
       [&](Attempt& a, const SendAuthorizationToken& t) {
         // A second walletId is appended to an otherwise good token. Refusing repeats leaves no
         // question about which of the two values was checked.
         json::Value v = token_json(t);
         json::append_member(v, "walletId", std::string(kSendServerWalletId));
         set_token(a, v);
       },
       0},
      {"deviceId empty", [](auto& t) { t.device_id = ""; }, nullptr, 0},
      {"deviceId blank", [](auto& t) { t.device_id = " \u00a0"; }, nullptr, 0},
      {"authorizationId empty", [](auto& t) { t.authorization_id = ""; }, nullptr, 0},
      // Binding.
      {"empty binding", nullptr, [](Attempt& a, auto&) { a.binding = "  "; }, 8},
      {"binding not JSON", nullptr, [](Attempt& a, auto&) { a.binding += "x"; }, 8,
       "invalid bitcoin PSBT: authorization binding hash failed: invalid signing request"},
      // Binding hash and signature.
      {"other binding hash", [](auto& t) { t.binding_hash[0] = t.binding_hash[0] == 'a' ? 'b' : 'a'; }, nullptr, 3},
      {"upper-case binding hash",
       [](auto& t) {
         // The hash is compared with case, so the same digest in capitals is a mismatch. The cast
         // to unsigned char is needed because toupper is undefined for negative char values.
         for (char& c : t.binding_hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       },
       nullptr, 3},
      {"empty signature", nullptr,
       [&](Attempt& a, const SendAuthorizationToken& t) {
         // The token arrives const, so the row edits a copy. An absent signature shares reason 3
         // with a wrong hash, while a signature that is present but bad gives reason 2.
         SendAuthorizationToken u = t;
         u.signature = "";
         set_token(a, token_json(u));
       },
       3},
      {"signature over the text and a line feed", nullptr,
       [&](Attempt& a, const SendAuthorizationToken& t) {
         SendAuthorizationToken u = t;
         // The third argument is added to the signed text, so the signature is genuine but covers
         // one byte more than the gate checks.
         sign(u, send_key, "\n");
         set_token(a, token_json(u));
       },
       2},
      {"signed with the restore key", nullptr,
       [&](Attempt& a, const SendAuthorizationToken& t) {
         // This row and the next use real keys of the same service with another role. A signature
         // by either must not authorize a send.
         SendAuthorizationToken u = t;
         sign(u, restore_key);
         set_token(a, token_json(u));
       },
       2},
      {"signed with the profile key", nullptr,
       [&](Attempt& a, const SendAuthorizationToken& t) {
         SendAuthorizationToken u = t;
         sign(u, profile_key);
         set_token(a, token_json(u));
       },
       2},
      {"signature without padding", nullptr,
       [&](Attempt& a, const SendAuthorizationToken& t) {
         SendAuthorizationToken u = t;
         // A 64-byte signature is 88 base64 characters ending in two padding signs, since 64 = 21
         // * 3 + 1. Dropping two characters removes just the padding, and the signature is still
         // refused.
         u.signature.resize(u.signature.size() - 2);
         set_token(a, token_json(u));
       },
       2},
      {"signature in URL-safe base64", nullptr,
       [&](Attempt& a, const SendAuthorizationToken& t) {
         SendAuthorizationToken u = t;
         // Same 64 bytes, other alphabet and no padding. The token as a whole is base64url, but
         // the signature inside it must be standard base64.
         u.signature = codec::base64url_encode(*codec::base64_decode(u.signature));
         set_token(a, token_json(u));
       },
       2},
      {"signature of 63 bytes", nullptr,
       [&](Attempt& a, const SendAuthorizationToken& t) {
         SendAuthorizationToken u = t;
         // 63 bytes encode to 84 characters with no padding, so the text is well formed and the
         // length alone is wrong. The view points into a temporary that lives until the end of
         // this full expression, so it must not be stored in a variable first.
         u.signature = codec::base64_encode(ByteView(codec::base64_decode(u.signature)->data(), 63));
         set_token(a, token_json(u));
       },
       2},
      {"requiresTotp changed after signing", nullptr,
       [&](Attempt& a, const SendAuthorizationToken& t) {
         SendAuthorizationToken u = t;
         // Shows that this flag is part of the signed text: flipping it breaks the signature.
         u.requires_totp = !u.requires_totp;
         set_token(a, token_json(u));
       },
       2},
      // Binding expiry.
      {"binding without expiry", nullptr,
       [&](Attempt& a, const SendAuthorizationToken&) {
         // The token is built and signed anew for the shortened binding, so hash and signature fit
         // and the gate gets as far as the missing expiry.
         json::Value b = binding_json();
         b.erase("expiresAt");
         a.binding = text(b);
         SendAuthorizationToken u = token_for(a.binding);
         resign(u);
         set_token(a, token_json(u));
       },
       8, "invalid bitcoin PSBT: authorization binding expiry is invalid"},
      {"binding expiring 1 ms before the token", nullptr,
       [&](Attempt& a, const SendAuthorizationToken&) {
         // The token runs out at 1700000600000 ms, so this binding ends 1 ms too early. Ending at
         // the same instant is allowed, as TimeEdgesThatPass shows.
         json::Value b = binding_json();
         b["expiresAt"] = "2023-11-14T22:23:19.999Z";  // 1700000599999 ms
         a.binding = text(b);
         SendAuthorizationToken u = token_for(a.binding);
         resign(u);
         set_token(a, token_json(u));
       },
       8, "invalid bitcoin PSBT: authorization binding expires before its token"},
      // Session and kind.
      {"other server wallet", [&](auto& t) { t.wallet_id = other_wallet; }, nullptr, 4},
      {"empty server wallet while one is bound", [](auto& t) { t.wallet_id = ""; }, nullptr, 4},
      {"other kind", [](auto& t) { t.kind = "pooled"; }, nullptr, 5},
      {"kind in another case", [](auto& t) { t.kind = "Private"; }, nullptr, 5},
      // Times.
      {"lifetime 600001 ms", [&](auto& t) { t.expires_at_unix_ms = t.issued_at_unix_ms + 600001; }, nullptr, 6},
      {"lifetime 599999 ms", [&](auto& t) { t.expires_at_unix_ms = t.issued_at_unix_ms + 599999; }, nullptr, 6},
      {"issued 2001 ms ahead",
       [&](auto& t) {
         // The lifetime stays exactly 600000 ms (602001 - 2001), so the issue time is the one
         // fault. 2000 ms ahead is still accepted in TimeEdgesThatPass.
         t.issued_at_unix_ms = now + 2001;
         t.expires_at_unix_ms = now + 602001;
       },
       nullptr, 6},
      {"expires now",
       [&](auto& t) {
         // The lifetime is right again, and expiry equal to the present already counts as expired;
         // 1 ms later passes.
         t.issued_at_unix_ms = now - 600000;
         t.expires_at_unix_ms = now;
       },
       nullptr, 6},
      {"issued at 0",
       [&](auto& t) {
         t.issued_at_unix_ms = 0;
         t.expires_at_unix_ms = 600000;
       },
       nullptr, 6},
      {"issued at the smallest integer",
       [&](auto& t) {
         // kMax - kMin does not fit in 64 signed bits. Wrapped arithmetic would yield -1, so the
         // lifetime has to be checked without trusting a plain difference.
         t.issued_at_unix_ms = kMin;
         t.expires_at_unix_ms = kMax;
       },
       nullptr, 6},
      {"issued at -1, expiring at the largest integer",
       [&](auto& t) {
         // The smallest overflow of this kind: kMax - (-1) is one more than the type can hold.
         t.issued_at_unix_ms = -1;
         t.expires_at_unix_ms = kMax;
       },
       nullptr, 6},
      {"issued at 1, expiring at the largest integer",
       [&](auto& t) {
         // Here the difference, kMax - 1, fits and is simply far from 600000, so this row is the
         // neighbour of the overflow above.
         t.issued_at_unix_ms = 1;
         t.expires_at_unix_ms = kMax;
       },
       nullptr, 6},
      {"issued at the largest integer",
       [&](auto& t) {
         // Guards the other way to compute the check: issue time + 600000 would overflow here.
         t.issued_at_unix_ms = kMax;
         t.expires_at_unix_ms = kMax;
       },
       nullptr, 6},
      {"expiry at the smallest integer",
       [&](auto& t) {
         // kMin - 1 falls below the range, so this covers underflow where the row above covers
         // overflow.
         t.issued_at_unix_ms = 1;
         t.expires_at_unix_ms = kMin;
       },
       nullptr, 6},
      // Two faults: the earlier check's reason wins.
      {"blank device and other binding hash",
       [](auto& t) {
         // The blank device is reported with 0, although the hash alone would give 3.
         t.device_id = "";
         t.binding_hash = "00";
       },
       nullptr, 0},
      {"other binding hash and bad signature", [](auto& t) { t.binding_hash = "00"; },
       [&](Attempt& a, const SendAuthorizationToken& t) {
         // The wrong hash was set before signing; the copy is then signed with the wrong key as
         // well. Reason 3 shows that the hash is compared before the signature is verified.
         SendAuthorizationToken u = t;
         sign(u, restore_key);
         set_token(a, token_json(u));
       },
       3},
      {"bad signature and other wallet", [&](auto& t) { t.wallet_id = other_wallet; },
       [&](Attempt& a, const SendAuthorizationToken& t) {
         // Reason 2 shows that the wallet named in a token is not judged until its signature has
         // been verified.
         SendAuthorizationToken u = t;
         sign(u, restore_key);
         set_token(a, token_json(u));
       },
       2},
      {"other wallet and empty authorizationId",
       [&](auto& t) {
         // The order of checks is not the order of the numbers. An empty authorizationId also
         // gives 0, but it is looked at after the wallet, so 4 wins here, while a blank device is
         // caught much earlier.
         t.wallet_id = other_wallet;
         t.authorization_id = "";
       },
       nullptr, 4},
      {"empty authorizationId and other kind",
       [](auto& t) {
         // The authorizationId check sits between wallet and kind: it loses to 4 above and beats 5
         // here.
         t.authorization_id = "";
         t.kind = "pooled";
       },
       nullptr, 0},
      {"other kind and expired",
       [&](auto& t) {
         // A kind mismatch is reported before an expired token.
         t.kind = "pooled";
         t.expires_at_unix_ms = now;
         t.issued_at_unix_ms = now - 600000;
       },
       nullptr, 5},
      {"expired and binding expiring before the token", [&](auto& t) { t.expires_at_unix_ms = kMax; },
       [&](Attempt& a, const SendAuthorizationToken& t) {
         // The token expires at kMax, which breaks the lifetime rule, and the binding ends long
         // before that. The hash is recomputed for the new binding so that 3 does not hide the
         // result: the token's own times are judged before the two expiries are compared.
         json::Value b = binding_json();
         b["expiresAt"] = 1;
         a.binding = text(b);
         SendAuthorizationToken u = t;
         u.binding_hash = *ipc::authorization_binding_hash(a.binding);
         resign(u);
         set_token(a, token_json(u));
       },
       6},
      {"wrong capability too, but the token fails first", [](auto& t) { t.kind = "pooled"; },
       [](Attempt& a, auto&) { a.capability = "AAAA"; }, 5},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    // Built anew for each row, so one row's fault can't leak into the next.
    SendAuthorizationToken token = token_for(binding);
    // Calling an empty std::function throws, so a row without this step has to be skipped here.
    if (row.before_signing) row.before_signing(token);
    sign(token, send_key);
    Attempt attempt{capability, binding, encode(token_json(token))};
    if (row.after_signing) row.after_signing(attempt, token);
    // A value no row expects. Without it, a call that recorded nothing could pass on the reason
    // left by the row before.
    core->last_send_rejection = 99;
    const auto result =
        core->consume_send_capability(attempt.capability, attempt.binding, attempt.authorization, attempt.kind);
    // Stops the test here on an unexpected success, because the next line reads the error.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), row.message);
    EXPECT_EQ(core->last_send_rejection, row.reason);
    EXPECT_TRUE(core->has_send_capability());
  }

  // The capability survived every refusal above and still works once.
  core->last_send_rejection = 99;
  const auto ok = core->consume_send_capability(capability, binding, signed_token_for(binding), "private");
  EXPECT_TRUE(ok) << outcome(ok);
  // 255 is what an accepted call leaves behind.
  EXPECT_EQ(core->last_send_rejection, 255);
  EXPECT_FALSE(core->has_send_capability());
}

// The accepting side of the limits in the table above: each case sits on the last allowed value.
// The binding expiry is given both as a number of seconds and as a date text.
TEST_F(SendGate, TimeEdgesThatPass) {
  const std::string binding = text(binding_json());
  const std::int64_t now = now_ms();
  struct Case {
    const char* name;
    std::int64_t issued;
    json::Value binding_expiry;
  };
  // The numeric expiries lie 900 s ahead, well past the latest token expiry used here (602 s), so
  // they don't interfere with the case being tested.
  const Case cases[] = {
      {"issued now", now, json::Value(static_cast<std::uint64_t>(now / 1000 + 900))},
      {"issued 2000 ms ahead", now + 2000, json::Value(static_cast<std::uint64_t>(now / 1000 + 900))},
      {"expiring 1 ms from now", now + 1 - 600000, json::Value(static_cast<std::uint64_t>(now / 1000 + 900))},
      {"binding expiring with the token", now, json::Value("2023-11-14T22:23:20.000Z")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json::Value b = binding_json();
    b["expiresAt"] = c.binding_expiry;
    const std::string this_binding = text(b);
    // Each case needs its own capability: the previous one was spent by a successful call.
    const std::string capability = authorize(this_binding);
    SendAuthorizationToken t = token_for(this_binding);
    t.issued_at_unix_ms = c.issued;
    // Keeps the lifetime at exactly 600000 ms. For the third case, issue is now - 599999 and
    // expiry is now + 1.
    t.expires_at_unix_ms = c.issued + 600000;
    const auto r = core->consume_send_capability(capability, this_binding, signed_token(t), "private");
    EXPECT_TRUE(r) << outcome(r);
    EXPECT_EQ(core->last_send_rejection, 255);
  }
  (void)binding;
}

TEST_F(SendGate, TokenMembersItDoesNotKnowAreIgnoredAndTheArrayFormIsAccepted) {
  const std::string binding = text(binding_json());
  SendAuthorizationToken t = token_for(binding);
  sign(t, send_key);
  json::Value extra = token_json(t);
  // Added after signing, and the token still passes, so the signature covers a text built from the
  // known fields and not the raw JSON of the token.
  extra["note"] = json::Value::array({1, 2});
  ASSERT_TRUE(core->consume_send_capability(authorize(binding), binding, encode(extra), "private"));

  // The position gives each value its meaning in this form, so the order must stay as it is. The
  // same signature fits, since the field values are unchanged.
  json::Value array = json::Value::array({t.authorization_id, t.wallet_id, t.device_id, t.kind, t.binding_hash,
                                          t.issued_at_unix_ms, t.expires_at_unix_ms, t.requires_totp, t.signature});
  // The same signed token is accepted a second time because a new capability was issued: single
  // use is a rule of the capability, not of the token.
  ASSERT_TRUE(core->consume_send_capability(authorize(binding), binding, encode(array), "private"));
}

TEST_F(SendGate, BindingsThatDifferOnlyInOrderAndSpacingShareTheCapability) {
  const std::string binding = R"({"kind":"private","amountSats":"1","expiresAt":)" +
                              std::to_string(now_ms() / 1000 + 900) + "}";
  const std::string capability = authorize(binding);
  // The capability is issued for the first text and the token is made for the second, so the call
  // can pass only if both texts give the same binding hash.
  const std::string reordered = "{ \"expiresAt\" : " + std::to_string(now_ms() / 1000 + 900) +
                                " ,\n \"amountSats\":\"1\", \"kind\":\"private\" }";
  EXPECT_TRUE(core->consume_send_capability(capability, reordered, signed_token_for(reordered), "private"));
}

TEST_F(SendGate, TheCapabilityIsSingleUse) {
  const std::string binding = text(binding_json());
  const std::string token = signed_token_for(binding);
  const std::string capability = authorize(binding);
  ASSERT_TRUE(core->consume_send_capability(capability, binding, token, "private"));
  // Token and binding are still good, so the replay passes every earlier check and fails at the
  // capability itself, with reason 7.
  auto replay = core->consume_send_capability(capability, binding, token, "private");
  ASSERT_FALSE(replay);
  EXPECT_EQ(replay.error(), SecurityError::invalid_signing_request());
  EXPECT_EQ(core->last_send_rejection, 7);
}

TEST_F(SendGate, AWrongCapabilityUsesUpTheHeldOne) {
  const std::string binding = text(binding_json());
  const std::string token = signed_token_for(binding);
  const std::string capability = authorize(binding);
  std::string wrong = capability;
  // Changes one character and keeps length and alphabet, so the value is wrong but still well
  // formed. The choice between A and B guarantees a real change.
  wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
  // The order matters: the wrong value goes first and spends the held capability, after which even
  // the right one is refused. A caller gets one guess per authorization.
  for (const std::string& attempt : {wrong, capability}) {
    const auto r = core->consume_send_capability(attempt, binding, token, "private");
    ASSERT_FALSE(r);
    EXPECT_EQ(core->last_send_rejection, 7);
    EXPECT_FALSE(core->has_send_capability());
  }
}

TEST_F(SendGate, TheCapabilityIsBoundToItsBindingHashAndFreshness) {
  const std::string binding = text(binding_json());
  json::Value other_json = binding_json();
  other_json["amountSats"] = "150001";
  const std::string other = text(other_json);

  // A token for another binding with the capability of this one.
  std::string capability = authorize(binding);
  // The token matches the other binding, so hash and signature pass; what fails is the capability,
  // which was issued for a different hash.
  EXPECT_FALSE(core->consume_send_capability(capability, other, signed_token_for(other), "private"));
  EXPECT_EQ(core->last_send_rejection, 7);

  // A newer authorization voids the older capability.
  const std::string first = authorize(binding);
  const std::string second = authorize(binding);
  ASSERT_NE(first, second);
  EXPECT_FALSE(core->consume_send_capability(first, binding, signed_token_for(binding), "private"));
  EXPECT_EQ(core->last_send_rejection, 7);
  // The failed try with the first capability has already used up the second.
  EXPECT_FALSE(core->consume_send_capability(second, binding, signed_token_for(binding), "private"));

  // 120 s on the monotonic clock: just before passes, exactly at the deadline fails.
  capability = authorize(binding);
  // The token is created after the clock moves, so its own times play no part and the age of the
  // capability decides.
  clock.monotonic += std::chrono::milliseconds(119999);
  core->activity_heartbeat();
  EXPECT_TRUE(core->consume_send_capability(capability, binding, signed_token_for(binding), "private"));
  capability = authorize(binding);
  clock.monotonic += std::chrono::seconds(120);
  core->activity_heartbeat();
  EXPECT_FALSE(core->consume_send_capability(capability, binding, signed_token_for(binding), "private"));
  EXPECT_EQ(core->last_send_rejection, 7);
}

TEST_F(SendGate, CapabilityTokenIs32RandomBytesInPaddedBase64) {
  const std::string capability = authorize(text(binding_json()));
  // 32 bytes fill 11 groups of four characters, the last with one padding sign: 44 in all.
  EXPECT_EQ(capability.size(), 44u);
  const auto bytes = codec::base64_decode(capability);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 32u);
}

TEST_F(SendGate, SessionChangesDropTheCapability) {
  const std::string binding = text(binding_json());
  // An ASSERT that fails inside one of these lambdas returns from the lambda and not from the
  // test. The last entry shows that even a refused binding attempt costs the capability.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"lock", [&] { core->lock_wallet(); }},
      {"hold", [&] { core->security_event_lock(); }},
      {"unlock", [&] { ASSERT_TRUE(core->unlock_wallet(wallet_id, Secret::copy_of(kPassword))); }},
      {"switch", [&] { ASSERT_TRUE(core->switch_wallet(wallet_id)); }},
      {"refused server binding", [&] { ASSERT_FALSE(core->bind_server_wallet(wallet_id, "short")); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    // Some changes leave the session without a wallet or a server binding, so both are restored
    // before the next one.
    if (!core->has_current_wallet()) {
      ASSERT_TRUE(core->unlock_wallet(wallet_id, Secret::copy_of(kPassword)));
    }
    if (core->server_wallet_id() != std::optional<std::string>(std::string(kSendServerWalletId))) {
      ASSERT_TRUE(core->bind_server_wallet(wallet_id, std::string(kSendServerWalletId)));
    }
    authorize(binding);
    // Without this, a failed authorization would make the final check pass for the wrong reason.
    ASSERT_TRUE(core->has_send_capability());
    change();
    EXPECT_FALSE(core->has_send_capability());
  }
}

TEST_F(SendGate, ALockedHeldOrIdleSessionIsWipedWithReason11) {
  const std::string binding = text(binding_json());
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string message;
  };
  // Exactly 900 s without activity already counts as idle. In that case it is the gate call itself
  // that finds the session stale and locks it.
  const Case cases[] = {
      {"locked", [&] { core->lock_wallet(); }, "wallet is locked"},
      {"held", [&] { core->security_event_lock(); }, "security hold is active"},
      {"idle past 15 minutes", [&] { advance(std::chrono::seconds(900)); }, "wallet is locked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!core->has_current_wallet()) {
      ASSERT_TRUE(core->unlock_wallet(wallet_id, Secret::copy_of(kPassword)));
    }
    const std::string capability = authorize(binding);
    const std::string token = signed_token_for(binding);
    c.make();
    // Read after the session was changed, so the increase of one checked below comes from the gate
    // call and not from the lock or hold before it.
    const std::uint64_t generation = core->generation;
    const auto r = core->consume_send_capability(capability, binding, token, "private");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.message);
    EXPECT_EQ(core->last_send_rejection, 11);
    EXPECT_FALSE(core->has_send_capability());
    EXPECT_FALSE(core->has_current_wallet());
    EXPECT_EQ(core->generation, generation + 1);
  }
}

TEST_F(SendGate, ReasonIsResetAtEveryCall) {
  // Plants an old reason to show that a successful call clears it to 255.
  core->last_send_rejection = 3;
  const std::string binding = text(binding_json());
  ASSERT_TRUE(core->consume_send_capability(authorize(binding), binding, signed_token_for(binding), "private"));
  EXPECT_EQ(core->last_send_rejection, 255);
}

// A session with no server wallet bound: the token must name none.
TEST_F(SendGate, WithoutABoundServerWalletOnlyAnEmptyWalletIdPasses) {
  core->lock_wallet();
  ASSERT_TRUE(core->switch_wallet(wallet_id));  // drops the binding
  ASSERT_TRUE(core->unlock_wallet(wallet_id, Secret::copy_of(kPassword)));
  ASSERT_FALSE(core->server_wallet_id());
  const std::string binding = text(binding_json());
  const std::string capability = authorize(binding);
  SendAuthorizationToken named = token_for(binding);
  // A token that names a wallet is refused when none is bound. The refusal comes before the
  // capability, so the same capability serves the second try below.
  EXPECT_FALSE(core->consume_send_capability(capability, binding, signed_token(named), "private"));
  EXPECT_EQ(core->last_send_rejection, 4);
  SendAuthorizationToken empty = token_for(binding);
  empty.wallet_id = "";
  EXPECT_TRUE(core->consume_send_capability(capability, binding, signed_token(empty), "private"));
}

TEST_F(SendGate, ReachingTheCapabilityDropsAPendingAutoLockNonce) {
  const std::string binding = text(binding_json());
  const std::string capability = authorize(binding);
  ASSERT_TRUE(core->begin_auto_lock_policy_sync());
  // A refusal before the capability keeps the nonce.
  EXPECT_FALSE(core->consume_send_capability(capability, binding, signed_token_for(binding, "pooled"), "private"));
  EXPECT_TRUE(core->auto_lock_sync_nonce());
  // A wrong capability reaches it: the nonce goes with the capability.
  EXPECT_FALSE(core->consume_send_capability("AAAA", binding, signed_token_for(binding), "private"));
  EXPECT_FALSE(core->auto_lock_sync_nonce());
  // With no capability held, the nonce is dropped too.
  ASSERT_TRUE(core->begin_auto_lock_policy_sync());
  // The capability was used up by the call above, yet the gate still gets as far as looking for
  // it, and that is enough to drop the nonce.
  EXPECT_FALSE(core->consume_send_capability(capability, binding, signed_token_for(binding), "private"));
  EXPECT_EQ(core->last_send_rejection, 7);
  EXPECT_FALSE(core->auto_lock_sync_nonce());
}

class SendGateKeys : public SendFixture {
 protected:
  // Replaces the core with one that pins the given send key, or none, over the same store. The new
  // core starts without a session, so the wallet is unlocked and the server wallet bound again;
  // any capability of the old core is gone.
  void rebuild(std::optional<std::string> send_key_text) {
    ServiceKeys keys{std::move(send_key_text), public_hex(restore_key), public_hex(profile_key)};
    core = std::make_unique<ipc::CoreState>(store(), std::move(keys), environment());
    ASSERT_TRUE(core->unlock_wallet(wallet_id, Secret::copy_of(kPassword)));
    ASSERT_TRUE(core->bind_server_wallet(wallet_id, std::string(kSendServerWalletId)));
  }
};

TEST_F(SendGateKeys, ThePinnedKeyMustBePresentWellFormedAndAPoint) {
  // Correct length and valid hex, so just the curve check can refuse it. Index 1 is the low digit
  // of the first byte, and the encoding is little-endian, which makes y = 2.
  std::string not_a_point(64, '0');
  not_a_point[1] = '2';  // y = 2: no point of the curve
  std::string not_hex = public_hex(send_key);
  not_hex[0] = 'z';
  struct Case {
    std::optional<std::string> key;
    std::uint8_t reason;
  };
  // A missing key has its own reason, 1. A malformed key looks the same as a bad signature, 2, and
  // so does a well-formed key that belongs to another role. None of them stops the core from being
  // built; the fault shows when a token is checked.
  const Case cases[] = {
      {std::nullopt, 1},
      {public_hex(send_key).substr(0, 63), 2},
      {public_hex(send_key) + "00", 2},
      {not_hex, 2},
      {not_a_point, 2},
      {public_hex(restore_key), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.value_or("(none)"));
    rebuild(c.key);
    const std::string binding = text(binding_json());
    const std::string capability = authorize(binding);
    const auto r = core->consume_send_capability(capability, binding, signed_token_for(binding), "private");
    ASSERT_FALSE(r);
    EXPECT_EQ(core->last_send_rejection, c.reason);
    // A key problem is found before the capability is touched, so it stays held.
    EXPECT_TRUE(core->has_send_capability());
  }
  // Upper-case hex is the same key.
  std::string upper = public_hex(send_key);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  rebuild(upper);
  const std::string binding = text(binding_json());
  EXPECT_TRUE(core->consume_send_capability(authorize(binding), binding, signed_token_for(binding), "private"));
}

class AuthorizeSend : public SendFixture {};

// The steps share one core and build on each other: the failure count and the lockout from one
// step are what the next one meets, so their order matters.
TEST_F(AuthorizeSend, RefusalsAndWhatTheyCount) {
  const std::string binding = text(binding_json());
  // A blank binding is refused before the password is looked at.
  auto blank = core->authorize_send(" \n", Secret::copy_of(std::string_view("wrong")));
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error(), SecurityError::invalid_signing_request());
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0u);

  // Gets the same error as a wrong password but is not counted as a failed unlock.
  auto empty = core->authorize_send(binding, Secret::copy_of(std::string_view("")));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), SecurityError::vault_authentication_failed());
  EXPECT_EQ(core->lock_policy().failed_unlocks, 0u);

  auto wrong = core->authorize_send(binding, Secret::copy_of(std::string_view("Wrong-Horse-9")));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), SecurityError::vault_authentication_failed());
  EXPECT_EQ(core->lock_policy().failed_unlocks, 1u);
  EXPECT_FALSE(core->has_send_capability());

  // During the lockout that started, even the right password is refused.
  auto held = core->authorize_send(binding, Secret::copy_of(kPassword));
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error(), SecurityError::security_hold());
  // One second is enough to end the lockout after a first failure; without it the next call would
  // be refused with the hold error.
  advance(std::chrono::seconds(1));

  // A binding that is not JSON fails after the password was accepted; nothing is issued.
  auto not_json = core->authorize_send("{\"kind\":", Secret::copy_of(kPassword));
  ASSERT_FALSE(not_json);
  // This error, rather than the hold or authentication error, shows that the call got past the
  // password and failed on the binding.
  EXPECT_EQ(not_json.error(), SecurityError::invalid_signing_request());
  EXPECT_FALSE(core->has_send_capability());

  core->lock_wallet();
  auto locked = core->authorize_send(binding, Secret::copy_of(kPassword));
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error(), SecurityError::wallet_locked());
}

}  // namespace
}  // namespace velmorant::testing
