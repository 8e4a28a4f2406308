/*
 * Turns one wallet into a JSON text that carries what is needed to open it again, apart from the
 * password. The wallet is checked first, then the plaintext is assembled, a salt and nonce are
 * drawn, the key is derived and the plaintext sealed. The import reads the same fields and
 * compares version, suite and key-derivation settings with its own constants before it derives a
 * key.
 */
#include "vault/portable_backup.hpp"

#include "common/aead.hpp"
#include "common/codec.hpp"
#include "common/json.hpp"
#include "common/random.hpp"
#include "vault/vault_cipher.hpp"
#include "vault/vault_file.hpp"
#include "vault/vault_key.hpp"
#include "vault/vault_store.hpp"

namespace velmorant {
namespace vault {

Result<std::string> export_portable_backup(const Wallet& wallet, const Secret& password) {
  if (wallet.public_info.wallet_kind != WalletKind::full || !wallet.public_info.backup_verified)
    return fail(SecurityError::invalid_signing_request());

  std::string public_text;
  try {
    public_text = json::write(velmorant::to_json(wallet.public_info));
  } catch (const nlohmann::json::exception& ex) {
    return fail(SecurityError::serialization(ex.what()));
  }
  // {"public":...,"private":...}, only ever in wiping containers.
  Secret plaintext;
  // The import accepts exactly the members "public" and "private", each once, so a further member
  // would make the backup unreadable.
  plaintext.append(std::string_view("{\"public\":"));
  plaintext.append(public_text);
  plaintext.append(std::string_view(",\"private\":"));
  if (!append_private_payload(plaintext, payload_of(wallet.private_wallet)))
    return fail(SecurityError::serialization("wallet secret is not valid UTF-8"));
  plaintext.push_back('}');

  // A new salt for each export gives the same password a different key each time.
  auto salt = os_random::array<kSaltSize>();
  if (!salt) return fail(SecurityError::crypto_failed());
  auto nonce = os_random::array<kNonceSize>();
  if (!nonce) return fail(SecurityError::crypto_failed());

  auto key = derive_key(password, *salt);
  if (!key) return fail(key.error());

  // The suite name is authenticated along with the ciphertext, so opening needs the same bytes.
  auto sealed = aead::seal(key->bytes(), *nonce, as_bytes(kPortableBackupSuite), plaintext.bytes());
  // Cleared before the result is checked, so the secrets are wiped on failure too.
  plaintext.clear();
  if (!sealed) return fail(SecurityError::crypto_failed());

  json::Value out = json::Value::object();
  out["version"] = kVaultVersion;
  out["crypto_suite"] = std::string(kPortableBackupSuite);
  // The import refuses settings other than the KdfMetadata defaults, so changing those defaults
  // shuts out existing backups.
  out["kdf"] = to_json(VaultFile::default_file().kdf);
  out["salt"] = codec::base64_encode(*salt);
  out["nonce"] = codec::base64_encode(*nonce);
  out["ciphertext"] = codec::base64_encode(*sealed);
  try {
    return json::write(out);
  } catch (const nlohmann::json::exception& ex) {
    return fail(SecurityError::serialization(ex.what()));
  }
}

}  // namespace vault

// Uses no state of the store; the result depends on the arguments and the fresh random values.
Result<std::string> VaultStore::export_portable_backup(const Wallet& wallet,
                                                       const Secret& password) const {
  return vault::export_portable_backup(wallet, password);
}

}  // namespace velmorant
