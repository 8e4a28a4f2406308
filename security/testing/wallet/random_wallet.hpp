#pragma once
// A full wallet with random keys, for tests and benchmarks that store wallets. Never linked
// into the program.
#include <string_view>

#include "common/secret.hpp"
#include "wallet/records.hpp"

namespace velmorant::testing {

// Random identity, transaction and device keys (the phrase is kept as given, not checked);
// its public record holds what the vault needs: the id (the first 16 bytes of the identity
// key's SHA-256, in hex), the name, the three public keys in base64, the identity address,
// the Bitcoin account of the phrase and passphrase (empty for an invalid phrase), the
// classical suite and a verified backup.
Wallet random_wallet(Secret mnemonic, Secret passphrase, std::string_view wallet_name);

}  // namespace velmorant::testing
