/*
 * Reads a withdrawal intent from JSON and renders it as the text that gets signed. Reading goes
 * through a table of fields and checks only JSON types and integer ranges. The rules on network,
 * recipient, version, fee and amount are applied when canonical() renders, so an intent that
 * breaks one of them can be read without error and then yields no text to sign.
 */
#include "signing/bitcoin_withdrawal_intent.hpp"

#include <array>
#include <string_view>
#include <optional>

#include "bitcoin/address.hpp"
#include "bitcoin/address_text.hpp"
#include "bitcoin/network.hpp"
#include "signing/decimal_text.hpp"
#include "signing/intent_fields.hpp"

namespace velmorant {
namespace {

using signing::intent_fields::Field;
using signing::intent_fields::Type;

// The order fixes the positions of the array form and the indexes v[0] to v[16] in
// bitcoin_withdrawal_intent_from_json, so a field inserted or moved here must be moved there too.
// The keys are those of the JSON; the signed lines spell some of them differently, such as sender=
// for sender_wallet_id.
constexpr std::array<Field, 17> kFields{{
    {"protocol_version", Type::u8},
    {"network", Type::text},
    {"sender_wallet_id", Type::text},
    {"recipient", Type::text},
    {"amount_sats", Type::text},
    {"fee_bps", Type::u16},
    {"payment_intent_id", Type::text},
    {"nonce", Type::text},
    {"issued_at", Type::text},
    {"expires_at", Type::text},
    {"quote_id", Type::text},
    {"tier_id", Type::text},
    {"policy_version", Type::text},
    {"service_fee_sats", Type::text},
    {"network_fee_sats", Type::text},
    {"service_fee_cap_gbp_minor", Type::text},
    {"fee_rate_gbp_minor_per_btc", Type::text},
}};

struct WithdrawalNetwork {
  std::string_view word;  // of the tag line
  bitcoin::Network network;
};

// Names match exactly, case included, and any other name gives nullopt, which canonical() turns
// into a refusal. The network found here also decides which recipient addresses are accepted.
std::optional<WithdrawalNetwork> withdrawal_network(std::string_view name) {
  if (name == "velmorant-mainnet") return WithdrawalNetwork{"MAINNET", bitcoin::Network::mainnet};
  if (name == "velmorant-signet") return WithdrawalNetwork{"SIGNET", bitcoin::Network::signet};
  if (name == "velmorant-regtest") return WithdrawalNetwork{"REGTEST", bitcoin::Network::regtest};
  return std::nullopt;
}

// A P2PKH, P2SH, P2WPKH, P2WSH or P2TR address of the network, in its standard text form.
bool recipient_ok(std::string_view text, bitcoin::Network network) {
  const auto address = bitcoin::parse_address(text);
  if (!address || !bitcoin::address_is_valid_for(*address, network)) return false;
  if (address->type == bitcoin::AddressType::segwit) {
    const std::size_t size = address->payload.size();
    // Version 0 takes a program of 20 or 32 bytes and version 1 only one of 32, so a 20-byte
    // version 1 program is refused, as is any higher version.
    const bool known_program = (address->witness_version == 0 && (size == 20 || size == 32)) ||
                               (address->witness_version == 1 && size == 32);
    if (!known_program) return false;
  }
  // Rendering the parsed address again and comparing admits only the spelling the renderer
  // produces. Another spelling that also parses is refused, so one destination can't be signed
  // under two different texts.
  const auto standard = bitcoin::address_to_string(*address);
  return standard && *standard == text;
}

// Every text field, so that each line of the canonical text holds exactly one value.
bool texts_free_of_controls(const BitcoinWithdrawalIntent& i) {
  return signing::all_free_of_controls(
      {i.network, i.sender_wallet_id, i.recipient, i.amount_sats, i.payment_intent_id, i.nonce, i.issued_at,
       i.expires_at, i.quote_id, i.tier_id, i.policy_version, i.service_fee_sats, i.network_fee_sats,
       i.service_fee_cap_gbp_minor, i.fee_rate_gbp_minor_per_btc});
}

void line(std::string& out, std::string_view key, std::string_view value) {
  out += '\n';
  out += key;
  out += value;
}

}  // namespace

Result<std::string> BitcoinWithdrawalIntent::canonical() const {
  const auto net = withdrawal_network(network);
  // The network is tested first because the recipient check dereferences net. fee_bps must lie in
  // 1 to 1000, so a zero fee is refused. Apart from the network, the recipient and amount_sats,
  // the texts need only be free of control characters.
  if (!net || !recipient_ok(recipient, net->network) || protocol_version != 1 ||
      fee_bps < kMinWithdrawalFeeBps || fee_bps > kMaxWithdrawalFeeBps ||
      !signing::is_positive_decimal(amount_sats) || !texts_free_of_controls(*this))
    return fail(SecurityError::invalid_signing_request());

  // The tag line has no line feed before it and line() puts one in front of each field, so the
  // text has 18 lines and doesn't end in a line feed. A changed key, order or separator changes
  // the signed bytes, and earlier signatures would no longer match the text.
  std::string out = "VELMORANT-BITCOIN-";
  out += net->word;
  out += "-WITHDRAWAL-v1";
  line(out, "protocol=", std::to_string(protocol_version));
  line(out, "network=", network);
  line(out, "sender=", sender_wallet_id);
  line(out, "recipient=", recipient);
  line(out, "amount_sats=", amount_sats);
  line(out, "fee_bps=", std::to_string(fee_bps));
  line(out, "payment_intent=", payment_intent_id);
  line(out, "nonce=", nonce);
  line(out, "issued_at=", issued_at);
  line(out, "expires_at=", expires_at);
  line(out, "quote_id=", quote_id);
  line(out, "tier_id=", tier_id);
  line(out, "policy_version=", policy_version);
  line(out, "service_fee_sats=", service_fee_sats);
  line(out, "network_fee_sats=", network_fee_sats);
  line(out, "service_fee_cap_gbp_minor=", service_fee_cap_gbp_minor);
  line(out, "fee_rate_gbp_minor_per_btc=", fee_rate_gbp_minor_per_btc);
  return out;
}

std::expected<BitcoinWithdrawalIntent, std::string> bitcoin_withdrawal_intent_from_json(
    const json::Value& value) {
  namespace f = signing::intent_fields;
  auto read = f::read(value, "BitcoinWithdrawalIntent", kFields);
  if (!read) return std::unexpected(std::move(read.error()));
  const f::Values& v = *read;
  BitcoinWithdrawalIntent i;
  // The fields are all of required types, so after a successful read() none of these pointers is
  // null. read() has also held v[0] to at most 255 and v[5] to at most 65535, so the narrowing
  // casts lose nothing.
  i.protocol_version = static_cast<std::uint8_t>(f::integer(v[0]));
  i.network = f::text(v[1]);
  i.sender_wallet_id = f::text(v[2]);
  i.recipient = f::text(v[3]);
  i.amount_sats = f::text(v[4]);
  i.fee_bps = static_cast<std::uint16_t>(f::integer(v[5]));
  i.payment_intent_id = f::text(v[6]);
  i.nonce = f::text(v[7]);
  i.issued_at = f::text(v[8]);
  i.expires_at = f::text(v[9]);
  i.quote_id = f::text(v[10]);
  i.tier_id = f::text(v[11]);
  i.policy_version = f::text(v[12]);
  i.service_fee_sats = f::text(v[13]);
  i.network_fee_sats = f::text(v[14]);
  i.service_fee_cap_gbp_minor = f::text(v[15]);
  i.fee_rate_gbp_minor_per_btc = f::text(v[16]);
  return i;
}

}  // namespace velmorant
