#pragma once
// The rules every stored contact list satisfies.
#include <expected>

#include "vault/contact_book.hpp"

namespace velmorant::contacts_store {

// Why a list is refused is never told: every failure is the one code "invalid".
struct InvalidContacts {};

// At most 500 contacts; each with a UUID-shaped id and a display name, both unique in the
// list (byte for byte); a name of 1 to 80 UTF-16 units without surrounding white space,
// control or directional-formatting characters; at least one address; a lower-case
// private address "velmo1..." with a valid bech32 or bech32m checksum; a Bitcoin address
// valid for the contact's network ("mainnet", "signet" or "regtest").
std::expected<void, InvalidContacts> validate_contacts(const ContactList& contacts);

// The pieces, for callers that check one text alone.
bool is_uuid_shape(std::string_view text) noexcept;
bool valid_contact_name(std::string_view name) noexcept;
bool valid_private_address(std::string_view text) noexcept;
bool valid_bitcoin_address(std::string_view network, std::string_view address);

}  // namespace velmorant::contacts_store
