#include "signing/intent_signers.hpp"

#include "common/bytes.hpp"
#include "common/codec.hpp"

namespace velmorant::signing {
namespace {

std::string sign_text(const PrivateWallet& wallet, const std::string& text) {
  return codec::base64_encode(wallet.transaction_key.sign(as_bytes(text)));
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
