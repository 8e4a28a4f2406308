// The send gate's readers of outside input: the service's token (as travelled and as JSON),
// a customer policy text and a binding compared with an approval. No input may crash them,
// and a token carrying the all-zero signature must not verify.
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "bitcoin/approval.hpp"
#include "common/codec.hpp"
#include "common/json.hpp"
#include "ipc/approval_binding.hpp"
#include "ipc/binding_values.hpp"
#include "ipc/customer_policy.hpp"
#include "ipc/send_authorization_token.hpp"

using namespace velmorant;

namespace {

const bitcoin::ApprovalEnvelope& approval() {
  static const bitcoin::ApprovalEnvelope envelope = [] {
    const std::string payload =
        R"({"approvalVersion":1,"approvalId":"a","walletId":"w","network":"signet","expiresAt":2000000000,)"
        R"("psbtSha256":"00","inputs":[{"txid":"00","vout":0,"amountSats":100000,"scriptPubkey":"00","path":"m/0"}],)"
        R"("outputs":[{"role":"recipient","address":"tb1q","amountSats":60000},)"
        R"({"role":"reserve_funding","address":"tb1r","amountSats":39000}],)"
        R"("change":null,"minerFeeSats":1000,"policyVersion":1,"maximum":0,"nonce":"n"})";
    return bitcoin::ApprovalEnvelope{codec::base64_encode(as_bytes(payload)), ""};
  }();
  return envelope;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = as_text(ByteView(data, size));
  // The neutral element's encoding: a curve point of small order. Under such a key anyone can
  // make a signature that standard verification accepts for any text (R the neutral element,
  // S zero), which is why pinned keys are refused when weak. The all-zero signature is not
  // one of them: its R is a point of order 4, while [S]B - [k]A is the neutral element here.
  std::array<std::uint8_t, 32> key{};
  key[0] = 1;

  if (auto token = ipc::decode_send_authorization_token(text)) (void)ipc::send_authorization_signed_text(*token);
  if (auto value = json::parse(text)) {
    if (auto token = ipc::read_send_authorization_token(*value)) {
      token->signature = codec::base64_encode(Bytes(64, 0));
      if (ipc::send_authorization_signature_valid(*token, key)) std::abort();
    }
    const json::Value binding = json::last_wins(*value);
    (void)ipc::check_approval_against_binding(binding, approval());
    (void)ipc::read_amount(ipc::member(binding, "amountSats"));
  }
  json::Value route = json::Value::object();
  route["network"] = "signet";
  route["routeDirection"] = "PRIVATE_TO_MAINNET";
  route["amountSats"] = 1;
  route["maxFeeSats"] = 1;
  (void)ipc::verify_customer_policy_binding(
      text, route, key, std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000000)));
  return 0;
}
