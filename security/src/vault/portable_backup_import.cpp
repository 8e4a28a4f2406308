#include "vault/portable_backup_import.hpp"

#include <array>

#include "common/aead.hpp"
#include "common/codec.hpp"
#include "common/json.hpp"
#include "identity/identity.hpp"
#include "vault/portable_backup.hpp"
#include "vault/secret_text.hpp"
#include "vault/vault_cipher.hpp"
#include "vault/vault_file.hpp"
#include "vault/vault_key.hpp"
#include "vault/vault_store.hpp"
#include "wallet/keys.hpp"

namespace velmorant::vault {
namespace {

// The public parts of a backup file, read strictly.
struct BackupFields {
  std::uint64_t version = 0;
  std::string crypto_suite;
  KdfMetadata kdf;
  std::string salt;
  std::string nonce;
  std::string ciphertext;
};

constexpr std::string_view kRecord = "PortableBackup";

std::optional<std::string> read_kdf(const json::Value& value, KdfMetadata& kdf) {
  json::ObjectReader r(value, "KdfMetadata", json::UnknownKeys::Refuse,
                       {"name", "memory_kib", "iterations", "parallelism"});
  kdf.name = r.required_string("name").value_or("");
  // Any unsigned value is read; only the defaults are accepted afterwards.
  const auto number = [&](std::string_view key) { return r.required_uint(key).value_or(0); };
  const std::uint64_t memory = number("memory_kib");
  const std::uint64_t iterations = number("iterations");
  const std::uint64_t lanes = number("parallelism");
  if (auto err = r.finish()) return err;
  const bool fits = memory <= UINT32_MAX && iterations <= UINT32_MAX && lanes <= UINT32_MAX;
  kdf.memory_kib = fits ? static_cast<std::uint32_t>(memory) : 0;
  kdf.iterations = fits ? static_cast<std::uint32_t>(iterations) : 0;
  kdf.parallelism = fits ? static_cast<std::uint32_t>(lanes) : 0;
  return std::nullopt;
}

Result<BackupFields> read_fields(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return fail(SecurityError::serialization(parsed.error()));
  json::ObjectReader r(*parsed, std::string(kRecord), json::UnknownKeys::Refuse,
                       {"version", "crypto_suite", "kdf", "salt", "nonce", "ciphertext"});
  BackupFields fields;
  fields.version = r.required_uint("version").value_or(0);
  fields.crypto_suite = r.required_string("crypto_suite").value_or("");
  if (const json::Value* kdf = r.required("kdf")) {
    if (auto err = read_kdf(*kdf, fields.kdf)) r.fail(*err);
  }
  fields.salt = r.required_string("salt").value_or("");
  fields.nonce = r.required_string("nonce").value_or("");
  fields.ciphertext = r.required_string("ciphertext").value_or("");
  if (auto err = r.finish()) return fail(SecurityError::serialization(*err));
  return fields;
}

// The two halves of the decrypted object, as views into the plaintext.
struct PlaintextParts {
  std::string_view public_record;
  std::string_view private_payload;
};

std::optional<PlaintextParts> split_plaintext(const Secret& plaintext) {
  auto members = secret_text::scan_object(plaintext.view());
  if (!members || members->size() != 2) return std::nullopt;
  std::optional<std::string_view> public_record, private_payload;
  for (const auto& m : *members) {
    if (m.kind != secret_text::Member::Kind::Other) return std::nullopt;
    std::optional<std::string_view>* slot = m.name.view() == "public"    ? &public_record
                                            : m.name.view() == "private" ? &private_payload
                                                                         : nullptr;
    if (slot == nullptr || *slot) return std::nullopt;
    *slot = m.value;
  }
  if (!public_record || !private_payload) return std::nullopt;
  return PlaintextParts{*public_record, *private_payload};
}

std::string public_text(const ed25519::SigningKey& key) { return codec::base64_encode(key.public_key()); }

// The wallet of the decrypted secrets, accepted only when its keys give the carried record:
// the wallet id, identity address and the three public keys from the private keys, and the
// phrase (with the carried passphrase) giving the same identity and transaction keys. The
// Bitcoin account is the one the secrets derive: a record naming another one is refused as
// invalid (the password was right, so it is no failed unlock). A payload without a passphrase
// whose phrase alone does not give the keys is a legacy wallet: its keys are taken as they are
// and the flag is kept, and since its account cannot be derived without the passphrase, the
// record's account is dropped rather than trusted (the passphrase migration derives it).
Result<Wallet> rebuild(PublicWalletInfo record, PrivatePayload payload) {
  const auto refuse = [] { return fail(SecurityError::vault_authentication_failed()); };
  if (record.wallet_kind != WalletKind::full || record.watch_only_source || record.watch_only_format ||
      record.watch_only_network)
    return refuse();

  const bool carries_passphrase = payload.bip39_passphrase.has_value();
  auto rebuilt = private_wallet_of(std::move(payload));
  if (!rebuilt) return fail(rebuilt.error());
  PrivateWallet secrets = std::move(*rebuilt);

  const auto& identity = secrets.identity_key.public_key();
  auto address = velmorant_identity::address_from_public_key(identity);
  if (!address) return fail(address.error());
  if (record.wallet_identity_public_key != public_text(secrets.identity_key) ||
      record.transaction_public_key != public_text(secrets.transaction_key) ||
      record.device_public_key != public_text(secrets.device_key) ||
      record.wallet_id != velmorant_identity::wallet_id(identity) || record.velmorant_address != *address)
    return refuse();

  auto derived = wallet::from_mnemonic_with_passphrase(secrets.mnemonic.view(), secrets.bip39_passphrase.view());
  if (!derived) {
    if (derived.error().is(SecurityError::Kind::InvalidRecoveryPhrase)) return refuse();
    return fail(derived.error());
  }
  const PublicWalletInfo& expected = derived->public_info;
  const bool same_keys = expected.wallet_identity_public_key == record.wallet_identity_public_key &&
                         expected.transaction_public_key == record.transaction_public_key;
  if (carries_passphrase || same_keys) {
    if (!same_keys) return refuse();
    if (expected.bitcoin_test_account != record.bitcoin_test_account)
      return fail(SecurityError::invalid_signing_request());
  } else {
    secrets.legacy_passphrase = true;
    record.bitcoin_test_account.clear();
  }
  if (record.protocol_version != expected.protocol_version || record.crypto_suite != expected.crypto_suite ||
      record.capabilities != expected.capabilities)
    return refuse();
  return Wallet{std::move(record), std::move(secrets)};
}

bool accepted(const BackupFields& fields) {
  return fields.version == kVaultVersion && fields.crypto_suite == kPortableBackupSuite &&
         fields.kdf == KdfMetadata{};
}

}  // namespace

Result<Wallet> open_portable_backup(std::string_view text, const Secret& password) {
  if (text.size() > kMaxPortableBackupText) return fail(SecurityError::unsupported_vault_format());
  auto fields = read_fields(text);
  if (!fields) return fail(fields.error());
  if (!accepted(*fields)) return fail(SecurityError::unsupported_vault_format());

  const auto salt = codec::base64_decode(fields->salt);
  const auto nonce = codec::base64_decode(fields->nonce);
  if (!salt || salt->size() != kSaltSize || !nonce || nonce->size() != kNonceSize)
    return fail(SecurityError::unsupported_vault_format());
  if (fields->ciphertext.size() > kMaxPortableBackupCiphertext / 3 * 4 + 4)
    return fail(SecurityError::unsupported_vault_format());
  const auto sealed = codec::base64_decode(fields->ciphertext);
  if (!sealed || sealed->size() <= aead::kTagSize || sealed->size() > kMaxPortableBackupCiphertext)
    return fail(SecurityError::unsupported_vault_format());

  auto key = derive_key(password, *salt);
  if (!key) {
    // The length rule is not revealed here: a short password is just a wrong one.
    if (key.error().is(SecurityError::Kind::WeakPassword)) return fail(SecurityError::vault_authentication_failed());
    return fail(key.error());
  }
  std::optional<Secret> plaintext = aead::open(key->bytes(), *nonce, as_bytes(kPortableBackupSuite), *sealed);
  key->clear();
  if (!plaintext) return fail(SecurityError::vault_authentication_failed());

  const auto parts = split_plaintext(*plaintext);
  if (!parts) return fail(SecurityError::vault_authentication_failed());
  auto public_value = json::parse(parts->public_record);
  if (!public_value) return fail(SecurityError::vault_authentication_failed());
  auto record = public_wallet_info_from_json(*public_value);
  if (!record) return fail(SecurityError::vault_authentication_failed());
  auto payload = read_private_payload(parts->private_payload);
  if (!payload) return fail(SecurityError::vault_authentication_failed());
  return rebuild(std::move(*record), std::move(*payload));
}

std::optional<Secret> recovery_key_from_text(std::string_view typed) {
  constexpr std::size_t kKeyTextSize = 44;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  Secret key(kKeyTextSize);
  std::size_t n = 0;
  for (const char c : typed) {
    if (blank(c)) continue;
    if (n == kKeyTextSize) return std::nullopt;
    key.bytes()[n++] = static_cast<std::uint8_t>(c);
  }
  if (n != kKeyTextSize) return std::nullopt;
  auto bytes = secret_text::base64_decode(key.view());
  if (!bytes || bytes->size() != 32) return std::nullopt;
  return key;
}

}  // namespace velmorant::vault

namespace velmorant {

Result<Wallet> VaultStore::import_portable_backup(std::string_view backup, const Secret& backup_password,
                                                  const Secret& password, std::string_view wallet_name) const {
  // The name is checked first: a refused name costs no key derivation.
  PublicWalletInfo named;
  if (auto ok = wallet::set_public_wallet_name(named, std::string(wallet_name)); !ok) return fail(ok.error());
  auto opened = vault::open_portable_backup(backup, backup_password);
  if (!opened) return fail(opened.error());
  opened->public_info.wallet_name = std::move(named.wallet_name);
  opened->public_info.backup_verified = true;
  auto saved = restore_wallet(*opened, password);
  if (!saved) return fail(saved.error());
  opened->public_info = std::move(*saved);
  return opened;
}

}  // namespace velmorant
