/*
 * Parses, checks and writes PSBT containers. Psbt::parse splits the bytes into raw record maps
 * with read_map, passes each map to check_global, check_input or check_output, and stores the maps
 * beside the values those checks extract. The global map has to come first, because its unsigned
 * transaction fixes how many input and output maps follow and gives the outpoint for each input
 * check. serialize works from the stored maps alone, so set_partial_signature edits a map directly
 * and leaves the extracted values as they are. Failures come back as a short text in
 * std::unexpected.
 */
#include "bitcoin/psbt.hpp"

#include <secp256k1.h>
#include <secp256k1_extrakeys.h>

#include <algorithm>
#include <cstring>

#include "bitcoin/sighash.hpp"
#include "bitcoin/wire.hpp"
#include "common/hash.hpp"

namespace velmorant::bitcoin {
namespace {

constexpr std::array<std::uint8_t, 5> kMagic{0x70, 0x73, 0x62, 0x74, 0xff};

using Error = std::unexpected<std::string>;

// Byte-wise order of keys (a prefix sorts first).
bool key_less(ByteView a, ByteView b) {
  const std::size_t n = std::min(a.size(), b.size());
  // An empty view may hold a null pointer, which memcmp must not receive, so a zero length counts
  // as equal here.
  const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  // With equal common bytes the length decides: {02} against {02, 05} gives n = 1, c = 0 and 1 <
  // 2, so the shorter key sorts first.
  return c < 0 || (c == 0 && a.size() < b.size());
}

// One record as the validators see it.
struct Field {
  // Both views point into the PsbtRecord that field_of was given, so a Field must not be used
  // after that record is moved, changed or destroyed.
  std::uint64_t type = 0;
  ByteView key_data;
  ByteView value;
};

// Reads records until an empty key, which on the wire is a single zero byte. Input that ends
// before that byte fails as a truncated key. An empty value is accepted here; the check functions
// decide whether a type allows it.
std::expected<std::vector<PsbtRecord>, std::string> read_map(wire::Reader& r) {
  std::vector<PsbtRecord> records;
  for (;;) {
    const auto key = r.var_bytes();
    if (!key) return Error("truncated or non-minimal key");
    if (key->empty()) break;  // the separator
    const auto value = r.var_bytes();
    if (!value) return Error("truncated or non-minimal value");
    records.push_back(PsbtRecord{Bytes(key->begin(), key->end()), Bytes(value->begin(), value->end())});
  }
  // Duplicates are found by sorting pointers, so equal keys become neighbours while the records
  // keep the order they arrived in, which serialize depends on.
  std::vector<const Bytes*> keys;
  keys.reserve(records.size());
  for (const auto& rec : records) keys.push_back(&rec.key);
  std::sort(keys.begin(), keys.end(), [](const Bytes* a, const Bytes* b) { return key_less(*a, *b); });
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (*keys[i] == *keys[i - 1]) return Error("duplicate key");
  return records;
}

// Splits a record's key into its type and the rest. A key of 34 bytes starting with 0x02 gives
// type 2, position 1 and 33 bytes of key data. The result is empty when the type is not a readable
// compact size.
std::optional<Field> field_of(const PsbtRecord& rec) {
  wire::Reader kr(rec.key);
  const auto type = kr.compact_size();
  if (!type) return std::nullopt;
  return Field{*type, ByteView(rec.key).subspan(kr.position()), rec.value};
}

// Accepts the 33-byte and 65-byte encodings and returns the compressed form for both, so keys can
// be compared whatever encoding the record used.
std::optional<CompressedPublicKey> parse_public_key(ByteView bytes) {
  if (bytes.size() != 33 && bytes.size() != 65) return std::nullopt;
  secp256k1_pubkey pk;
  // Parsing and serializing public keys need no precomputed or blinded state, so the library's
  // static context is enough here.
  if (!secp256k1_ec_pubkey_parse(secp256k1_context_static, &pk, bytes.data(), bytes.size()))
    return std::nullopt;
  CompressedPublicKey out{};
  std::size_t len = out.size();
  secp256k1_ec_pubkey_serialize(secp256k1_context_static, out.data(), &len, &pk,
                                SECP256K1_EC_COMPRESSED);
  return out;
}

// The value is a 4-byte fingerprint followed by 4 bytes per path index: 12 bytes give two indexes,
// and 4 bytes give an empty path.
std::optional<KeyOrigin> parse_origin(ByteView key_data, ByteView value) {
  const auto pk = parse_public_key(key_data);
  if (!pk || value.size() < 4 || value.size() % 4 != 0) return std::nullopt;
  KeyOrigin origin;
  origin.public_key = *pk;
  std::copy_n(value.begin(), 4, origin.fingerprint.begin());
  // The length check leaves a multiple of 4 bytes here, so each u32le read in the loop finds its
  // four bytes and may be dereferenced without a test.
  wire::Reader vr(value.subspan(4));
  while (!vr.at_end()) origin.path.push_back(*vr.u32le());
  return origin;
}

// Requires a length-prefixed identifier and then a compact-size subtype. Further key data and the
// record's value are not examined.
bool valid_proprietary_key(ByteView key_data) {
  wire::Reader kr(key_data);
  return kr.var_bytes() && kr.compact_size();
}

// A DER-encoded ECDSA signature followed by a standard sighash byte.
bool valid_partial_signature(ByteView value) {
  // The size test comes first because back() needs at least one byte; two leaves at least one for
  // the DER part.
  if (value.size() < 2 || !is_standard_sighash(value.back())) return false;
  secp256k1_ecdsa_signature sig;
  // The length passed leaves out the trailing sighash byte. This checks the encoding only, not
  // that the signature matches a key or message.
  return secp256k1_ecdsa_signature_parse_der(secp256k1_context_static, &sig, value.data(),
                                             value.size() - 1) == 1;
}

// Taproot fields (BIP371).
bool valid_xonly_key(ByteView bytes) {
  secp256k1_xonly_pubkey pk;
  // The size test must stay in front, since the library reads exactly 32 bytes from the pointer.
  return bytes.size() == 32 &&
         secp256k1_xonly_pubkey_parse(secp256k1_context_static, &pk, bytes.data()) == 1;
}

// A Schnorr signature, with a sighash byte only when it is not the default (BIP341).
bool valid_schnorr_signature(ByteView value) {
  if (value.size() == 64) return true;
  // An explicit 0x00 byte is refused, as is_standard_sighash starts at 0x01; the default type is
  // expressed by the 64-byte form.
  return value.size() == 65 && is_standard_sighash(value[64]);
}

// A control block: leaf version and parity, internal key, then up to 128 hashes of 32 bytes.
bool valid_control_block(ByteView block) {
  // The lower bound comes first because the sizes are unsigned and block.size() - 33 would wrap. A
  // block of 97 bytes has (97 - 33) / 32 = 2 hashes; the largest accepted is 33 + 128 * 32 = 4129
  // bytes.
  if (block.size() < 33 || (block.size() - 33) % 32 != 0 || (block.size() - 33) / 32 > 128) return false;
  return valid_xonly_key(block.subspan(1, 32));
}

// Leaf hashes (a compact-size count, 32 bytes each), then fingerprint and path.
bool valid_tap_origin(ByteView key_data, ByteView value) {
  if (!valid_xonly_key(key_data)) return false;
  wire::Reader vr(value);
  const auto count = vr.compact_size();
  // Comparing the count with remaining / 32 keeps count * 32 from overflowing. For a 45-byte value
  // with count 1, 44 bytes remain, 44 / 32 = 1 passes, and the read leaves 12 bytes: a fingerprint
  // and two indexes.
  if (!count || *count > vr.remaining() / 32 || !vr.bytes(*count * 32)) return false;
  return vr.remaining() >= 4 && vr.remaining() % 4 == 0;
}

// One or more leaves: depth (at most 128), leaf version, script.
bool valid_tap_tree(ByteView value) {
  wire::Reader vr(value);
  if (vr.at_end()) return false;
  while (!vr.at_end()) {
    const auto depth = vr.u8();
    // A missing depth makes version empty too, so the next line dereferences depth only when it
    // was read.
    const auto version = depth ? vr.u8() : std::nullopt;
    if (!version || *depth > 128 || !vr.var_bytes()) return false;
  }
  return true;
}

// The output must fill the value exactly; bytes left after the script make it malformed.
std::optional<TxOut> parse_txout(ByteView value) {
  wire::Reader vr(value);
  const auto amount = vr.u64le();
  const auto script = amount ? vr.var_bytes() : std::nullopt;
  if (!script || !vr.at_end()) return std::nullopt;
  return TxOut{*amount, Bytes(script->begin(), script->end())};
}

bool valid_witness_stack(ByteView value) {
  wire::Reader vr(value);
  const auto count = vr.compact_size();
  if (!count) return false;
  // A huge count cannot keep this loop running: each item takes at least its length byte, so the
  // first read past the end returns.
  for (std::uint64_t i = 0; i < *count; ++i)
    if (!vr.var_bytes()) return false;
  return vr.at_end();
}

// The case labels in check_input limit type to 0x0a through 0x0d, so the default branch stands for
// 0x0d.
bool valid_preimage(std::uint64_t type, ByteView hash_bytes, ByteView preimage) {
  auto equals = [&](const auto& digest) {
    // Digests here are 20 or 32 bytes long, so the size is compared before std::equal reads
    // hash_bytes.
    return hash_bytes.size() == digest.size() &&
           std::equal(digest.begin(), digest.end(), hash_bytes.begin());
  };
  switch (type) {
    case 0x0a: return equals(hash::ripemd160(preimage));
    case 0x0b: return equals(hash::sha256(preimage));
    case 0x0c: return equals(hash::hash160(preimage));
    default: return equals(hash::sha256d(preimage));
  }
}

std::expected<std::vector<KeyOrigin>, std::string> sorted_origins(std::vector<KeyOrigin> origins) {
  std::sort(origins.begin(), origins.end(),
            [](const KeyOrigin& a, const KeyOrigin& b) { return a.public_key < b.public_key; });
  // Keys are compared in compressed form. One key stored both compressed and uncompressed has two
  // different record keys, passes the duplicate test in read_map and is caught here.
  for (std::size_t i = 1; i < origins.size(); ++i)
    if (origins[i].public_key == origins[i - 1].public_key)
      return Error("public key derived twice");
  return origins;
}

// Validates the global records and returns the unsigned transaction, which may stand anywhere in
// the map; its absence is known only after the loop.
std::expected<Transaction, std::string> check_global(const PsbtMap& map) {
  std::optional<Transaction> tx;
  for (const auto& rec : map) {
    const auto f = field_of(rec);
    if (!f) return Error("non-minimal key type");
    switch (f->type) {
      case psbt_type::kGlobalUnsignedTx: {
        if (!f->key_data.empty()) return Error("unsigned transaction key has data");
        // Legacy encoding gives a zero input count no special meaning, so a witness marker is not
        // recognised and no witness data can enter the unsigned transaction.
        tx = parse_transaction(f->value, TxEncoding::Legacy);
        if (!tx) return Error("unsigned transaction is malformed");
        for (const auto& in : tx->inputs)
          if (!in.script_sig.empty()) return Error("unsigned transaction has a scriptSig");
        break;
      }
      case psbt_type::kGlobalXpub: {
        // version(4) depth(1) parent fingerprint(4) child number(4) chain code(32) key(33)
        if (f->key_data.size() != 78) return Error("extended public key has the wrong size");
        // The key starts after 4 + 1 + 4 + 4 + 32 = 45 bytes and takes the remaining 33.
        const ByteView key = f->key_data.subspan(45);
        if (key[0] != 0x02 && key[0] != 0x03) return Error("extended public key is not compressed");
        if (!parse_public_key(key)) return Error("extended public key is not a curve point");
        if (f->value.size() < 4 || f->value.size() % 4 != 0)
          return Error("extended public key origin is malformed");
        // Byte 4 is the depth, and the origin path needs one index per level: a 16-byte value
        // holds (16 - 4) / 4 = 3 indexes and fits depth 3 only.
        if ((f->value.size() - 4) / 4 != f->key_data[4])
          return Error("extended public key origin does not match its depth");
        break;
      }
      case 0x02: case 0x03: case 0x04: case 0x05: case 0x06:
        return Error("version 2 field in a version 0 PSBT");
      case psbt_type::kGlobalVersion: {
        if (!f->key_data.empty() || f->value.size() != 4) return Error("version field is malformed");
        // Only an explicit zero passes. A map without this record is accepted as version 0 too,
        // since nothing requires it to be present.
        if (f->value[0] != 0 || f->value[1] != 0 || f->value[2] != 0 || f->value[3] != 0)
          return Error("unsupported PSBT version");
        break;
      }
      case psbt_type::kProprietary:
        if (!valid_proprietary_key(f->key_data)) return Error("proprietary key is malformed");
        break;
      default:
        break;  // unknown: kept as it came
    }
  }
  if (!tx) return Error("unsigned transaction missing");
  return std::move(*tx);
}

// What parse keeps from an input map besides its records. utxo is filled from a witness UTXO
// record only; a non-witness UTXO is checked but leaves it empty.
struct InputInfo {
  std::optional<TxOut> utxo;
  std::vector<KeyOrigin> origins;
};

std::expected<InputInfo, std::string> check_input(const PsbtMap& map, const TxIn& txin) {
  InputInfo info;
  std::vector<KeyOrigin> origins;
  // A declared sighash type binds every partial signature of the input: each signature's
  // last byte must be that type (a type past one byte matches no signature).
  std::optional<std::uint32_t> sighash_type;
  // Collected during the loop and compared after it, because the sighash type record may follow
  // the signatures in the map.
  std::vector<std::uint8_t> signature_sighashes;
  for (const auto& rec : map) {
    const auto f = field_of(rec);
    if (!f) return Error("non-minimal key type");
    const bool no_key_data = f->key_data.empty();
    switch (f->type) {
      case psbt_type::kInNonWitnessUtxo: {
        if (!no_key_data) return Error("non-witness UTXO key has data");
        const auto prev = parse_transaction(f->value, TxEncoding::WitnessAllowed);
        if (!prev) return Error("non-witness UTXO is malformed");
        // The id is computed without witness data, so a previous transaction supplied with
        // witnesses still matches the outpoint that refers to it.
        if (transaction_id(*prev) != txin.prevout.txid)
          return Error("non-witness UTXO does not match the outpoint");
        // This bound is needed even when the id matches, because the id says nothing about which
        // output index the input names.
        if (txin.prevout.vout >= prev->outputs.size())
          return Error("non-witness UTXO lacks the spent output");
        break;
      }
      case psbt_type::kInWitnessUtxo: {
        if (!no_key_data) return Error("witness UTXO key has data");
        info.utxo = parse_txout(f->value);
        if (!info.utxo) return Error("witness UTXO is malformed");
        break;
      }
      case psbt_type::kInPartialSig:
        if (!parse_public_key(f->key_data)) return Error("partial signature key is invalid");
        if (!valid_partial_signature(f->value)) return Error("partial signature is malformed");
        signature_sighashes.push_back(f->value.back());
        break;
      case psbt_type::kInSighashType:
        if (!no_key_data || f->value.size() != 4) return Error("sighash type is malformed");
        // Little-endian: bytes 81 00 00 00 give 0x81. Each byte is widened to 32 unsigned bits
        // first, so the shift by 24 cannot reach the sign bit of an int.
        sighash_type = std::uint32_t{f->value[0]} | std::uint32_t{f->value[1]} << 8 |
                       std::uint32_t{f->value[2]} << 16 | std::uint32_t{f->value[3]} << 24;
        break;
      case 0x04: case 0x05: case 0x07:  // redeem script, witness script, final scriptSig
        if (!no_key_data) return Error("script key has data");
        break;
      case psbt_type::kInBip32Derivation: {
        auto origin = parse_origin(f->key_data, f->value);
        if (!origin) return Error("input derivation is malformed");
        origins.push_back(std::move(*origin));
        break;
      }
      case 0x08:
        if (!no_key_data || !valid_witness_stack(f->value)) return Error("final witness is malformed");
        break;
      case 0x0a: case 0x0b: case 0x0c: case 0x0d:
        if (!valid_preimage(f->type, f->key_data, f->value)) return Error("preimage is invalid");
        break;
      case 0x0e: case 0x0f: case 0x10: case 0x11: case 0x12:
        return Error("version 2 field in a version 0 PSBT");
      case 0x13:  // taproot key-path signature
        if (!no_key_data || !valid_schnorr_signature(f->value)) return Error("taproot key signature is malformed");
        break;
      case 0x14:  // taproot script-path signature: x-only key and leaf hash
        if (f->key_data.size() != 64 || !valid_xonly_key(f->key_data.first(32)) ||
            !valid_schnorr_signature(f->value))
          return Error("taproot script signature is malformed");
        break;
      case 0x15:  // taproot leaf script: script and leaf version
        if (!valid_control_block(f->key_data) || f->value.empty()) return Error("taproot leaf script is malformed");
        break;
      case 0x16:
        if (!valid_tap_origin(f->key_data, f->value)) return Error("taproot derivation is malformed");
        break;
      case 0x17:
        if (!no_key_data || !valid_xonly_key(f->value)) return Error("taproot internal key is malformed");
        break;
      case 0x18:
        if (!no_key_data || f->value.size() != 32) return Error("taproot merkle root is malformed");
        break;
      case psbt_type::kProprietary:
        if (!valid_proprietary_key(f->key_data)) return Error("proprietary key is malformed");
        break;
      // Unknown types pass unchecked and stay in the map, so they are written back.
      default:
        break;
    }
  }
  // Without a declared type the signatures of one input may carry different sighash bytes, each
  // already checked to be a standard one.
  if (sighash_type) {
    for (const std::uint8_t used : signature_sighashes)
      if (used != *sighash_type) return Error("partial signature is malformed");
  }
  auto sorted = sorted_origins(std::move(origins));
  if (!sorted) return Error(sorted.error());
  info.origins = std::move(*sorted);
  return info;
}

// Checks one output map and returns its BIP32 derivations sorted by public key; an output without
// any gives an empty list.
std::expected<std::vector<KeyOrigin>, std::string> check_output(const PsbtMap& map) {
  std::vector<KeyOrigin> origins;
  for (const auto& rec : map) {
    const auto f = field_of(rec);
    if (!f) return Error("non-minimal key type");
    switch (f->type) {
      case 0x00: case 0x01:  // redeem script, witness script
        if (!f->key_data.empty()) return Error("script key has data");
        break;
      case psbt_type::kOutBip32Derivation: {
        auto origin = parse_origin(f->key_data, f->value);
        if (!origin) return Error("output derivation is malformed");
        origins.push_back(std::move(*origin));
        break;
      }
      case 0x03: case 0x04:
        return Error("version 2 field in a version 0 PSBT");
      case 0x05:
        if (!f->key_data.empty() || !valid_xonly_key(f->value)) return Error("taproot internal key is malformed");
        break;
      case 0x06:
        if (!f->key_data.empty() || !valid_tap_tree(f->value)) return Error("taproot tree is malformed");
        break;
      case 0x07:
        if (!valid_tap_origin(f->key_data, f->value)) return Error("taproot derivation is malformed");
        break;
      case psbt_type::kProprietary:
        if (!valid_proprietary_key(f->key_data)) return Error("proprietary key is malformed");
        break;
      default:
        break;
    }
  }
  return sorted_origins(std::move(origins));
}

void write_map(Bytes& out, const PsbtMap& map) {
  for (const auto& rec : map) {
    wire::put_var_bytes(out, rec.key);
    wire::put_var_bytes(out, rec.value);
  }
  // The zero byte is a key of length 0, which read_map takes as the end of the map; it is written
  // for an empty map too.
  wire::put_u8(out, 0);
}

}  // namespace

std::expected<Psbt, std::string> Psbt::parse(ByteView bytes) {
  if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
    return Error("not a PSBT");
  wire::Reader r(bytes.subspan(kMagic.size()));
  Psbt psbt;

  auto global = read_map(r);
  if (!global) return Error(global.error());
  psbt.global_ = std::move(*global);
  auto tx = check_global(psbt.global_);
  if (!tx) return Error(tx.error());
  psbt.tx_ = std::move(*tx);

  // These counts come from the unsigned transaction; the container has no map count of its own.
  const std::size_t n_in = psbt.tx_.inputs.size();
  const std::size_t n_out = psbt.tx_.outputs.size();
  // Every map takes at least its separator byte.
  if (n_in + n_out > r.remaining()) return Error("input or output maps missing");
  psbt.inputs_.reserve(n_in);
  for (std::size_t i = 0; i < n_in; ++i) {
    auto map = read_map(r);
    if (!map) return Error(map.error());
    // The check borrows the map, and its result owns its data, so the map can be moved into the
    // Psbt afterwards.
    auto info = check_input(*map, psbt.tx_.inputs[i]);
    if (!info) return Error(info.error());
    // These three vectors grow together, so one index reaches an input's records, UTXO and
    // derivations.
    psbt.inputs_.push_back(std::move(*map));
    psbt.in_utxo_.push_back(std::move(info->utxo));
    psbt.in_origins_.push_back(std::move(info->origins));
  }
  for (std::size_t i = 0; i < n_out; ++i) {
    auto map = read_map(r);
    if (!map) return Error(map.error());
    auto origins = check_output(*map);
    if (!origins) return Error(origins.error());
    psbt.outputs_.push_back(std::move(*map));
    psbt.out_origins_.push_back(std::move(*origins));
  }
  if (!r.at_end()) return Error("data after the last output map");
  return psbt;
}

// Writes the maps in the order parse reads them: global, inputs, outputs. No counts are written,
// so the maps must stay as many as the unsigned transaction's inputs and outputs.
Bytes Psbt::serialize() const {
  Bytes out(kMagic.begin(), kMagic.end());
  write_map(out, global_);
  for (const auto& map : inputs_) write_map(out, map);
  for (const auto& map : outputs_) write_map(out, map);
  return out;
}

void Psbt::set_partial_signature(std::size_t input, const CompressedPublicKey& public_key,
                                 ByteView signature_with_sighash) {
  // at() throws std::out_of_range for an index past the last input. The signature bytes are stored
  // without the checks parse applies, so the caller must pass a well-formed one.
  PsbtMap& map = inputs_.at(input);
  Bytes key;
  key.reserve(1 + public_key.size());
  key.push_back(static_cast<std::uint8_t>(psbt_type::kInPartialSig));
  key.insert(key.end(), public_key.begin(), public_key.end());
  Bytes value(signature_with_sighash.begin(), signature_with_sighash.end());
  for (auto& rec : map) {
    // The whole key is compared, so a signature stored under the uncompressed form of the same
    // public key is not replaced.
    if (rec.key == key) {
      rec.value = std::move(value);
      return;
    }
  }
  // A new record goes where a map in key order would keep it.
  const auto at = std::find_if(map.begin(), map.end(), [&](const PsbtRecord& rec) { return key_less(key, rec.key); });
  // In a map with types 00, 03 and 06 the new 02 key goes in front of 03; with no greater key it
  // goes to the end. The key is moved only now, after the search has finished using it.
  map.insert(at, PsbtRecord{std::move(key), std::move(value)});
}

}  // namespace velmorant::bitcoin
