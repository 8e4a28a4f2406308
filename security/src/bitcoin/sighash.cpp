/*
 * Builds the message that a segwit version 0 signature commits to, and its hash. The constructor
 * hashes the outpoints, sequences and outputs of the whole transaction once; preimage then picks,
 * per sighash type, those hashes, zeros or a single output's hash, and signature_hash hashes the
 * result. The transaction is read again on each call, so changing it after construction would mix
 * old hashes with new fields.
 */
#include "bitcoin/sighash.hpp"

#include "bitcoin/wire.hpp"

namespace velmorant::bitcoin {

SegwitV0Sighasher::SegwitV0Sighasher(const Transaction& tx) : tx_(tx) {
  Bytes prevouts;
  Bytes sequences;
  prevouts.reserve(tx.inputs.size() * 36);
  sequences.reserve(tx.inputs.size() * 4);
  for (const auto& in : tx.inputs) {
    wire::put_bytes(prevouts, in.prevout.txid);
    wire::put_u32le(prevouts, in.prevout.vout);
    wire::put_u32le(sequences, in.sequence);
  }
  Bytes outputs;
  for (const auto& out : tx.outputs) serialize_output(outputs, out);
  hash_prevouts_ = hash::sha256d(prevouts);
  hash_sequence_ = hash::sha256d(sequences);
  hash_outputs_ = hash::sha256d(outputs);
}

std::optional<Bytes> SegwitV0Sighasher::preimage(std::size_t index, ByteView script_code,
                                                 std::uint64_t amount,
                                                 std::uint32_t sighash_type) const {
  if (index >= tx_.inputs.size()) return std::nullopt;
  // For 0x83 the base is 0x03, SINGLE, and the 0x80 bit is set: prevouts and sequence become zero,
  // and outputs covers only the output at the input's own index.
  const std::uint32_t base = sighash_type & 0x1f;
  const bool anyone_can_pay = (sighash_type & kSighashAnyoneCanPay) != 0;
  const hash::Digest32 zero{};

  const hash::Digest32& prevouts = anyone_can_pay ? zero : hash_prevouts_;
  const hash::Digest32& sequence =
      (anyone_can_pay || base == kSighashSingle || base == kSighashNone) ? zero : hash_sequence_;
  hash::Digest32 outputs = zero;
  if (base != kSighashSingle && base != kSighashNone) {
    // SINGLE with no output at this index falls through both branches and keeps the zero hash
    // rather than failing.
    outputs = hash_outputs_;
  } else if (base == kSighashSingle && index < tx_.outputs.size()) {
    Bytes one;
    serialize_output(one, tx_.outputs[index]);
    outputs = hash::sha256d(one);
  }

  const TxIn& in = tx_.inputs[index];
  Bytes out;
  // The fixed fields take 4 + 32 + 32 + 36 + 8 + 4 + 32 + 4 + 4 = 156 bytes.
  out.reserve(156 + script_code.size());
  wire::put_u32le(out, tx_.version);
  wire::put_bytes(out, prevouts);
  wire::put_bytes(out, sequence);
  wire::put_bytes(out, in.prevout.txid);
  wire::put_u32le(out, in.prevout.vout);
  // Appended without a length, so script_code must already begin with its own compact size, as
  // p2wpkh_script_code provides.
  wire::put_bytes(out, script_code);
  wire::put_u64le(out, amount);
  wire::put_u32le(out, in.sequence);
  wire::put_bytes(out, outputs);
  wire::put_u32le(out, tx_.lock_time);
  wire::put_u32le(out, sighash_type);
  return out;
}

std::optional<hash::Digest32> SegwitV0Sighasher::signature_hash(std::size_t index,
                                                                ByteView script_code,
                                                                std::uint64_t amount,
                                                                std::uint32_t sighash_type) const {
  const auto bytes = preimage(index, script_code, amount, sighash_type);
  if (!bytes) return std::nullopt;
  return hash::sha256d(*bytes);
}

Bytes p2wpkh_script_code(ByteView pubkey_hash20) {
  // The first byte is the script length, 3 + 20 + 2 = 25 = 0x19. It is fixed, so the hash passed
  // in must be exactly 20 bytes.
  Bytes out{0x19, 0x76, 0xa9, 0x14};
  wire::put_bytes(out, pubkey_hash20);
  out.push_back(0x88);
  out.push_back(0xac);
  return out;
}

}  // namespace velmorant::bitcoin
