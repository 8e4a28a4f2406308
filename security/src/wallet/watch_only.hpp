#pragma once
// Watch-only wallets: a public Bitcoin source (an address, a test-network extended public
// key, or an addr()/wpkh() descriptor) on signet or regtest, recorded without any secret.
#include <string>
#include <string_view>

#include "error/security_error.hpp"
#include "wallet/records.hpp"

namespace velmorant::wallet {

inline constexpr std::size_t kMaxWatchOnlySourceBytes = 4096;

// Checks, in order: the network ("signet" or "regtest", exactly), the trimmed source's size
// (1 to 4096 bytes), private-key markers, then the source against its format ("address",
// "xpub" or "descriptor", exactly). A refusal is InvalidWatchOnlyImport with a fixed reason.
// The name (consumed) is checked last, by the wallet-name rule (InvalidSigningRequest).
// The record's id depends only on the network and the trimmed source.
Result<PublicWalletInfo> watch_only(std::string_view source, std::string_view format,
                                    std::string_view network, std::string name);

}  // namespace velmorant::wallet
