// The unlocked wallet's encrypted contact book, behind a guard that answers "unavailable"
// for every refusal of the session.
#include "ipc/core_state.hpp"

namespace velmorant::ipc {

// Both contact calls pass through here before they touch the vault. The pointer handed back points
// into current_wallet_, so it holds only while that wallet stays in place; use it within the same
// call and do not keep it.
contacts_store::Outcome<const Wallet*> CoreState::contact_wallet_v2(std::string_view local_wallet_id,
                                                                    std::string_view server_wallet_id,
                                                                    std::string_view device_public_key) {
  const auto unavailable = [] { return std::unexpected(contacts_store::Code::unavailable); };
  if (lockout_active()) return unavailable();
  if (!lock_policy_.require_unlocked(now())) return unavailable();
  // Each optional is tested before it is dereferenced, so the order of the terms matters. The
  // caller names both ids, and a request prepared for another wallet is refused even though the
  // session is unlocked.
  if (!current_wallet_ || !active_wallet_id_ || *active_wallet_id_ != local_wallet_id || !server_wallet_id_ ||
      *server_wallet_id_ != server_wallet_id)
    return unavailable();
  const PublicWalletInfo& info = current_wallet_->public_info;
  // The wallet's own record must agree as well: same id, same device key, a full wallet, and the
  // right to bind to a server.
  if (info.wallet_id != local_wallet_id || info.device_public_key != device_public_key ||
      info.wallet_kind != WalletKind::full || !info.capabilities.can_bind_server)
    return unavailable();
  return &*current_wallet_;
}

contacts_store::Outcome<Secret> CoreState::read_contacts_v2(std::string_view local_wallet_id,
                                                            std::string_view server_wallet_id,
                                                            std::string_view device_public_key) {
  const auto wallet = contact_wallet_v2(local_wallet_id, server_wallet_id, device_public_key);
  if (!wallet) return std::unexpected(wallet.error());
  // The first star unwraps the outcome and the second follows the wallet pointer.
  return vault_.read_local_contacts(**wallet, server_wallet_id);
}

// The expected revision is passed to the vault untouched. The contacts are moved only after the
// guard has passed, so a refused call never reaches the vault.
contacts_store::Outcome<Secret> CoreState::write_contacts_v2(std::string_view local_wallet_id,
                                                             std::string_view server_wallet_id,
                                                             std::string_view device_public_key,
                                                             std::optional<std::string_view> expected_revision,
                                                             Secret contacts) {
  const auto wallet = contact_wallet_v2(local_wallet_id, server_wallet_id, device_public_key);
  if (!wallet) return std::unexpected(wallet.error());
  return vault_.write_local_contacts(**wallet, server_wallet_id, expected_revision, std::move(contacts));
}

}  // namespace velmorant::ipc
