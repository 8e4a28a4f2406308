/*
 * Turns a recovery phrase and passphrase into a full wallet, and signs with the keys that result.
 * The phrase becomes a seed, and the seed feeds both the labelled HMAC derivation of the identity
 * and transaction keys and the BIP32 path to the Bitcoin account; the device key alone is random.
 * A new wallet takes the same route from fresh entropy, while a stored one is rebuilt straight
 * from its key bytes. Public texts are encoded before the keys are moved into the private half.
 */
#include "wallet/keys.hpp"

#include "bitcoin/bip32.hpp"
#include "common/codec.hpp"
#include "common/hash.hpp"
#include "common/random.hpp"
#include "common/unicode.hpp"
#include "common/wipe.hpp"
#include "device/device_key.hpp"
#include "error/broken_invariant.hpp"
#include "identity/identity.hpp"
#include "recovery/mnemonic.hpp"

namespace velmorant::wallet {
namespace {

constexpr std::size_t kMaxNameScalars = 64;

std::string sign_with(const ed25519::SigningKey& key, ByteView message) {
  try {
    return codec::base64_encode(key.sign(message));
  } catch (const BrokenInvariant&) {
    broken_invariant("signature operation failed");
  }
}

// The BIP84 account key of the test networks, m/84'/1'/0', as its tpub text.
Result<std::string> test_account_xpub(ByteView seed) {
  using bitcoin::bip32::kHardened;
  auto master = bitcoin::bip32::master_from_seed(seed, bitcoin::NetworkKind::test);
  if (!master) return fail(SecurityError::crypto_failed());
  // The last element is 0 | kHardened, account 0. All three steps are hardened, so they need the
  // private master key, and the public form can be taken only at the end.
  static const bitcoin::bip32::DerivationPath kAccount = {84 | kHardened, 1 | kHardened, kHardened};
  auto account = bitcoin::bip32::derive_path(*master, kAccount);
  if (!account) return fail(SecurityError::crypto_failed());
  return account->to_public().to_string();
}

// Tests length and alphabet only. A newline is outside the alphabet, so the id stays on one line
// of the signed text.
bool enrollment_id_ok(std::string_view id) {
  if (id.size() != 36) return false;
  for (char c : id) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// Different labels give unrelated keys from one seed. Changing the prefix or a label changes the
// keys of every phrase, and unlock would then take stored wallets without a passphrase for legacy
// ones.
Secret derive(ByteView seed, std::string_view label) {
  std::string message;
  message.reserve(kKeyDerivationPrefix.size() + label.size());
  message.append(kKeyDerivationPrefix);
  message.append(label);
  Secret full = hash::hmac_sha512(seed, as_bytes(message));
  return Secret::copy_of(ByteView(full.data(), 32));
}

Result<Wallet> from_mnemonic_with_passphrase(std::string_view phrase, std::string_view passphrase) {
  auto mnemonic = recovery::validate_phrase(phrase);
  if (!mnemonic) return fail(mnemonic.error());
  auto seed = mnemonic->seed(passphrase);
  if (!seed) return fail(SecurityError::crypto_failed());

  auto identity_key = ed25519::SigningKey::from_seed(derive(seed->bytes(), kIdentityKeyLabel).bytes());
  auto transaction_key = ed25519::SigningKey::from_seed(derive(seed->bytes(), kTransactionKeyLabel).bytes());
  // Random on each call: the same phrase gives the same identity but a new device key, which is
  // why migrate_bip39_passphrase puts the stored one back.
  auto device_key = DeviceKey::generate();
  if (!device_key) return fail(device_key.error());
  auto account = test_account_xpub(seed->bytes());
  if (!account) return fail(account.error());
  // The account was the last thing derived from the seed; clearing it any earlier would break the
  // derivations above.
  seed->clear();

  auto address = velmorant_identity::address_from_public_key(identity_key.public_key());
  if (!address) return fail(address.error());

  PublicWalletInfo info;
  info.wallet_id = velmorant_identity::wallet_id(identity_key.public_key());
  info.wallet_name = default_wallet_name();
  info.wallet_identity_public_key = codec::base64_encode(identity_key.public_key());
  info.transaction_public_key = codec::base64_encode(transaction_key.public_key());
  info.device_public_key = codec::base64_encode(device_key->public_key());
  info.velmorant_address = std::move(*address);
  info.bitcoin_test_account = std::move(*account);
  info.protocol_version = kProtocolVersion;
  info.crypto_suite = std::string(kClassicalSuite);
  // remove_wallet refuses a full wallet until this is true.
  info.backup_verified = false;
  info.wallet_kind = WalletKind::full;
  info.capabilities = WalletCapabilities::all();

  PrivateWallet priv(mnemonic->canonical_text(), Secret::copy_of(passphrase), std::move(identity_key),
                     std::move(transaction_key), std::move(*device_key).into_signing_key());
  return Wallet{std::move(info), std::move(priv)};
}

Result<Wallet> create() {
  // 32 bytes are 256 bits; BIP39 adds 8 checksum bits, and 264 / 11 gives 24 words.
  auto entropy = os_random::secret(32);
  if (!entropy) return fail(SecurityError::crypto_failed());
  auto mnemonic = recovery::phrase_from_entropy(entropy->bytes());
  if (!mnemonic) return fail(SecurityError::crypto_failed());
  return from_mnemonic_with_passphrase(mnemonic->text(), "");
}

// The three spans have one type, so swapped arguments would still compile; keep the order
// identity, transaction, device.
PrivateWallet private_from_bytes_with_passphrase(Secret phrase, Secret passphrase,
                                                 std::span<const std::uint8_t, 32> identity_secret,
                                                 std::span<const std::uint8_t, 32> transaction_secret,
                                                 std::span<const std::uint8_t, 32> device_secret) {
  return PrivateWallet(std::move(phrase), std::move(passphrase), ed25519::SigningKey::from_seed(identity_secret),
                       ed25519::SigningKey::from_seed(transaction_secret),
                       ed25519::SigningKey::from_seed(device_secret));
}

std::string sign(const PrivateWallet& wallet, ByteView message) {
  return sign_with(wallet.transaction_key, message);
}

std::string sign_challenge(const PrivateWallet& wallet, ByteView message) {
  return sign_with(wallet.device_key, message);
}

Result<std::string> sign_recovery_device_enrollment(const PrivateWallet& wallet, std::string_view wallet_id,
                                                    std::string_view device_public_key,
                                                    std::string_view nonce, std::string_view expiry) {
  if (!enrollment_id_ok(wallet_id)) return fail(SecurityError::invalid_signing_request());
  if (device_public_key.empty() || nonce.empty() || expiry.empty())
    return fail(SecurityError::invalid_signing_request());
  std::string text;
  text.reserve(kEnrollmentTag.size() + wallet_id.size() + device_public_key.size() + nonce.size() +
               expiry.size() + 4);
  // A newline follows each of these four parts, hence the 4 in the reserve, and none follows the
  // expiry.
  for (std::string_view part : {kEnrollmentTag, wallet_id, device_public_key, nonce}) {
    text.append(part);
    text.push_back('\n');
  }
  text.append(expiry);
  // The identity key comes back from the phrase, so a recovered wallet can sign here although its
  // device key is new.
  return sign_with(wallet.identity_key, as_bytes(text));
}

Result<void> set_public_wallet_name(PublicWalletInfo& record, std::string name) {
  if (!unicode::is_valid_utf8(name)) return fail(SecurityError::invalid_signing_request());
  const std::string_view trimmed = unicode::trim_white_space(name);
  // Counting follows trimming, so 64 letters between two spaces pass, and a name of spaces alone
  // counts 0 and fails.
  const std::size_t scalars = unicode::scalar_count(trimmed);
  if (scalars == 0 || scalars > kMaxNameScalars) return fail(SecurityError::invalid_signing_request());
  record.wallet_name = std::string(trimmed);
  return {};
}

}  // namespace velmorant::wallet
