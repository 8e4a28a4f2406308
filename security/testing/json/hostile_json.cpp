/*
 * Generates extreme JSON texts and puts many different readers behind one yes-or-no call, so a
 * caller can run each text through each reader. shapes builds six texts from three sizes;
 * hostile_texts uses fixed sizes and hostile_texts_of_size derives them from a byte count.
 * outside_readers is independent of the texts: its entries drop the parsed result and the error
 * and report only acceptance.
 */
#include "json/hostile_json.hpp"

#include <array>
#include <chrono>

#include "bitcoin/approval.hpp"
#include "common/codec.hpp"
#include "common/json.hpp"
#include "ipc/binding_values.hpp"
#include "ipc/customer_policy.hpp"
#include "ipc/restore_grant.hpp"
#include "ipc/send_authorization_token.hpp"
#include "ipc/signed_message.hpp"
#include "signing/bitcoin_withdrawal_intent.hpp"
#include "signing/transaction_intent.hpp"
#include "vault/contact_book.hpp"
#include "vault/profile_name_grant.hpp"

namespace velmorant::testing {
namespace {

std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// Depth 2 gives {"a":{"a":0}}: 5 opening bytes and 1 closing byte per level plus the innermost 0,
// so 6 * 2 + 1 = 13 bytes.
std::string nested_objects(std::size_t depth) {
  std::string text = repeat("{\"a\":", depth);
  text += '0';
  text += repeat("}", depth);
  return text;
}

// With a depth of at least 1 each text is well-formed JSON, so a refusal has to come from a limit
// or from the reader's own rules, not from broken syntax. Callers rely on the order of the
// returned list.
std::vector<HostileText> shapes(std::size_t depth, std::size_t members, std::size_t string_bytes) {
  std::string distinct = "{";
  for (std::size_t i = 0; i < members; ++i) {
    if (i > 0) distinct += ',';
    distinct += "\"m";
    distinct += std::to_string(i);
    distinct += "\":0";
  }
  distinct += '}';
  std::string repeated = "{";
  // Each repeated piece ends in a comma, so a last member "a" is needed to close the object
  // properly.
  repeated += repeat("\"kind\":\"private\",", members);
  repeated += "\"a\":0}";
  std::string elements = "[";
  // The final 0 follows the last comma, so there is one element more than `members`: 2 gives
  // [0,0,0].
  elements += repeat("0,", members);
  elements += "0]";
  // Two extra bytes hold the quotes that overwrite both ends, leaving exactly `string_bytes`
  // characters inside.
  std::string long_string(string_bytes + 2, 'x');
  long_string.front() = '"';
  long_string.back() = '"';
  return {
      {"nested arrays", repeat("[", depth) + repeat("]", depth)},
      {"nested objects", nested_objects(depth)},
      {"distinct members", std::move(distinct)},
      {"one member repeated", std::move(repeated)},
      {"array elements", std::move(elements)},
      {"long string", std::move(long_string)},
  };
}

// Whether a parsed text is accepted by a reader of parsed values.
template <typename Read>
bool parsed_and(std::string_view text, Read read) {
  // A text the general parser refuses counts as refused, and the reader is then not called.
  const auto value = json::parse(text);
  return value && read(*value);
}

}  // namespace

std::vector<HostileText> hostile_texts() { return shapes(100000, 200000, 1 << 20); }

std::vector<HostileText> hostile_texts_of_size(std::size_t bytes) {
  // Nesting: 1 and 5 bytes per level plus the closers; members: about 10 bytes each.
  auto texts = shapes(bytes / 2, bytes / 10, bytes);
  // Objects take 6 bytes per level where arrays take 2, so depth bytes / 2 would make this text
  // three times too long. For 6000 bytes it is rebuilt with 1000 levels, 6001 bytes. Index 1 must
  // stay the nested objects entry of shapes.
  texts[1] = {"nested objects", nested_objects(bytes / 6)};
  return texts;
}

std::vector<OutsideReader> outside_readers() {
  using std::string_view;
  // Readers of raw text are called directly, those of parsed values through parsed_and. The send
  // token has three entries because a plain JSON text may fail at its outer encoding; the encoded
  // entry wraps the text in base64url first, so that decoding succeeds and the content is reached.
  return {
      {"binding hash", [](string_view t) { return ipc::authorization_binding_hash(t).has_value(); }},
      {"binding", [](string_view t) { return ipc::parse_binding(t).has_value(); }},
      {"customer policy",
       [](string_view t) {
         // The policy check also wants a route, 32 bytes and a time. They are fixed here, so the
         // outcome depends on the text alone and not on when the test runs.
         json::Value route = json::Value::object();
         route["network"] = "signet";
         return ipc::verify_customer_policy_binding(t, route, std::array<std::uint8_t, 32>{},
                                                    std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)))
             .has_value();
       }},
      {"approval envelope",
       [](string_view t) { return parsed_and(t, [](const json::Value& v) { return bitcoin::read_approval_envelope(v).has_value(); }); }},
      {"approval payload", [](string_view t) { return bitcoin::read_approval_payload(as_bytes(t)).has_value(); }},
      {"send token as travelled", [](string_view t) { return ipc::decode_send_authorization_token(t).has_value(); }},
      {"send token encoded",
       [](string_view t) { return ipc::decode_send_authorization_token(codec::base64url_encode(as_bytes(t))).has_value(); }},
      {"send token JSON",
       [](string_view t) { return parsed_and(t, [](const json::Value& v) { return ipc::read_send_authorization_token(v).has_value(); }); }},
      {"restore grant",
       [](string_view t) { return parsed_and(t, [](const json::Value& v) { return ipc::read_restore_grant(v).has_value(); }); }},
      {"profile grant", [](string_view t) { return profile_name_store::read_grant(t).has_value(); }},
      {"contact list", [](string_view t) { return contacts_store::read_contact_list(t).has_value(); }},
      {"contact book", [](string_view t) { return contacts_store::read_book(t).has_value(); }},
      {"transfer intent",
       [](string_view t) { return parsed_and(t, [](const json::Value& v) { return transaction_intent_from_json(v).has_value(); }); }},
      {"withdrawal intent",
       [](string_view t) {
         return parsed_and(t, [](const json::Value& v) { return bitcoin_withdrawal_intent_from_json(v).has_value(); });
       }},
  };
}

}  // namespace velmorant::testing
