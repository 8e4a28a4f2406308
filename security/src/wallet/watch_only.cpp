/*
 * Turns a public Bitcoin source into a wallet record with no keys and no capabilities, or refuses
 * it with one of the fixed reasons below. watch_only resolves the network and trims the source;
 * every later step works on that trimmed view. check_source then picks the address, key or
 * descriptor check by format, and the record is filled only once the source has passed. The steps
 * share no state: each returns a Result, and the first refusal ends the call.
 */
#include "wallet/watch_only.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "bitcoin/address.hpp"
#include "bitcoin/bip32.hpp"
#include "bitcoin/network.hpp"
#include "common/hash.hpp"
#include "common/unicode.hpp"
#include "identity/identity.hpp"
#include "wallet/keys.hpp"

namespace velmorant::wallet {
namespace {

constexpr std::string_view kNetworkReason = "network must be regtest or signet";
constexpr std::string_view kSizeReason = "empty or oversized source";
constexpr std::string_view kPrivateReason = "private keys and private descriptors are not accepted";
constexpr std::string_view kAddressReason = "invalid bitcoin address";
constexpr std::string_view kAddressNetworkReason = "address belongs to another network";
constexpr std::string_view kXpubReason = "invalid extended public key";
constexpr std::string_view kMainnetXpubReason = "mainnet xpub is not accepted";
constexpr std::string_view kAddrDescriptorReason = "invalid addr descriptor";
constexpr std::string_view kDescriptorNetworkReason = "descriptor belongs to another network";
constexpr std::string_view kWpkhReason = "only wpkh(test xpub/0/*) descriptors are supported";
constexpr std::string_view kFormatReason =
    "format does not match a supported address, test xpub, addr descriptor, or wpkh descriptor";

// The unexpected value converts to a Result of any type, so the void checks and watch_only itself
// can both return it directly.
std::unexpected<SecurityError> refuse(std::string_view reason) {
  return fail(SecurityError::invalid_watch_only_import(std::string(reason)));
}

// The prefix is part of the text hashed into the wallet id, so respelling it would give the same
// source a different id.
struct WatchNetwork {
  bitcoin::Network network;
  std::string_view id_prefix;  // the network's name with a capital first letter
};

std::optional<WatchNetwork> watch_network(std::string_view name) {
  if (name == "signet") return WatchNetwork{bitcoin::Network::signet, "Signet"};
  if (name == "regtest") return WatchNetwork{bitcoin::Network::regtest, "Regtest"};
  return std::nullopt;
}

// Case-insensitive for ASCII letters only; anywhere in the text.
bool has_private_marker(std::string_view source) {
  std::string lower(source);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  // The markers are lower case, hence the folding above. This runs before any parser, so
  // "wpkh(tprv..." is refused for holding a private key and not for its format.
  for (std::string_view marker : {"xprv", "tprv", "prv(", "priv"})
    if (lower.find(marker) != std::string::npos) return true;
  return false;
}

// An address of any network, then valid for the chosen one. Two reasons: unparsable, foreign.
Result<void> check_address(std::string_view text, bitcoin::Network network, std::string_view invalid,
                           std::string_view foreign) {
  // Parsing does not depend on the chosen network, so a well-formed address of another network
  // gets `foreign` and garbage gets `invalid`. The caller passes both texts because plain
  // addresses and addr() descriptors word them differently.
  const auto address = bitcoin::parse_address(text);
  if (!address) return refuse(invalid);
  if (!bitcoin::address_is_valid_for(*address, network)) return refuse(foreign);
  return {};
}

// Takes no network: the key is only told apart as main or not, so the same test key passes for
// signet and for regtest.
Result<void> check_xpub(std::string_view text) {
  const auto key = bitcoin::bip32::parse_public(text);
  if (!key) return refuse(kXpubReason);
  if (key->network == bitcoin::NetworkKind::main) return refuse(kMainnetXpubReason);
  return {};
}

// "wpkh(" + test-network key + any path text ending in "/0/*" + ")"; `inner` is the text
// between the parentheses. The path between the key and "/0/*" is not examined.
Result<void> check_wpkh_inner(std::string_view source, std::string_view inner) {
  const auto key = bitcoin::bip32::parse_public(inner.substr(0, inner.find('/')));
  if (!key) return refuse(kWpkhReason);
  if (source.size() < 10 || !inner.ends_with("/0/*")) return refuse(kWpkhReason);
  if (key->network == bitcoin::NetworkKind::main) return refuse(kMainnetXpubReason);
  return {};
}

Result<void> check_descriptor(std::string_view source, bitcoin::Network network) {
  if (source.size() < 5) return refuse(kFormatReason);
  // A text that starts with "addr(" and ends with ")" has at least 6 characters, so size - 6
  // cannot wrap; "addr()" yields an empty address, left to check_address. Anything after the
  // closing parenthesis, such as a "#" checksum, fails ends_with and gets the format reason.
  if (source.starts_with("addr(") && source.ends_with(")"))
    return check_address(source.substr(5, source.size() - 6), network, kAddrDescriptorReason,
                         kDescriptorNetworkReason);
  if (source.starts_with("wpkh(") && source.ends_with(")"))
    return check_wpkh_inner(source, source.substr(5, source.size() - 6));
  return refuse(kFormatReason);
}

Result<void> check_source(std::string_view source, std::string_view format, bitcoin::Network network) {
  if (format == "address") return check_address(source, network, kAddressReason, kAddressNetworkReason);
  if (format == "xpub") return check_xpub(source);
  if (format == "descriptor") return check_descriptor(source, network);
  return refuse(kFormatReason);
}

// The wallet id of SHA-256("Signet:" or "Regtest:" + source).
std::string watch_only_id(std::string_view id_prefix, std::string_view source) {
  std::string text(id_prefix);
  text += ':';
  text += source;
  const auto digest = hash::sha256(as_bytes(text));
  return velmorant_identity::wallet_id(digest);
}

}  // namespace

Result<PublicWalletInfo> watch_only(std::string_view source, std::string_view format,
                                    std::string_view network, std::string name) {
  const auto net = watch_network(network);
  if (!net) return refuse(kNetworkReason);

  const std::string_view trimmed = unicode::trim_white_space(source);
  // Measured after trimming, so surrounding white space neither counts towards the limit nor makes
  // a blank source pass as non-empty.
  if (trimmed.empty() || trimmed.size() > kMaxWatchOnlySourceBytes) return refuse(kSizeReason);
  if (has_private_marker(trimmed)) return refuse(kPrivateReason);
  if (auto checked = check_source(trimmed, format, net->network); !checked) return fail(std::move(checked.error()));
  // Every accepted source is printable ASCII but for the unexamined path text of a wpkh
  // descriptor; the record is written as JSON text, so it must be UTF-8 throughout.
  if (!unicode::is_valid_utf8(trimmed)) return refuse(kFormatReason);

  PublicWalletInfo record;
  record.wallet_id = watch_only_id(net->id_prefix, trimmed);
  record.wallet_name = default_wallet_name();
  record.bitcoin_test_account = std::string(trimmed);
  record.protocol_version = 1;
  record.crypto_suite = std::string(kWatchOnlySuite);
  record.backup_verified = true;
  record.wallet_kind = WalletKind::watch_only;
  // Has to be set: a default WalletCapabilities allows everything, including signing and
  // withdrawing.
  record.capabilities = WalletCapabilities::none();
  record.watch_only_source = std::string(trimmed);
  record.watch_only_format = std::string(format);
  record.watch_only_network = std::string(network);
  // Runs last, on the complete record; a refused name discards the record and passes on its own
  // error instead of a watch-only reason.
  if (auto named = set_public_wallet_name(record, std::move(name)); !named) return fail(std::move(named.error()));
  return record;
}

}  // namespace velmorant::wallet
