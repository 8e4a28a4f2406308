#include <algorithm>
#include <span>

#include "common/codec.hpp"
#include "device/device_key.hpp"
#include "identity/identity.hpp"
#include "vault/hex_text.hpp"
#include "vault/secret_text.hpp"
#include "vault/vault_cipher.hpp"
#include "vault/vault_store.hpp"
#include "wallet/keys.hpp"

namespace velmorant {
namespace {

bool well_formed_wallet_id(std::string_view id) {
  return vault::is_hex_text(id, 32);
}

std::string public_text(std::span<const std::uint8_t> key) { return codec::base64_encode(key); }

}  // namespace

Result<Wallet> VaultStore::unlock(std::string_view wallet_id, const Secret& password) const {
  if (!well_formed_wallet_id(wallet_id)) return fail(SecurityError::invalid_wallet_id());
  auto file = load();
  if (!file) return fail(file.error());
  const auto entry = std::ranges::find_if(file->wallets,
                                          [&](const VaultEntry& e) { return e.wallet_id == wallet_id; });
  if (entry == file->wallets.end()) return fail(SecurityError::wallet_not_found());
  if (entry->public_info.wallet_kind != WalletKind::full) return fail(SecurityError::watch_only_unsupported());

  auto payload = vault::decrypt(*entry, password, *provider_);
  if (!payload) return fail(payload.error());

  const bool stored_passphrase = payload->bip39_passphrase.has_value();
  auto rebuilt = vault::private_wallet_of(std::move(*payload));
  if (!rebuilt) return fail(rebuilt.error());
  PrivateWallet private_wallet = std::move(*rebuilt);

  // The public record is stored in clear beside the sealed secrets: it is taken only when the
  // secrets give it. Its id, identity address and three public keys must be those of the
  // private keys. The secrets opened, so the password was right: a record that does not match
  // them is a damaged entry, not a wrong password (nothing for the caller to count).
  const PublicWalletInfo& record = entry->public_info;
  const auto& identity = private_wallet.identity_key.public_key();
  auto address = velmorant_identity::address_from_public_key(identity);
  if (!address) return fail(address.error());
  if (record.wallet_id != entry->wallet_id || record.wallet_id != velmorant_identity::wallet_id(identity) ||
      record.velmorant_address != *address || record.wallet_identity_public_key != public_text(identity) ||
      record.transaction_public_key != public_text(private_wallet.transaction_key.public_key()) ||
      record.device_public_key != public_text(private_wallet.device_key.public_key()))
    return fail(SecurityError::unsupported_vault_format());

  // The phrase with the stored passphrase (the empty one when the entry records none) gives the
  // Bitcoin account. An entry without a passphrase whose phrase alone does not give its keys
  // is a legacy wallet, whose account cannot be derived until its passphrase is migrated;
  // every other entry's record must name the account its secrets derive.
  auto derived = wallet::from_mnemonic_with_passphrase(private_wallet.mnemonic.view(),
                                                       private_wallet.bip39_passphrase.view());
  if (!derived) return fail(derived.error());
  if (!stored_passphrase)
    private_wallet.legacy_passphrase =
        derived->public_info.wallet_identity_public_key != record.wallet_identity_public_key ||
        derived->public_info.transaction_public_key != record.transaction_public_key;
  if (!private_wallet.legacy_passphrase && derived->public_info.bitcoin_test_account != record.bitcoin_test_account)
    return fail(SecurityError::unsupported_vault_format());
  return Wallet{record.clone(), std::move(private_wallet)};
}

Result<void> VaultStore::remove_wallet(std::string_view wallet_id, const Secret& password) const {
  // One load-change-write: no other writer comes between the check and the removal.
  const auto held = hold_write_lock(false);
  if (!held) return fail(held.error());
  auto file = load();
  if (!file) return fail(file.error());
  const auto same_id = [&](const VaultEntry& e) { return e.wallet_id == wallet_id; };
  const bool watch_only = std::ranges::any_of(file->wallets, [&](const VaultEntry& e) {
    return same_id(e) && e.public_info.wallet_kind == WalletKind::watch_only;
  });
  if (watch_only) {
    std::erase_if(file->wallets, same_id);
    return atomic_write(*file);
  }

  {
    // The password is checked and the secrets released (wiped) before anything is removed.
    auto unlocked = unlock(wallet_id, password);
    if (!unlocked) return fail(unlocked.error());
    if (!unlocked->public_info.backup_verified) return fail(SecurityError::invalid_signing_request());
  }

  auto fresh = load();
  if (!fresh) return fail(fresh.error());
  // The wallet's keyring item goes with its entry.
  const auto items_before = vault::key_items_of(*fresh);
  if (std::erase_if(fresh->wallets, same_id) == 0) return fail(SecurityError::wallet_not_found());
  return write_keeping_key_items(*fresh, items_before);
}

Result<Wallet> VaultStore::migrate_bip39_passphrase(std::string_view wallet_id, const Secret& password,
                                                    const Secret& passphrase) const {
  auto stored = unlock(wallet_id, password);
  if (!stored) return fail(stored.error());
  return migrate_bip39_passphrase(std::move(*stored), password, passphrase);
}

Result<Wallet> VaultStore::migrate_bip39_passphrase(Wallet stored, const Secret& password,
                                                    const Secret& passphrase) const {
  if (passphrase.empty() || !stored.private_wallet.legacy_passphrase)
    return fail(SecurityError::legacy_passphrase_migration_required());

  auto derived = wallet::from_mnemonic_with_passphrase(stored.private_wallet.mnemonic.view(), passphrase.view());
  if (!derived) return fail(derived.error());
  const PublicWalletInfo& was = stored.public_info;
  const PublicWalletInfo& now = derived->public_info;
  // A legacy wallet imported from a backup carries no Bitcoin account (it could not be derived
  // without the passphrase): the keys decide, and the migration records the derived account.
  const bool account_known = !was.bitcoin_test_account.empty();
  if (now.wallet_identity_public_key != was.wallet_identity_public_key ||
      now.transaction_public_key != was.transaction_public_key || now.wallet_id != was.wallet_id ||
      (account_known && now.bitcoin_test_account != was.bitcoin_test_account))
    return fail(SecurityError::vault_authentication_failed());

  // The stored record and device key stay; the keys and passphrase come from the derivation.
  PrivateWallet migrated_private = std::move(derived->private_wallet);
  const ByteView device_seed = stored.private_wallet.device_key.seed();
  migrated_private.device_key =
      DeviceKey::from_bytes(std::span<const std::uint8_t, 32>(device_seed.data(), 32)).into_signing_key();
  migrated_private.legacy_passphrase = false;
  Wallet migrated{stored.public_info.clone(), std::move(migrated_private)};
  if (!account_known) migrated.public_info.bitcoin_test_account = now.bitcoin_test_account;

  if (auto saved = save_wallet(migrated, password); !saved) return fail(saved.error());
  return migrated;
}

}  // namespace velmorant
