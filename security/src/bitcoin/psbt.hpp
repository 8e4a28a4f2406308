#pragma once
// Partially signed Bitcoin transactions, version 0 (BIP174).
//
// The reader is strict: the magic, minimal compact sizes everywhere, no duplicate keys, every
// known field of version 0 in its exact form (the unsigned transaction without scriptSigs or
// witnesses, public keys that are curve points, DER signatures, preimages that hash to their
// key, non-witness UTXOs that match their outpoint, the taproot fields of BIP371 in their
// sizes), the fields of version 2 refused, one map per input and output and nothing after the
// last. Fields it does not know are kept as they came. Every record is kept in its original
// order with its original bytes, so an unchanged PSBT writes back byte for byte.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "bitcoin/transaction.hpp"
#include "common/bytes.hpp"

namespace velmorant::bitcoin {

// One key-value record: the key (its type as a compact size, then the key data) and the value.
struct PsbtRecord {
  Bytes key;
  Bytes value;
  friend bool operator==(const PsbtRecord&, const PsbtRecord&) = default;
};

using PsbtMap = std::vector<PsbtRecord>;

using Fingerprint = std::array<std::uint8_t, 4>;
using CompressedPublicKey = std::array<std::uint8_t, 33>;

// A BIP32 derivation record: public key, master fingerprint and path.
struct KeyOrigin {
  CompressedPublicKey public_key{};  // the record's key in compressed form
  Fingerprint fingerprint{};
  std::vector<std::uint32_t> path;  // indexes; hardened ones carry bit 31
};

class Psbt {
 public:
  // Parses a serialized PSBT; the error says what was wrong (for diagnosis only).
  static std::expected<Psbt, std::string> parse(ByteView bytes);

  Bytes serialize() const;

  const Transaction& unsigned_tx() const noexcept { return tx_; }
  const PsbtMap& global() const noexcept { return global_; }
  const std::vector<PsbtMap>& inputs() const noexcept { return inputs_; }
  const std::vector<PsbtMap>& outputs() const noexcept { return outputs_; }

  // The input's witness UTXO, when it has one.
  const std::optional<TxOut>& witness_utxo(std::size_t input) const { return in_utxo_.at(input); }
  // BIP32 derivations of an input or output, ordered by compressed public key.
  const std::vector<KeyOrigin>& input_derivations(std::size_t input) const {
    return in_origins_.at(input);
  }
  const std::vector<KeyOrigin>& output_derivations(std::size_t output) const {
    return out_origins_.at(output);
  }

  // Adds a partial signature (DER signature followed by the sighash byte) under a compressed
  // public key, replacing one already stored under exactly that key.
  void set_partial_signature(std::size_t input, const CompressedPublicKey& public_key,
                             ByteView signature_with_sighash);

 private:
  Transaction tx_;
  PsbtMap global_;
  std::vector<PsbtMap> inputs_;
  std::vector<PsbtMap> outputs_;
  std::vector<std::optional<TxOut>> in_utxo_;
  std::vector<std::vector<KeyOrigin>> in_origins_;
  std::vector<std::vector<KeyOrigin>> out_origins_;
};

// Key types this module reads or writes.
namespace psbt_type {
inline constexpr std::uint64_t kGlobalUnsignedTx = 0x00;
inline constexpr std::uint64_t kGlobalXpub = 0x01;
inline constexpr std::uint64_t kGlobalVersion = 0xfb;
inline constexpr std::uint64_t kProprietary = 0xfc;
inline constexpr std::uint64_t kInNonWitnessUtxo = 0x00;
inline constexpr std::uint64_t kInWitnessUtxo = 0x01;
inline constexpr std::uint64_t kInPartialSig = 0x02;
inline constexpr std::uint64_t kInSighashType = 0x03;
inline constexpr std::uint64_t kInBip32Derivation = 0x06;
inline constexpr std::uint64_t kOutBip32Derivation = 0x02;
}  // namespace psbt_type

}  // namespace velmorant::bitcoin
