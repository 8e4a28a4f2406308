/*
 * Converts a wallet's private half to and from its payload, and seals that payload into a vault
 * entry or opens it again. encrypt derives a key from the password and a new salt; with the
 * provider enabled a random data key does the sealing and reaches the provider only in masked
 * form, otherwise the password key seals directly. decrypt goes the same way back and chooses its
 * branch by whether the entry carries a handle. Both build the additional data from the wallet id,
 * and it must match for the ciphertext to open.
 */
#include "vault/vault_cipher.hpp"

#include "common/aead.hpp"
#include "common/codec.hpp"
#include "common/random.hpp"
#include "secure_storage/missing_key.hpp"
#include "vault/secret_text.hpp"
#include "vault/vault_key.hpp"
#include "wallet/keys.hpp"

namespace velmorant::vault {

PrivatePayload payload_of(const PrivateWallet& wallet) {
  PrivatePayload payload{
      wallet.mnemonic.clone(),
      std::nullopt,
      secret_text::base64_encode(wallet.identity_key.seed()),
      secret_text::base64_encode(wallet.transaction_key.seed()),
      secret_text::base64_encode(wallet.device_key.seed()),
  };
  // A legacy passphrase is left out of the payload, so private_wallet_of later sees none and
  // cannot tell this case from the payload alone.
  if (!wallet.legacy_passphrase) payload.bip39_passphrase = wallet.bip39_passphrase.clone();
  return payload;
}

namespace {

// One of the payload's base64 key texts as its 32 bytes.
std::optional<Secret> key_secret(const Secret& text) {
  auto bytes = secret_text::base64_decode(text.view());
  // The size check is what lets key_span build its fixed 32-byte view without looking again.
  if (!bytes || bytes->size() != 32) return std::nullopt;
  return bytes;
}

// The view borrows the key's memory, so the Secret must outlive it; private_wallet_of keeps its
// three keys as locals for the whole call.
std::span<const std::uint8_t, 32> key_span(const Secret& key) {
  return std::span<const std::uint8_t, 32>(key.data(), 32);
}

}  // namespace

Result<PrivateWallet> private_wallet_of(PrivatePayload payload) {
  auto identity = key_secret(payload.wallet_identity_private_key);
  if (!identity) return fail(SecurityError::vault_authentication_failed());
  auto transaction = key_secret(payload.transaction_private_key);
  if (!transaction) return fail(SecurityError::vault_authentication_failed());
  auto device = key_secret(payload.device_private_key);
  if (!device) return fail(SecurityError::vault_authentication_failed());
  Secret passphrase = payload.bip39_passphrase ? std::move(*payload.bip39_passphrase) : Secret();
  return wallet::private_from_bytes_with_passphrase(std::move(payload.mnemonic), std::move(passphrase),
                                                    key_span(*identity), key_span(*transaction),
                                                    key_span(*device));
}

Result<VaultEntry> encrypt(const Wallet& wallet, const Secret& password,
                           const SecureStorageProvider& provider,
                           const SecureStorageProvider::HandleNote& note) {
  const std::string& wallet_id = wallet.public_info.wallet_id;

  // The plaintext lives in wiping containers only and is wiped on every exit.
  std::optional<Secret> plaintext = write_private_payload(payload_of(wallet.private_wallet));
  if (!plaintext) return fail(SecurityError::serialization("wallet secret is not valid UTF-8"));

  auto salt = os_random::array<kSaltSize>();
  if (!salt) return fail(SecurityError::crypto_failed());
  // A new nonce for each call matters because AES-GCM loses its protection when one nonce is used
  // twice under the same key.
  auto nonce = os_random::array<kNonceSize>();
  if (!nonce) return fail(SecurityError::crypto_failed());

  auto password_key = derive_key(password, *salt);
  if (!password_key) return fail(password_key.error());

  auto data_key = os_random::secret(kKeySize);
  if (!data_key) return fail(SecurityError::crypto_failed());

  std::optional<std::string> handle_text;
  // Points at the key that will seal. Both candidates live until the function returns, so the
  // pointer stays valid.
  const Secret* cipher_key = &*password_key;
  if (provider.is_enabled()) {
    // The lambda limits the life of the masked key to the provider call. Since the provider gets
    // only the masked form, neither the keyring item nor the password is enough alone to recover
    // the data key.
    Result<Bytes> handle = [&] {
      const Secret wrapped = mask_key(*password_key, *data_key);
      return note ? provider.protect_key_noting(wrapped.bytes(), wallet_id, note)
                  : provider.protect_key(wrapped.bytes(), wallet_id);
    }();
    if (!handle) return fail(handle.error());
    // From here on a keyring item exists although no entry has been returned yet; a caller that
    // passed a note has already been told its handle.
    handle_text = codec::base64_encode(*handle);
    cipher_key = &*data_key;
  }

  const std::string aad = entry_aad(wallet_id);
  auto sealed = aead::seal(cipher_key->bytes(), *nonce, as_bytes(aad), plaintext->bytes());
  // Cleared before the result is checked, so neither the failure exit nor the building of the
  // entry runs with the plaintext still held.
  plaintext->clear();
  if (!sealed) return fail(SecurityError::crypto_failed());

  VaultEntry entry;
  entry.wallet_id = wallet_id;
  entry.public_info = wallet.public_info.clone();
  entry.salt = codec::base64_encode(*salt);
  entry.nonce = codec::base64_encode(*nonce);
  entry.ciphertext = codec::base64_encode(*sealed);
  entry.os_protected_key = std::move(handle_text);
  // decrypt compares this text with the current provider when the entry has a handle, and with
  // default_protection_provider() when it has none.
  entry.protection_provider = provider.protection_identifier();
  return entry;
}

Result<PrivatePayload> decrypt(const VaultEntry& entry, const Secret& password,
                               const SecureStorageProvider& provider) {
  const auto salt = codec::base64_decode(entry.salt);
  if (!salt) return fail(SecurityError::unsupported_vault_format());
  const auto nonce = codec::base64_decode(entry.nonce);
  if (!nonce) return fail(SecurityError::unsupported_vault_format());
  // A salt that is not 16 bytes or a nonce that is not 12 is refused here, before the key
  // derivation runs.
  if (nonce->size() != kNonceSize || salt->size() != kSaltSize)
    return fail(SecurityError::unsupported_vault_format());
  const auto sealed = codec::base64_decode(entry.ciphertext);
  if (!sealed) return fail(SecurityError::unsupported_vault_format());

  auto password_key = derive_key(password, *salt);
  if (!password_key) {
    // The length rule is not revealed here: a short password is just a wrong one.
    if (password_key.error().is(SecurityError::Kind::WeakPassword))
      return fail(SecurityError::vault_authentication_failed());
    return fail(password_key.error());
  }

  const bool enabled = provider.is_enabled();
  Secret cipher_key;
  if (entry.os_protected_key) {
    if (!enabled) return fail(SecurityError::os_protection_unavailable());
    if (provider.protection_identifier() != entry.protection_provider)
      return fail(SecurityError::unsupported_vault_format());
    const auto handle = codec::base64_decode(*entry.os_protected_key);
    if (!handle) return fail(SecurityError::vault_authentication_failed());
    auto wrapped = provider.unprotect_key(*handle, entry.wallet_id);
    if (!wrapped) {
      // An item the default keyring does not hold is looked for in every keyring: only when none
      // holds it is the key missing (only the recovery words help then); in another keyring or a
      // locked one the user can make it reachable again.
      SecurityError why = secure_storage::explain_unprotect_failure(provider, *handle, entry.wallet_id,
                                                                    std::move(wrapped.error()));
      // These four kinds tell the user something about the keyring and are passed on as they are.
      // Any other provider failure becomes the same answer as a wrong password.
      if (why.is(SecurityError::Kind::OsProtectionUnavailable) || why.is(SecurityError::Kind::DpapiDecryptFailed) ||
          why.is(SecurityError::Kind::WalletKeyMissing) || why.is(SecurityError::Kind::WalletKeyInOtherKeyring))
        return fail(std::move(why));
      return fail(SecurityError::vault_authentication_failed());
    }
    if (wrapped->size() != kKeySize) return fail(SecurityError::vault_authentication_failed());
    // The same masking that encrypt applied gives the data key back. A wrong password raises no
    // error here; it yields a wrong key, which aead::open then rejects.
    cipher_key = mask_key(*password_key, *wrapped);
  } else {
    // Without a handle the entry must carry the default provider text. An enabled provider must
    // also accept password-only entries; a disabled one needs only the matching text. The two
    // refusals differ: OsProtectionUnavailable when enabled, UnsupportedVaultFormat when not.
    const bool password_only = entry.protection_provider == default_protection_provider();
    if (enabled) {
      if (!provider.accepts_password_only() || !password_only)
        return fail(SecurityError::os_protection_unavailable());
    } else if (!password_only) {
      return fail(SecurityError::unsupported_vault_format());
    }
    cipher_key = std::move(*password_key);
  }

  const std::string aad = entry_aad(entry.wallet_id);
  std::optional<Secret> plaintext = aead::open(cipher_key.bytes(), *nonce, as_bytes(aad), *sealed);
  if (!plaintext) return fail(SecurityError::vault_authentication_failed());

  auto payload = read_private_payload(plaintext->view());
  if (!payload) return fail(SecurityError::vault_authentication_failed());
  return std::move(*payload);
}

bool key_item_missing(const VaultEntry& entry, const SecureStorageProvider& provider) {
  if (!entry.os_protected_key || !provider.is_enabled()) return false;
  if (provider.protection_identifier() != entry.protection_provider) return false;
  const auto handle = codec::base64_decode(*entry.os_protected_key);
  if (!handle) return false;
  auto found = provider.unprotect_key(*handle, entry.wallet_id);
  if (found) return false;
  // Uses the same follow-up search as decrypt, so both judge a missing item alike; any other
  // reason gives false.
  return secure_storage::explain_unprotect_failure(provider, *handle, entry.wallet_id, std::move(found.error()))
      .is(SecurityError::Kind::WalletKeyMissing);
}

}  // namespace velmorant::vault
