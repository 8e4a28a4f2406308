#pragma once
// Why the last send authorization was refused. The core keeps one byte in
// CoreState::last_send_rejection; the command layer of the on-chain send turns it into its
// "SEND_" code and sets it back to kNoSendRejection (255).
#include <cstdint>

namespace velmorant::ipc {

enum class SendRejection : std::uint8_t {
  TokenParseFailed = 0,
  PinnedKeyMissing = 1,
  SignatureInvalid = 2,
  BindingHashMismatch = 3,
  WalletMismatch = 4,
  KindMismatch = 5,
  Expired = 6,
  CapabilityInvalid = 7,
  ApprovalMismatch = 8,
  PsbtValidationFailed = 9,
  LocalSigningFailed = 10,
  SessionLocked = 11,
  WatchOnlyWallet = 12,
};

constexpr std::uint8_t rejection_code(SendRejection reason) noexcept { return static_cast<std::uint8_t>(reason); }

}  // namespace velmorant::ipc
