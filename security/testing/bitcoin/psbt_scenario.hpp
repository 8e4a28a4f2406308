#pragma once
// Test-only: builds a wallet's spend as a PSBT together with the service approval that
// matches it, so tests and benchmarks can change one side and watch the checks refuse it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bitcoin/approval.hpp"
#include "bitcoin/approval_verification.hpp"
#include "bitcoin/bip32.hpp"
#include "bitcoin/network.hpp"
#include "bitcoin/psbt.hpp"
#include "common/bytes.hpp"
#include "common/json.hpp"
#include "signing/ed25519.hpp"

namespace velmorant::bitcoin::testing {

inline constexpr std::string_view kTestPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

struct Derivation {
  CompressedPublicKey public_key{};
  Fingerprint fingerprint{};
  bip32::DerivationPath path;
};

struct InputSpec {
  TxHash txid{};  // internal order
  std::uint32_t vout = 0;
  std::uint64_t amount = 0;
  Bytes script;                          // witness UTXO script
  bool witness_utxo = true;
  std::vector<Derivation> derivations;   // written in this order
  std::vector<PsbtRecord> extra;         // other records, written after the derivations
  std::string approved_path;             // the approval's "path"
};

struct OutputSpec {
  std::uint64_t amount = 0;
  Bytes script;
  std::vector<Derivation> derivations;
  // In the approval: "recipient"/"service_fee"/"reserve_funding", "change", or empty (absent).
  std::string role;
  std::string address;
  std::string change_path;  // the approved change path (role "change")
};

struct Scenario {
  std::string phrase{kTestPhrase};
  Network network = Network::signet;
  std::string network_name = "signet";
  Fingerprint fingerprint{};  // the wallet's master fingerprint
  std::vector<InputSpec> inputs;
  std::vector<OutputSpec> outputs;
  std::uint64_t fee = 0;
  std::uint64_t maximum = 0;
  std::uint64_t expires_at = 2000000000;
  std::string wallet_id = "server-wallet-1";

  // The wallet's own key data for a path.
  Derivation own(std::string_view path) const;
  // A spendable input of the wallet (P2WPKH of the key at path), approved as such.
  InputSpec own_input(std::string_view path, std::uint64_t amount, std::uint8_t txid_byte,
                      std::uint32_t vout) const;
  // An output to someone else (P2WPKH of a key from `seed_byte`) on this network.
  OutputSpec payee(std::uint64_t amount, std::uint8_t seed_byte, std::string role) const;
  // The approved change to the wallet key at path.
  OutputSpec change(std::string_view path, std::uint64_t amount) const;

  Bytes psbt_bytes() const;
  std::string psbt_base64() const;
  // The payload matching this scenario (hash of psbt_base64()).
  json::Value approval() const;
};

// n inputs on the receive branch, one recipient, one service fee and change.
Scenario standard_scenario(std::size_t input_count, Network network = Network::signet);

ed25519::SigningKey test_service_key(std::uint8_t seed_byte = 7);
ApprovalKey public_key_of(const ed25519::SigningKey& key);
std::string hex_key_of(const ed25519::SigningKey& key);
ApprovalEnvelope sign_approval(const json::Value& payload, const ed25519::SigningKey& key);

}  // namespace velmorant::bitcoin::testing
