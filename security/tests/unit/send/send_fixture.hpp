#pragma once
// An unlocked session bound to a service wallet, with helpers that make bindings and the
// service's signed send authorization tokens for them.
#include <chrono>
#include <string>

#include "../core/core_fixture.hpp"
#include "common/codec.hpp"
#include "common/json.hpp"
#include "ipc/send_authorization_token.hpp"
#include "ipc/signed_message.hpp"

namespace velmorant::testing {

inline constexpr std::string_view kServerWalletId = "0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5b";

class SendFixture : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    wallet_id = unlocked_wallet();
    ASSERT_TRUE(core->bind_server_wallet(wallet_id, std::string(kServerWalletId)));
  }

  std::int64_t now_ms() const { return *ipc::now_unix_ms(clock.wall); }

  // A binding of the given kind that expires in 15 minutes (seconds form).
  json::Value binding_json(std::string_view kind = "private") const {
    json::Value b = json::Value::object();
    b["kind"] = kind;
    b["walletId"] = kServerWalletId;
    b["amountSats"] = "150000";
    b["expiresAt"] = static_cast<std::uint64_t>(now_ms() / 1000 + 900);
    return b;
  }
  static std::string text(const json::Value& value) { return json::write(value); }

  // A token for the binding, issued now, signed with the service's send key.
  ipc::SendAuthorizationToken token_for(const std::string& binding, std::string_view kind = "private") const {
    ipc::SendAuthorizationToken t;
    t.authorization_id = "auth-7";
    t.wallet_id = std::string(kServerWalletId);
    t.device_id = "device-3";
    t.kind = std::string(kind);
    t.binding_hash = *ipc::authorization_binding_hash(binding);
    t.issued_at_unix_ms = now_ms();
    t.expires_at_unix_ms = now_ms() + 600000;
    t.requires_totp = false;
    return t;
  }

  // Sets the signature over the token's signed text (with an optional suffix) by the key.
  static void sign(ipc::SendAuthorizationToken& t, const ed25519::SigningKey& key, std::string_view suffix = "") {
    std::string signed_text = ipc::send_authorization_signed_text(t);
    signed_text += suffix;
    t.signature = codec::base64_encode(key.sign(as_bytes(signed_text)));
  }

  static json::Value token_json(const ipc::SendAuthorizationToken& t) {
    json::Value v = json::Value::object();
    v["authorizationId"] = t.authorization_id;
    v["walletId"] = t.wallet_id;
    v["deviceId"] = t.device_id;
    v["kind"] = t.kind;
    v["bindingHash"] = t.binding_hash;
    v["issuedAtUnixMs"] = t.issued_at_unix_ms;
    v["expiresAtUnixMs"] = t.expires_at_unix_ms;
    v["requiresTotp"] = t.requires_totp;
    v["signature"] = t.signature;
    return v;
  }
  static std::string encode(const json::Value& token) { return codec::base64url_encode(as_bytes(json::write(token))); }

  // The token as it travels, signed by the send key.
  std::string signed_token(ipc::SendAuthorizationToken t) const {
    sign(t, send_key);
    return encode(token_json(t));
  }
  std::string signed_token_for(const std::string& binding, std::string_view kind = "private") const {
    return signed_token(token_for(binding, kind));
  }

  std::string authorize(const std::string& binding) {
    auto capability = core->authorize_send(binding, Secret::copy_of(kPassword));
    EXPECT_TRUE(capability) << (capability ? "" : capability.error().message());
    return capability ? *capability : std::string();
  }

  static std::string outcome(const Result<void>& r) { return r ? "ok" : r.error().message(); }
  static std::string outcome(const Result<std::string>& r) { return r ? "ok" : r.error().message(); }

  std::string wallet_id;
};

}  // namespace velmorant::testing
