#pragma once
// The keychain layer over the freedesktop Secret Service (gnome-keyring, KeePassXC, ...).
//
// - The default keychain is the collection behind the "default" alias; with no such alias
//   there is no default keychain.
// - Every operation opens its own encrypted transport session; a service that offers only
//   plain transport is refused as unavailable.
// - Items are generic passwords with exactly two attributes, "service" and "account", and
//   one constant label (the Secret Service requires one; it names no secret). Adds and
//   fetches go to the default collection only; only the search of all keychains uses the
//   service's own search over every collection, unlocked and locked, and reads no secret.
// - Nothing is ever prompted for or unlocked: a locked collection or item, or a service that
//   asks for a prompt, answers status::interaction_not_allowed (the prompt is dismissed).
// - Items are never replaced or changed; one is deleted only on request, and only when it
//   carries our label.
//
// Status codes: D-Bus or bus failures -> not_available; no matching item -> item_not_found;
// locked -> interaction_not_allowed; an unexpected answer -> internal_component.
#include <memory>

#include "secure_storage/keychain.hpp"

namespace velmorant::keychain {

// The item label shown by keyring managers: "Velmorant protected key", or in the demo build
// (VELMORANT_DEMO) "Velmorant Demo protected key", so the demo's items are told apart.
extern const char* const kSecretServiceItemLabel;

std::shared_ptr<Backend> make_secret_service_backend();

}  // namespace velmorant::keychain
