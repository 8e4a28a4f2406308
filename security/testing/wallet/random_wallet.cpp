#include "wallet/random_wallet.hpp"

#include <string>
#include <utility>

#include "common/codec.hpp"
#include "common/hash.hpp"
#include "common/random.hpp"
#include "identity/identity.hpp"
#include "wallet/keys.hpp"

namespace velmorant::testing {

Wallet random_wallet(Secret mnemonic, Secret passphrase, std::string_view wallet_name) {
  const auto key = [] { return ed25519::SigningKey::from_seed(os_random::secret(32)->bytes()); };
  PrivateWallet priv(std::move(mnemonic), std::move(passphrase), key(), key(), key());
  PublicWalletInfo info;
  const auto digest = hash::sha256(priv.identity_key.public_key());
  info.wallet_id = codec::hex_encode(ByteView(digest.data(), 16));
  info.wallet_name = std::string(wallet_name);
  info.wallet_identity_public_key = codec::base64_encode(priv.identity_key.public_key());
  info.transaction_public_key = codec::base64_encode(priv.transaction_key.public_key());
  info.device_public_key = codec::base64_encode(priv.device_key.public_key());
  // What a stored record must agree with: the identity key's address and the Bitcoin account
  // of the phrase and passphrase (none for a phrase that is not a valid one).
  if (auto address = velmorant_identity::address_from_public_key(priv.identity_key.public_key()))
    info.velmorant_address = *address;
  if (auto derived = wallet::from_mnemonic_with_passphrase(priv.mnemonic.view(), priv.bip39_passphrase.view()))
    info.bitcoin_test_account = derived->public_info.bitcoin_test_account;
  info.crypto_suite = std::string(kClassicalSuite);
  info.backup_verified = true;
  return Wallet{std::move(info), std::move(priv)};
}

}  // namespace velmorant::testing
