/*
 * Decides whether a contact list may be stored, or handed on after it was read from disk.
 * validate_contacts goes through the list once, applies the single-text checks and stops at the
 * first broken rule. It also keeps the rules that span the list: the count and the uniqueness of
 * ids and names.
 */
#include "vault/contact_rules.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "bitcoin/address.hpp"
#include "bitcoin/bech32.hpp"
#include "common/unicode.hpp"
#include "vault/hex_text.hpp"

namespace velmorant::contacts_store {
namespace {

constexpr std::size_t kMaxContacts = 500;
constexpr std::size_t kMaxNameUnits = 80;
constexpr std::size_t kMaxAddressBytes = 160;
constexpr std::string_view kPrivateHrp = "velmo";

bool is_ascii_alnum(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// An empty text passes; whether an address may be absent is for validate_contacts to decide.
bool address_charset_ok(std::string_view text) noexcept {
  if (text.size() > kMaxAddressBytes) return false;
  for (char c : text)
    if (!is_ascii_alnum(c)) return false;
  return true;
}

// Beyond the control characters, the last two ranges are the directional embeddings, overrides and
// isolates, which can make a name display in another order than it is stored.
bool forbidden_in_name(char32_t cp) noexcept {
  return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

bool is_uuid_shape(std::string_view text) noexcept {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < 36; ++i) {
    // Groups of 8-4-4-4-12 digits; the version and variant digits are not checked.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !vault::is_hex_digit(text[i])) return false;
  }
  return true;
}

bool valid_contact_name(std::string_view name) noexcept {
  // Must come before the decoding loop, which trusts the lead byte for the length and reads the
  // following bytes without a bounds check.
  if (name.empty() || !unicode::is_valid_utf8(name)) return false;
  if (unicode::trim_white_space(name).size() != name.size()) return false;
  std::size_t units = 0;
  for (std::size_t i = 0; i < name.size();) {
    const auto b0 = static_cast<unsigned char>(name[i]);
    const std::size_t len = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
    i += len;
    // A four-byte character takes a surrogate pair in UTF-16. So 40 emoji such as U+1F600 make 80
    // units and pass, while a 41st makes 82 and is refused.
    units += len == 4 ? 2 : 1;
    if (units > kMaxNameUnits || forbidden_in_name(cp)) return false;
  }
  return true;
}

bool valid_private_address(std::string_view text) noexcept {
  if (!address_charset_ok(text)) return false;
  for (char c : text)
    if (c >= 'A' && c <= 'Z') return false;
  // The last '1' is the separator in bech32, whose data characters do not include '1'.
  const auto sep = text.rfind('1');
  if (sep == std::string_view::npos || text.substr(0, sep) != kPrivateHrp) return false;
  const auto data = text.substr(sep + 1);
  // The checksum alone is six characters.
  if (data.size() < 6) return false;
  return bitcoin::bech32::has_valid_checksum(kPrivateHrp, data);
}

bool valid_bitcoin_address(std::string_view network, std::string_view address) {
  bitcoin::Network net;
  if (network == "mainnet")
    net = bitcoin::Network::mainnet;
  else if (network == "signet")
    net = bitcoin::Network::signet;
  else if (network == "regtest")
    net = bitcoin::Network::regtest;
  else
    return false;
  const auto parsed = bitcoin::parse_address(address);
  // An address that parses but belongs to another network is refused as well.
  return parsed && bitcoin::address_is_valid_for(*parsed, net);
}

std::expected<void, InvalidContacts> validate_contacts(const ContactList& contacts) {
  const auto invalid = std::unexpected(InvalidContacts{});
  if (contacts.size() > kMaxContacts) return invalid;
  // The sets hold views into the contacts, which stay unchanged during the call, so no private
  // text is copied to memory that is not wiped.
  std::unordered_set<std::string_view> ids;
  std::unordered_set<std::string_view> names;
  for (const auto& c : contacts) {
    if (!is_uuid_shape(c.id) || !ids.insert(c.id).second) return invalid;
    if (!valid_contact_name(c.name) || !names.insert(c.name).second) return invalid;
    if (!address_charset_ok(c.private_address) || !address_charset_ok(c.bitcoin_address)) return invalid;
    if (c.private_address.empty()) {
      if (c.bitcoin_address.empty()) return invalid;
    } else if (!valid_private_address(c.private_address)) {
      return invalid;
    }
    // On mainnet a private address alone is enough; on signet and regtest the Bitcoin address is
    // required even beside a private one.
    if (c.network == "mainnet") {
      if (!c.bitcoin_address.empty() && !valid_bitcoin_address(c.network, c.bitcoin_address)) return invalid;
    } else if (c.network == "signet" || c.network == "regtest") {
      if (c.bitcoin_address.empty() || !valid_bitcoin_address(c.network, c.bitcoin_address)) return invalid;
    } else {
      return invalid;
    }
  }
  return {};
}

}  // namespace velmorant::contacts_store
