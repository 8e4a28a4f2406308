// The store's operations on the small encrypted stores beside the vault file: they use the
// store's path and its one provider.
#include "vault/vault_store.hpp"

namespace velmorant {

contacts_store::Outcome<Secret> VaultStore::read_local_contacts(const Wallet& wallet,
                                                                std::string_view server_wallet_id) const {
  // The namespace is needed: a bare read_local_contacts would find this member itself, not the
  // free function. The same holds for the other calls below.
  return contacts_store::read_local_contacts(*provider_, path_, wallet, server_wallet_id);
}

contacts_store::Outcome<Secret> VaultStore::write_local_contacts(
    const Wallet& wallet, std::string_view server_wallet_id, std::optional<std::string_view> expected_revision,
    Secret contacts_json) const {
  // The contacts text comes in by value and is moved on, so no second copy is made here; an absent
  // revision is passed on as absent, not turned into an empty text.
  return contacts_store::write_local_contacts(*provider_, path_, wallet, server_wallet_id, expected_revision,
                                              std::move(contacts_json));
}

contacts_store::Outcome<contacts_store::Paths> VaultStore::contact_paths(std::string_view context) const {
  return contacts_store::contact_paths(*provider_, path_, context);
}

// The result has two levels: an error, or a success whose optional may still be empty, so a caller
// must test both before using a name.
Result<std::optional<std::string>> VaultStore::read_display_name(const PublicWalletInfo& wallet,
                                                                 ByteView trust_key) const {
  return profile_name_store::read_display_name(*provider_, path_, wallet, trust_key);
}

Result<void> VaultStore::write_display_name(const PublicWalletInfo& wallet, ByteView trust_key,
                                            std::string_view name, std::string_view salt,
                                            std::string_view payload, std::string_view signature) const {
  return profile_name_store::write_display_name(*provider_, path_, wallet, trust_key, name, salt, payload,
                                                signature);
}

}  // namespace velmorant
