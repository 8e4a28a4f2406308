#pragma once
// Bitcoin transactions in network serialization: strict reading (whole input, minimal
// compact sizes) and writing, with and without segregated witness.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.hpp"

namespace velmorant::bitcoin {

// A transaction id in internal byte order (the order in outpoints and hashes).
using TxHash = std::array<std::uint8_t, 32>;

struct OutPoint {
  TxHash txid{};
  std::uint32_t vout = 0;
  friend bool operator==(const OutPoint&, const OutPoint&) = default;
};

struct TxIn {
  OutPoint prevout;
  Bytes script_sig;
  std::uint32_t sequence = 0xffffffff;
  std::vector<Bytes> witness;  // the input's witness stack; empty without witness
  friend bool operator==(const TxIn&, const TxIn&) = default;
};

struct TxOut {
  std::uint64_t value = 0;  // satoshis (the wire's 64-bit amount read unsigned)
  Bytes script_pubkey;
  friend bool operator==(const TxOut&, const TxOut&) = default;
};

struct Transaction {
  std::uint32_t version = 2;  // the wire's signed 32-bit version, kept as its bits
  std::vector<TxIn> inputs;
  std::vector<TxOut> outputs;
  std::uint32_t lock_time = 0;

  bool has_witness() const noexcept;
  friend bool operator==(const Transaction&, const Transaction&) = default;
};

enum class TxEncoding {
  Legacy,          // without witnesses only (the unsigned transaction of a PSBT)
  WitnessAllowed,  // either form (BIP144); a witness marker with only empty witnesses fails
};

// Reads exactly one transaction that fills the whole input.
std::optional<Transaction> parse_transaction(ByteView bytes, TxEncoding encoding);

// Network serialization; with_witness writes the BIP144 form when any input has a witness.
Bytes serialize_transaction(const Transaction& tx, bool with_witness);

// Double SHA-256 of the serialization without witnesses.
TxHash transaction_id(const Transaction& tx);

// 64 lowercase hex digits, bytes in reverse of the internal order (how ids are shown).
std::string txid_display(const TxHash& txid);

// Serialization of one output (amount, then the script with its length).
void serialize_output(Bytes& out, const TxOut& output);

}  // namespace velmorant::bitcoin
