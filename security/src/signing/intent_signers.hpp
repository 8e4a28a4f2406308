#pragma once
// Signs a transfer intent's canonical text with the wallet's transaction key. Whether the
// signature may be made at all is the caller's decision (the authorized-signing gate).
#include <string>

#include "error/security_error.hpp"
#include "signing/bitcoin_withdrawal_intent.hpp"
#include "signing/transaction_intent.hpp"
#include "wallet/records.hpp"

namespace velmorant::signing {

// The standard base64 text of the Ed25519 signature over the intent's canonical text, or
// the renderer's failure unchanged (nothing is signed then).
[[nodiscard]] Result<std::string> sign_intent(const PrivateWallet& wallet, const TransactionIntent& intent);
[[nodiscard]] Result<std::string> sign_bitcoin_withdrawal_intent(const PrivateWallet& wallet,
                                                                 const BitcoinWithdrawalIntent& intent);

}  // namespace velmorant::signing
