/*
 * Turns the text form of a send authorization into a typed token and checks the signature over its
 * fields. Decoding goes from URL-safe base64 to JSON to the token, with an error text at whichever
 * step fails. The signature check rebuilds the signed text from the typed fields, not from the
 * received JSON, so spacing and member order in the JSON have no effect on it. Decoding does not
 * check the signature; that is a separate call.
 */
#include "ipc/send_authorization_token.hpp"

#include <limits>
#include <string>

#include "common/bytes.hpp"
#include "common/codec.hpp"
#include "signing/ed25519.hpp"

namespace velmorant::ipc {
namespace {

constexpr std::size_t kMemberCount = 9;
// The position is the element order of the array form and the index used in the type checks and
// assignments below, so the three must change together.
const char* const kMembers[kMemberCount] = {"authorizationId", "walletId",        "deviceId",
                                            "kind",            "bindingHash",     "issuedAtUnixMs",
                                            "expiresAtUnixMs", "requiresTotp",    "signature"};

// A JSON integer within the signed 64-bit range (the parser keeps non-negative integers
// unsigned, so those above the signed maximum are refused here, never converted).
bool read_int64(const json::Value& v, std::int64_t& out) {
  // Tested before the general integer case, so that a value above the signed maximum is refused
  // here and does not reach the plain signed read below.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    out = static_cast<std::int64_t>(u);
    return true;
  }
  if (v.is_number_integer()) {
    out = v.get<std::int64_t>();
    return true;
  }
  return false;
}

}  // namespace

std::expected<SendAuthorizationToken, std::string> read_send_authorization_token(const json::Value& value) {
  const json::Value* members[kMemberCount] = {};
  if (value.is_array()) {
    if (value.size() != kMemberCount)
      return std::unexpected("invalid length, expected a SendAuthorizationToken of 9 elements");
    for (std::size_t i = 0; i < kMemberCount; ++i) members[i] = &value[i];
  } else if (value.is_object()) {
    // Extra members are tolerated, unlike in a restore grant; they are not copied to the token and
    // so are not part of the signed text.
    json::ObjectReader r(value, "SendAuthorizationToken", json::UnknownKeys::Skip,
                         {kMembers, kMembers + kMemberCount});
    for (std::size_t i = 0; i < kMemberCount; ++i) members[i] = r.required(kMembers[i]);
    // A missing member must end the read here, because the checks below dereference all nine
    // pointers.
    if (auto err = r.finish()) return std::unexpected(*err);
  } else {
    return std::unexpected("invalid type: " + json::type_phrase(value) + ", expected a SendAuthorizationToken");
  }
  auto type_error = [&](std::size_t i, const char* expected) {
    return std::unexpected("invalid type for `" + std::string(kMembers[i]) + "`: " +
                           json::type_phrase(*members[i]) + ", expected " + expected);
  };
  // Strings are checked before the times and the flag, so if both signature and issuedAtUnixMs
  // have a wrong type, the error names signature.
  for (std::size_t i : {0, 1, 2, 3, 4, 8})
    if (!members[i]->is_string()) return type_error(i, "a string");
  SendAuthorizationToken token;
  if (!read_int64(*members[5], token.issued_at_unix_ms)) return type_error(5, "i64");
  if (!read_int64(*members[6], token.expires_at_unix_ms)) return type_error(6, "i64");
  if (!members[7]->is_boolean()) return type_error(7, "a boolean");
  token.authorization_id = members[0]->get<std::string>();
  token.wallet_id = members[1]->get<std::string>();
  token.device_id = members[2]->get<std::string>();
  token.kind = members[3]->get<std::string>();
  token.binding_hash = members[4]->get<std::string>();
  token.requires_totp = members[7]->get<bool>();
  token.signature = members[8]->get<std::string>();
  return token;
}

std::expected<SendAuthorizationToken, std::string> decode_send_authorization_token(std::string_view text) {
  // The limit applies to the encoded text, before any decoding work is done.
  if (text.size() > kMaxSendAuthorizationTokenBytes) return std::unexpected("the token is too long");
  const auto bytes = codec::base64url_decode(text);
  if (!bytes) return std::unexpected("the token is not URL-safe base64 without padding");
  const auto value = json::parse(as_text(*bytes));
  if (!value) return std::unexpected(value.error());
  return read_send_authorization_token(*value);
}

// Builds the tag followed by eight label and value lines, leaving out the signature itself. The
// line break goes in front of each line, so the text has none at its end; a pooled token
// contributes a break and then kind=pooled. Labels, order and breaks are all signed, so altering
// one makes existing signatures fail.
std::string send_authorization_signed_text(const SendAuthorizationToken& t) {
  std::string out(kSendAuthorizationTag);
  const auto line = [&out](std::string_view label, std::string_view value) {
    out.push_back('\n');
    out += label;
    out += value;
  };
  line("authorization=", t.authorization_id);
  line("wallet=", t.wallet_id);
  line("device=", t.device_id);
  line("kind=", t.kind);
  line("binding=", t.binding_hash);
  line("issuedAtUnixMs=", std::to_string(t.issued_at_unix_ms));
  line("expiresAtUnixMs=", std::to_string(t.expires_at_unix_ms));
  // This label is spelled differently from the JSON member requiresTotp, and the value is the word
  // true or false.
  line("requires_totp=", t.requires_totp ? "true" : "false");
  return out;
}

// Answers for the signature alone; expiry, wallet, device, kind and binding hash are not judged
// here.
bool send_authorization_signature_valid(const SendAuthorizationToken& token,
                                        const std::array<std::uint8_t, 32>& key) {
  // The signature inside the token is decoded as plain base64, while the token around it uses the
  // URL-safe form. An Ed25519 signature is 64 bytes, so any other length is refused before
  // verifying.
  const auto signature = codec::base64_decode(token.signature);
  if (!signature || signature->size() != 64) return false;
  // A key that is not a point on the curve cannot verify anything, so it gives a plain no.
  if (!ed25519::is_curve_point(key)) return false;
  const std::string text = send_authorization_signed_text(token);
  return ed25519::verify_standard(key, as_bytes(text), *signature);
}

}  // namespace velmorant::ipc
