#pragma once
// Signs an on-chain send only when the PSBT is exactly what the wallet service approved:
// every input is one of this wallet's BIP84 P2WPKH coins and matches the approval, every
// output is an approved output or the approved change back to this wallet's change branch,
// and the miner fee is exactly the approved one. Then every input gets a partial signature
// (ECDSA, SIGHASH_ALL); nothing else in the PSBT changes. Every refusal is InvalidPsbt with
// its reason, except the key and clock faults (InvalidSigningRequest) and the errors of the
// key functions and the envelope check, which pass through.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bitcoin/approval.hpp"
#include "bitcoin/bip32.hpp"
#include "common/bytes.hpp"
#include "error/security_error.hpp"

namespace velmorant::bitcoin {

// An approved output, whatever its role.
struct ExpectedOutput {
  std::string address;
  std::uint64_t amount_sats = 0;
};

// The approved change.
struct ExpectedChange {
  bip32::DerivationPath path;
  Bytes script;
  std::uint64_t amount_sats = 0;
};

// The entry point. psbt_approval_key: the service's approval key as 64 hex digits (the build's
// send-authorization key; absent or malformed: InvalidSigningRequest). now: the wall clock
// (before 1970: InvalidSigningRequest). Returns the signed PSBT in standard base64.
[[nodiscard]] Result<std::string> verify_and_sign_approved_psbt(
    std::string_view phrase, std::string_view passphrase, const ApprovalEnvelope& envelope,
    std::string_view psbt_base64, std::string_view server_wallet_id,
    const std::optional<std::string>& psbt_approval_key, std::chrono::system_clock::time_point now);

// Stage 2: matches the PSBT's inputs with the verified payload's, one by one, turns the
// approved outputs and change into expectations and enforces "maximum".
[[nodiscard]] Result<std::string> sign_verified_approval(std::string_view phrase,
                                                         std::string_view passphrase,
                                                         const ApprovalPayload& payload,
                                                         std::string_view psbt_base64);

// Stage 3: ownership of every input, every output accounted for, the exact fee; then signing.
[[nodiscard]] Result<std::string> validate_and_sign_psbt(
    std::string_view phrase, std::string_view passphrase, std::string_view network_name,
    std::string_view psbt_base64, const std::vector<ExpectedOutput>& expected_outputs,
    const std::optional<ExpectedChange>& expected_change, std::uint64_t miner_fee_sats);

}  // namespace velmorant::bitcoin
