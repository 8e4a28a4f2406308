/*
 * Renders an intent to its canonical text and signs those bytes with the wallet, in the same steps
 * for both intent types. Rendering carries the validation, so an intent that breaks a rule returns
 * its error before the key is used.
 */
#include "signing/intent_signers.hpp"

#include "common/bytes.hpp"
#include "wallet/keys.hpp"

namespace velmorant::signing {
namespace {

// The transaction key signs the text's UTF-8 bytes unchanged.
std::string sign_text(const PrivateWallet& wallet, const std::string& text) {
  return wallet::sign(wallet, as_bytes(text));
}

}  // namespace

Result<std::string> sign_intent(const PrivateWallet& wallet, const TransactionIntent& intent) {
  auto text = intent.canonical();
  if (!text) return fail(std::move(text.error()));
  return sign_text(wallet, *text);
}

Result<std::string> sign_bitcoin_withdrawal_intent(const PrivateWallet& wallet,
                                                   const BitcoinWithdrawalIntent& intent) {
  auto text = intent.canonical();
  if (!text) return fail(std::move(text.error()));
  return sign_text(wallet, *text);
}

}  // namespace velmorant::signing
