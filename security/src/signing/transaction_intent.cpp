/*
 * Reads a transfer intent from JSON and renders it as the key=value lines that are signed. Reading
 * settles only types and integer ranges; valid() holds the remaining rules and runs on each call
 * of canonical(), so an intent that was read without error may still be refused. The two fee
 * exemption fields are the only optional ones, and they must be given together or not at all.
 */
#include "signing/transaction_intent.hpp"

#include <array>
#include <string_view>

#include "signing/decimal_text.hpp"
#include "signing/intent_fields.hpp"

namespace velmorant {
namespace {

using signing::intent_fields::Field;
using signing::intent_fields::Type;

// Field order fixes the array form as well.
constexpr std::array<Field, 19> kFields{{
    {"protocol_version", Type::u8},
    {"network", Type::text},
    {"sender_wallet_id", Type::text},
    {"recipient", Type::text},
    {"amount_sats", Type::text},
    {"fee_bps", Type::u16},
    {"service_fee_sats", Type::text},
    {"fee_rate_gbp_minor_per_btc", Type::text},
    {"fee_exemption_revision", Type::optional_text},
    {"fee_exempt", Type::optional_boolean},
    {"tier_id", Type::text},
    {"completion_delay_seconds", Type::u32},
    {"timing_text", Type::text},
    {"internal_fee_enabled", Type::boolean},
    {"fee_policy_version", Type::text},
    {"payment_intent_id", Type::text},
    {"nonce", Type::text},
    {"issued_at", Type::text},
    {"expires_at", Type::text},
}};

// The limit counts bytes, not characters, so a label with non-ASCII letters reaches it sooner.
bool label_length_ok(const std::string& text) {
  return !text.empty() && text.size() <= kMaxIntentLabelBytes;
}

// Every text field, so that each line of the canonical text holds exactly one value.
bool texts_free_of_controls(const TransactionIntent& i) {
  // The optional revision is tested on its own since it may hold no text; when absent, it passes.
  return signing::all_free_of_controls({i.network, i.sender_wallet_id, i.recipient, i.amount_sats,
                                        i.service_fee_sats, i.fee_rate_gbp_minor_per_btc, i.tier_id,
                                        i.timing_text, i.fee_policy_version, i.payment_intent_id, i.nonce,
                                        i.issued_at, i.expires_at}) &&
         (!i.fee_exemption_revision || signing::is_free_of_controls(*i.fee_exemption_revision));
}

// The rules in their fixed order; the first broken one refuses the intent.
bool valid(const TransactionIntent& i) {
  // fee_bps has only an upper limit, so 0 is allowed, and service_fee_sats may be "0", but
  // amount_sats must be positive. The has_value() comparison demands both exemption fields or
  // neither: canonical() writes their lines only when both are set, so a lone one would be left
  // out of what is signed. sender_wallet_id and recipient are held only to the control character
  // rule.
  return i.protocol_version == 1 && i.network == kPrivateTransferNetwork &&
         i.fee_bps <= kMaxPrivateFeeBps && label_length_ok(i.tier_id) &&
         i.completion_delay_seconds <= kMaxCompletionDelaySeconds && label_length_ok(i.timing_text) &&
         signing::is_positive_decimal(i.fee_policy_version) && signing::is_positive_decimal(i.amount_sats) &&
         signing::is_non_negative_decimal(i.service_fee_sats) &&
         signing::is_positive_decimal(i.fee_rate_gbp_minor_per_btc) &&
         i.fee_exemption_revision.has_value() == i.fee_exempt.has_value() &&
         (!i.fee_exemption_revision || signing::is_positive_decimal(*i.fee_exemption_revision)) &&
         texts_free_of_controls(i);
}

void line(std::string& out, std::string_view key, std::string_view value) {
  // There is no tag line here, so the first field must not be preceded by a line feed: the text
  // begins with "protocol=" and has no line feed at its end.
  if (!out.empty()) out += '\n';
  out += key;
  out += value;
}

// These words become part of the signed bytes, where std::to_string would give 1 and 0.
std::string_view bool_text(bool b) { return b ? "true" : "false"; }

}  // namespace

Result<std::string> TransactionIntent::canonical() const {
  if (!valid(*this)) return fail(SecurityError::invalid_signing_request());
  std::string out;
  // The lines don't follow kFields throughout: the exemption pair stands before service_fee_sats
  // here, but after fee_rate_gbp_minor_per_btc there. Some keys also differ from the JSON names,
  // such as payment_intent= for payment_intent_id. Whoever verifies must rebuild the same bytes,
  // so the order, keys and number format can't change on one side alone.
  line(out, "protocol=", std::to_string(protocol_version));
  line(out, "network=", network);
  line(out, "sender=", sender_wallet_id);
  line(out, "recipient=", recipient);
  line(out, "amount_sats=", amount_sats);
  line(out, "fee_bps=", std::to_string(fee_bps));
  // valid() has ensured that both are set or neither is. The text has 19 lines with the pair and
  // 17 without it, and a fee_exempt of false still gets its line, so it is signed differently from
  // an absent one.
  if (fee_exemption_revision && fee_exempt) {
    line(out, "fee_exemption_revision=", *fee_exemption_revision);
    line(out, "fee_exempt=", bool_text(*fee_exempt));
  }
  line(out, "service_fee_sats=", service_fee_sats);
  line(out, "fee_rate_gbp_minor_per_btc=", fee_rate_gbp_minor_per_btc);
  line(out, "tier_id=", tier_id);
  line(out, "completion_delay_seconds=", std::to_string(completion_delay_seconds));
  line(out, "timing_text=", timing_text);
  line(out, "internal_fee_enabled=", bool_text(internal_fee_enabled));
  line(out, "fee_policy_version=", fee_policy_version);
  line(out, "payment_intent=", payment_intent_id);
  line(out, "nonce=", nonce);
  line(out, "issued_at=", issued_at);
  line(out, "expires_at=", expires_at);
  return out;
}

std::expected<TransactionIntent, std::string> transaction_intent_from_json(const json::Value& value) {
  namespace f = signing::intent_fields;
  auto read = f::read(value, "TransactionIntent", kFields);
  if (!read) return std::unexpected(std::move(read.error()));
  const f::Values& v = *read;
  TransactionIntent i;
  // The indexes are positions in kFields and must change with it. Only v[8] and v[9] can be
  // nullptr, which is why they go through the optional getters. The casts lose nothing because
  // read() has applied each field's range; a completion_delay_seconds of 4294967296, for example,
  // has already been refused.
  i.protocol_version = static_cast<std::uint8_t>(f::integer(v[0]));
  i.network = f::text(v[1]);
  i.sender_wallet_id = f::text(v[2]);
  i.recipient = f::text(v[3]);
  i.amount_sats = f::text(v[4]);
  i.fee_bps = static_cast<std::uint16_t>(f::integer(v[5]));
  i.service_fee_sats = f::text(v[6]);
  i.fee_rate_gbp_minor_per_btc = f::text(v[7]);
  i.fee_exemption_revision = f::optional_text(v[8]);
  i.fee_exempt = f::optional_boolean(v[9]);
  i.tier_id = f::text(v[10]);
  i.completion_delay_seconds = static_cast<std::uint32_t>(f::integer(v[11]));
  i.timing_text = f::text(v[12]);
  i.internal_fee_enabled = f::boolean(v[13]);
  i.fee_policy_version = f::text(v[14]);
  i.payment_intent_id = f::text(v[15]);
  i.nonce = f::text(v[16]);
  i.issued_at = f::text(v[17]);
  i.expires_at = f::text(v[18]);
  return i;
}

}  // namespace velmorant
