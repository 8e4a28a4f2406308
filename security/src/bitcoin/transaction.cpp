/*
 * Reads and writes Bitcoin transactions in the legacy and witness encodings and computes their
 * ids. parse_transaction runs the read helpers over one shared reader, so their order is the wire
 * order, and each failure ends the parse with an empty result. serialize_transaction is the
 * counterpart, and transaction_id hashes its form without witnesses.
 */
#include "bitcoin/transaction.hpp"

#include <algorithm>

#include "bitcoin/wire.hpp"
#include "common/codec.hpp"
#include "common/hash.hpp"

namespace velmorant::bitcoin {
namespace {

// The smallest input: txid, output index, the length byte of an empty script and the sequence, 41
// bytes in all.
constexpr std::size_t kMinInputSize = 32 + 4 + 1 + 4;
constexpr std::size_t kMinOutputSize = 8 + 1;

bool read_inputs(wire::Reader& r, std::uint64_t count, std::vector<TxIn>& inputs) {
  // Bounds the count before reserve, so a forged count cannot demand a large allocation. With 100
  // bytes left, 100 / 41 = 2, and a count of 3 is refused. Dividing avoids the overflow that count
  // * 41 could have.
  if (count > r.remaining() / kMinInputSize) return false;
  inputs.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    TxIn in;
    const auto txid = r.bytes(32);
    if (!txid) return false;
    std::copy(txid->begin(), txid->end(), in.prevout.txid.begin());
    const auto vout = r.u32le();
    const auto script = vout ? r.var_bytes() : std::nullopt;
    // Each read depends on the one before, so testing sequence alone proves that vout and script
    // were read as well.
    const auto sequence = script ? r.u32le() : std::nullopt;
    if (!sequence) return false;
    in.prevout.vout = *vout;
    in.script_sig.assign(script->begin(), script->end());
    in.sequence = *sequence;
    inputs.push_back(std::move(in));
  }
  return true;
}

bool read_outputs(wire::Reader& r, std::uint64_t count, std::vector<TxOut>& outputs) {
  if (count > r.remaining() / kMinOutputSize) return false;
  outputs.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto value = r.u64le();
    const auto script = value ? r.var_bytes() : std::nullopt;
    if (!script) return false;
    outputs.push_back(TxOut{*value, Bytes(script->begin(), script->end())});
  }
  return true;
}

bool read_witness(wire::Reader& r, std::vector<Bytes>& stack) {
  const auto count = r.compact_size();
  // Each witness item takes at least its length byte, so a count above the remaining bytes cannot
  // be met and is refused before reserve.
  if (!count || *count > r.remaining()) return false;
  stack.reserve(static_cast<std::size_t>(*count));
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto item = r.var_bytes();
    if (!item) return false;
    stack.emplace_back(item->begin(), item->end());
  }
  return true;
}

}  // namespace

bool Transaction::has_witness() const noexcept {
  return std::any_of(inputs.begin(), inputs.end(), [](const TxIn& in) { return !in.witness.empty(); });
}

std::optional<Transaction> parse_transaction(ByteView bytes, TxEncoding encoding) {
  wire::Reader r(bytes);
  Transaction tx;
  const auto version = r.u32le();
  if (!version) return std::nullopt;
  tx.version = *version;
  auto count = r.compact_size();
  if (!count) return std::nullopt;
  bool witness = false;
  // Under Legacy a zero count simply means no inputs, and the else branch goes on to read the
  // outputs.
  if (*count == 0 && encoding == TxEncoding::WitnessAllowed) {
    // Marker 0x00: either no inputs, or a flag byte follows (BIP144).
    const auto flag = r.u8();
    if (!flag) return std::nullopt;
    if (*flag != 0) {
      if (*flag != 1) return std::nullopt;
      witness = true;
      count = r.compact_size();
      if (!count) return std::nullopt;
      if (!read_inputs(r, *count, tx.inputs)) return std::nullopt;
      const auto outputs = r.compact_size();
      if (!outputs || !read_outputs(r, *outputs, tx.outputs)) return std::nullopt;
    }
    // flag 0: no inputs and no outputs (the byte was the output count).
  } else {
    if (!read_inputs(r, *count, tx.inputs)) return std::nullopt;
    const auto outputs = r.compact_size();
    if (!outputs || !read_outputs(r, *outputs, tx.outputs)) return std::nullopt;
  }
  if (witness) {
    // Witness stacks carry no count of their own: there is one per input, in input order, after
    // the outputs.
    for (auto& in : tx.inputs)
      if (!read_witness(r, in.witness)) return std::nullopt;
    if (!tx.has_witness()) return std::nullopt;  // a marker with nothing behind it
  }
  const auto lock_time = r.u32le();
  // Bytes after the lock time make the parse fail, so the transaction must fill the whole view.
  if (!lock_time || !r.at_end()) return std::nullopt;
  tx.lock_time = *lock_time;
  return tx;
}

void serialize_output(Bytes& out, const TxOut& output) {
  wire::put_u64le(out, output.value);
  wire::put_var_bytes(out, output.script_pubkey);
}

Bytes serialize_transaction(const Transaction& tx, bool with_witness) {
  // The marker and flag are written only when some input has a witness item, matching
  // parse_transaction, which refuses a flagged transaction whose stacks are all empty.
  const bool witness = with_witness && tx.has_witness();
  Bytes out;
  wire::put_u32le(out, tx.version);
  if (witness) {
    wire::put_u8(out, 0);
    wire::put_u8(out, 1);
  }
  wire::put_compact_size(out, tx.inputs.size());
  for (const auto& in : tx.inputs) {
    wire::put_bytes(out, in.prevout.txid);
    wire::put_u32le(out, in.prevout.vout);
    wire::put_var_bytes(out, in.script_sig);
    wire::put_u32le(out, in.sequence);
  }
  wire::put_compact_size(out, tx.outputs.size());
  for (const auto& o : tx.outputs) serialize_output(out, o);
  if (witness) {
    for (const auto& in : tx.inputs) {
      // Once the flag is written every input needs a stack, so one without witness items writes a
      // zero count.
      wire::put_compact_size(out, in.witness.size());
      for (const auto& item : in.witness) wire::put_var_bytes(out, item);
    }
  }
  wire::put_u32le(out, tx.lock_time);
  return out;
}

TxHash transaction_id(const Transaction& tx) {
  // Leaving the witnesses out keeps the id the same whether or not they are attached.
  return hash::sha256d(serialize_transaction(tx, false));
}

std::string txid_display(const TxHash& txid) {
  // Works on a copy: the hash stays in wire order for outpoints, and only the displayed text has
  // the bytes reversed.
  TxHash reversed = txid;
  std::reverse(reversed.begin(), reversed.end());
  return codec::hex_encode(reversed);
}

}  // namespace velmorant::bitcoin
