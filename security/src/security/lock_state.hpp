#pragma once
// The lock state of the security session.
#include <cstdint>
#include <string_view>

namespace velmorant {

enum class LockState : std::uint8_t {
  Locked,        // "LOCKED": no wallet may be used; the initial state
  Unlocked,      // "UNLOCKED": a wallet is unlocked until the idle limit passes
  SecurityHold,  // "SECURITY_HOLD": locked after a reported security event
};

constexpr std::string_view lock_state_text(LockState state) noexcept {
  switch (state) {
    case LockState::Locked: return "LOCKED";
    case LockState::Unlocked: return "UNLOCKED";
    case LockState::SecurityHold: return "SECURITY_HOLD";
  }
  return "LOCKED";
}

}  // namespace velmorant
