#pragma once
// A full wallet's keys from its recovery phrase, its public record, and its signers.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/bytes.hpp"
#include "common/secret.hpp"
#include "error/security_error.hpp"
#include "wallet/records.hpp"

namespace velmorant::wallet {

inline constexpr std::string_view kKeyDerivationPrefix = "Velmorant/native/v1/";
inline constexpr std::string_view kIdentityKeyLabel = "wallet-identity";
inline constexpr std::string_view kTransactionKeyLabel = "transaction-signing";
inline constexpr std::string_view kEnrollmentTag = "VELMORANT-RECOVERY-DEVICE-ENROLL-v1";
inline constexpr std::uint8_t kProtocolVersion = 1;

// The longest BIP39 passphrase taken from the user, in bytes of UTF-8: far above any real
// passphrase, and low enough that its normalisation costs nothing (a few characters can
// expand many times under NFKD).
inline constexpr std::size_t kMaxBip39PassphraseBytes = 1024;

// A new wallet: 32 bytes of OS entropy as a 24-word phrase, empty passphrase.
// CryptoFailed when the entropy source fails.
[[nodiscard]] Result<Wallet> create();

// The wallet of a phrase (any White_Space between words; 12, 18 or 24 words) and a BIP39
// passphrase (used as given), with a new random device key. InvalidRecoveryPhrase for a bad
// phrase; CryptoFailed for an entropy or key-derivation failure. The seed and every copy of
// the phrase made here are wiped on every path; the caller keeps and wipes its own texts.
[[nodiscard]] Result<Wallet> from_mnemonic_with_passphrase(std::string_view phrase,
                                                           std::string_view passphrase);

// Rebuilds the private half of a stored wallet from its texts (taken over) and its three
// 32-byte Ed25519 secrets. Checks nothing; legacy_passphrase is false.
[[nodiscard]] PrivateWallet private_from_bytes_with_passphrase(
    Secret phrase, Secret passphrase, std::span<const std::uint8_t, 32> identity_secret,
    std::span<const std::uint8_t, 32> transaction_secret, std::span<const std::uint8_t, 32> device_secret);

// First 32 bytes of HMAC-SHA512(key = seed, "Velmorant/native/v1/" || label).
[[nodiscard]] Secret derive(ByteView seed, std::string_view label);

// Base64 of the Ed25519 signature of the message with the transaction key.
[[nodiscard]] std::string sign(const PrivateWallet& wallet, ByteView message);
// The same with the device key.
[[nodiscard]] std::string sign_challenge(const PrivateWallet& wallet, ByteView message);

// Signs the five-line enrollment text with the identity key. The wallet id must be 36
// bytes of hex digits (either case) and hyphens; the other three texts non-empty; else
// InvalidSigningRequest. Texts are used unchanged.
[[nodiscard]] Result<std::string> sign_recovery_device_enrollment(const PrivateWallet& wallet,
                                                                  std::string_view wallet_id,
                                                                  std::string_view device_public_key,
                                                                  std::string_view nonce,
                                                                  std::string_view expiry);

// Trims White_Space at both ends; 1 to 64 Unicode scalar values go to wallet_name, anything
// else is InvalidSigningRequest and leaves the record unchanged.
[[nodiscard]] Result<void> set_public_wallet_name(PublicWalletInfo& record, std::string name);

}  // namespace velmorant::wallet
