#pragma once
// Turning a wallet's secrets into a vault entry and back: AES-256-GCM under a random data
// key that the key-protection provider keeps masked with the Argon2id password key (or
// under the password key alone when protection is not enabled).
#include "common/secret.hpp"
#include "error/security_error.hpp"
#include "secure_storage/secure_storage_provider.hpp"
#include "vault/vault_file.hpp"
#include "wallet/records.hpp"

namespace velmorant::vault {

// The payload of a wallet: its phrase, its passphrase (absent when the wallet carries the
// legacy-passphrase flag) and the base64 texts of its three 32-byte secret keys.
PrivatePayload payload_of(const PrivateWallet& wallet);

// The reverse: the private half of a wallet from its payload's texts (taken over). Each key
// text must be canonical base64 of 32 bytes, else VaultAuthenticationFailed. An absent
// passphrase gives the empty one; legacy_passphrase is left false for the caller to decide.
Result<PrivateWallet> private_wallet_of(PrivatePayload payload);

// A new entry for a full wallet: new salt, nonce and data key, and a new keyring item when
// the provider is enabled. Fails with Serialization, CryptoFailed, WeakPassword or the
// provider's own failure. A given note is told the new item's handle before the item is
// added (SecureStorageProvider::protect_key_noting); its failure is returned.
Result<VaultEntry> encrypt(const Wallet& wallet, const Secret& password,
                           const SecureStorageProvider& provider,
                           const SecureStorageProvider::HandleNote& note = {});

// Opens a stored full wallet's entry (its kind is not looked at here) and reads its payload.
// Damaged encodings: UnsupportedVaultFormat; a wrong password or any tampering:
// VaultAuthenticationFailed; keyring trouble: OsProtectionUnavailable (also for an item found
// only in a locked keyring); an item no keyring of the user holds: WalletKeyMissing; one only
// another keyring than the default holds: WalletKeyInOtherKeyring.
Result<PrivatePayload> decrypt(const VaultEntry& entry, const Secret& password,
                               const SecureStorageProvider& provider);

// True when the entry's keyring item is gone from every keyring of the user: the entry names an
// item of this provider, the default keyring reports no such item and a search of all keyrings,
// unlocked and locked, finds none (the case in which decrypt answers WalletKeyMissing). An item
// in another keyring or a locked one, a locked or unreachable keyring, a search that fails, an
// entry without an item or of another provider: false. Keeps nothing the keyring returns.
bool key_item_missing(const VaultEntry& entry, const SecureStorageProvider& provider);

}  // namespace velmorant::vault
