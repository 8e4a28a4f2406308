/*
 * Turns a recovery phrase into BIP84 keys and the public record of an account. master builds the
 * root key from phrase and passphrase; owned_key takes such a root and a path and gives one
 * signing key; derive_public_account calls master itself, derives the account and then works from
 * its public half. Signing and the published descriptors both take their prefix from account_path,
 * so a change there moves both together.
 */
#include "bitcoin/account.hpp"

#include "bitcoin/address.hpp"
#include "common/codec.hpp"
#include "error/broken_invariant.hpp"
#include "recovery/mnemonic.hpp"

namespace velmorant {

json::Value to_json(const PublicBitcoinAccount& a) {
  json::Value v = json::Value::object();
  v["network"] = a.network;
  v["account_xpub"] = a.account_xpub;
  v["receive_descriptor"] = a.receive_descriptor;
  v["change_descriptor"] = a.change_descriptor;
  v["first_receive_address"] = a.first_receive_address;
  v["first_change_address"] = a.first_change_address;
  return v;
}

std::string write_json(const PublicBitcoinAccount& account) { return json::write(to_json(account)); }

namespace bitcoin {
namespace {

using bip32::kHardened;

// Hardening sets an index's top bit, which small numbers leave clear, so OR acts as addition here.
// On signet the result is 84'/1'/0'.
bip32::DerivationPath account_path(Network network) {
  return {84 | kHardened, coin_type(network) | kHardened, 0 | kHardened};
}

// "wpkh([fingerprint/84'/coin'/0']xpub/{branch}/*)"
std::string descriptor(const bip32::Fingerprint& fingerprint, const bip32::DerivationPath& path,
                       std::string_view xpub, std::string_view tail) {
  std::string out;
  out.append("wpkh([");
  out.append(codec::hex_encode(fingerprint));
  // No slash is added between the fingerprint and the path, so path_suffix has to bring its own
  // leading one.
  out.append(bip32::path_suffix(path));
  out.push_back(']');
  out.append(xpub);
  // The tail carries the branch, the wildcard and the parenthesis that closes "wpkh(".
  out.append(tail);
  return out;
}

}  // namespace

Result<bip32::ExtendedPrivateKey> master(std::string_view phrase, std::string_view passphrase,
                                         Network network) {
  auto mnemonic = recovery::parse_phrase(phrase);
  if (!mnemonic) return fail(SecurityError::invalid_psbt("invalid recovery phrase"));
  auto seed = mnemonic->seed(passphrase);
  if (!seed) return fail(SecurityError::crypto_failed());
  // Only the network's kind enters the key, so networks of one kind share the same master key for
  // a phrase.
  auto key = bip32::master_from_seed(seed->bytes(), kind_of(network));
  if (!key) return fail(SecurityError::crypto_failed());
  return std::move(*key);
}

Result<OwnedKey> owned_key(const bip32::ExtendedPrivateKey& master_key, Network network,
                           const bip32::DerivationPath& path) {
  const bip32::DerivationPath account = account_path(network);
  // The length is tested first because the later terms index up to path[4]. On signet
  // 84'/1'/0'/1/7 passes, while on mainnet the same path fails at path[1]. Comparing path[3] with
  // plain 0 and 1 also refuses hardened branches.
  const bool owned = path.size() == 5 && path[0] == account[0] && path[1] == account[1] &&
                     path[2] == account[2] && (path[3] == 0 || path[3] == 1) &&
                     !bip32::is_hardened(path[4]);
  if (!owned) return fail(SecurityError::invalid_psbt("input is not an owned BIP84 key"));
  auto key = bip32::derive_path(master_key, path);
  if (!key) return fail(SecurityError::invalid_psbt("input derivation is invalid"));
  OwnedKey out;
  // Read before the next line moves the secret out of key.
  out.public_key = key->public_key();
  out.secret_key = std::move(key->secret_key);
  return out;
}

Result<PublicBitcoinAccount> derive_public_account(std::string_view phrase,
                                                   std::string_view passphrase,
                                                   std::string_view network_name) {
  auto net = network(network_name);
  if (!net) return fail(net.error());
  auto master_key = master(phrase, passphrase, *net);
  if (!master_key) return fail(master_key.error());
  const bip32::DerivationPath path = account_path(*net);
  auto account = bip32::derive_path(*master_key, path);
  if (!account) return fail(SecurityError::crypto_failed());
  const bip32::ExtendedPublicKey xpub = account->to_public();
  // The fingerprint is the master key's, not the account key's, because the origin path in the
  // descriptors starts at the master.
  const auto fingerprint = master_key->fingerprint();

  PublicBitcoinAccount out;
  out.network = std::string(network_name);
  out.account_xpub = xpub.to_string();
  // account_xpub must already be filled, since both descriptors embed it.
  out.receive_descriptor = descriptor(fingerprint, path, out.account_xpub, "/0/*)");
  out.change_descriptor = descriptor(fingerprint, path, out.account_xpub, "/1/*)");
  // The first keys of both branches, by public derivation from the account key (the same
  // keys as private derivation, without handling another secret).
  static const bip32::DerivationPath kFirstReceive = {0, 0};
  static const bip32::DerivationPath kFirstChange = {1, 0};
  auto receive = bip32::derive_path(xpub, kFirstReceive);
  auto change = bip32::derive_path(xpub, kFirstChange);
  if (!receive || !change) return fail(SecurityError::crypto_failed());
  out.first_receive_address = p2wpkh_address(receive->public_key, *net);
  out.first_change_address = p2wpkh_address(change->public_key, *net);
  return out;
}

}  // namespace bitcoin
}  // namespace velmorant
