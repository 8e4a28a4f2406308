/*
 * Builds a repeatable Bitcoin spend and writes it in two forms, a PSBT and an approval payload,
 * from the same input and output lists. standard_scenario fills a Scenario through own_input,
 * payee and change; the wallet's keys come from its phrase by way of own. psbt_bytes serializes
 * the lists, approval describes them and hashes those bytes, and sign_approval signs the resulting
 * JSON. The payload must therefore be built after the last intended change to the spend, or its
 * hash will not match.
 */
#include "bitcoin/psbt_scenario.hpp"

#include <algorithm>

#include "bitcoin/account.hpp"
#include "bitcoin/address.hpp"
#include "bitcoin/wire.hpp"
#include "common/codec.hpp"
#include "common/hash.hpp"

namespace velmorant::bitcoin::testing {
namespace {

// A PSBT record key is its type byte followed by the key data: a 33-byte compressed public key
// gives 34 bytes.
Bytes key_of(std::uint8_t type, ByteView data) {
  // Sized once: a one-byte vector grown by insert made GCC 12 report an out-of-bounds copy.
  Bytes key(1 + data.size());
  key[0] = type;
  std::copy(data.begin(), data.end(), key.begin() + 1);
  return key;
}

// The master fingerprint, then each path step as a little-endian 32-bit number. A five-step path
// takes 4 + 5 * 4 = 24 bytes, and the hardened step 84' (0x80000054) is written 54 00 00 80.
Bytes origin_value(const Derivation& d) {
  Bytes v(d.fingerprint.begin(), d.fingerprint.end());
  for (auto step : d.path) wire::put_u32le(v, step);
  return v;
}

void put_record(Bytes& out, const Bytes& key, const Bytes& value) {
  wire::put_var_bytes(out, key);
  wire::put_var_bytes(out, value);
}

// The returned reference points at the cached key, so a later call with another phrase or network
// kind changes what it refers to. Networks of the same kind share the entry.
const bip32::ExtendedPrivateKey& master_of(const Scenario& s) {
  // One master per phrase and network kind is enough for tests.
  static std::string phrase;
  static NetworkKind kind{};
  static std::optional<bip32::ExtendedPrivateKey> cached;
  if (!cached || phrase != s.phrase || kind != kind_of(s.network)) {
    cached = std::move(*master(s.phrase, "", s.network));
    phrase = s.phrase;
    kind = kind_of(s.network);
  }
  return *cached;
}

}  // namespace

// The path must parse, as the results are dereferenced unchecked. The fingerprint is the master's,
// not that of the key's parent, because a PSBT key origin is stated from the master; "m" gives the
// master key itself.
Derivation Scenario::own(std::string_view path) const {
  Derivation d;
  d.path = *bip32::parse_path(path);
  const auto& m = master_of(*this);
  auto key = bip32::derive_path(m, d.path);
  d.public_key = key->public_key();
  d.fingerprint = m.fingerprint();
  return d;
}

InputSpec Scenario::own_input(std::string_view path, std::uint64_t amount, std::uint8_t txid_byte,
                              std::uint32_t vout) const {
  InputSpec in;
  in.txid.fill(txid_byte);
  // For txid_byte 0x10 and vout 3 the bytes are 03 10 ... 10 ab, shown reversed as ab10...1003.
  // Only the low 8 bits of vout fit here; beyond 255 the vout field still keeps the outpoints
  // apart.
  in.txid[0] = static_cast<std::uint8_t>(vout);  // distinct ids for distinct inputs
  in.txid[31] = 0xab;                              // letters in the displayed id
  in.vout = vout;
  in.amount = amount;
  Derivation d = own(path);
  in.script = p2wpkh_script(d.public_key);
  in.derivations.push_back(std::move(d));
  in.approved_path = std::string(path);
  return in;
}

// Carries no derivations, so the PSBT does not tie this output to the wallet. The repeated byte
// must form a valid secp256k1 secret, which rules out 0x00 and 0xff.
OutputSpec Scenario::payee(std::uint64_t amount, std::uint8_t seed_byte, std::string role) const {
  Bytes secret(32, seed_byte);
  const auto pub = *secp::public_key_of(secret);
  OutputSpec out;
  out.amount = amount;
  out.script = p2wpkh_script(pub);
  out.address = p2wpkh_address(pub, network);
  out.role = std::move(role);
  return out;
}

// One path feeds both the PSBT derivation and the approved change path, so the two agree until a
// test edits one of them.
OutputSpec Scenario::change(std::string_view path, std::uint64_t amount) const {
  Derivation d = own(path);
  OutputSpec out;
  out.amount = amount;
  out.script = p2wpkh_script(d.public_key);
  out.address = p2wpkh_address(d.public_key, network);
  out.role = "change";
  out.change_path = std::string(path);
  out.derivations.push_back(std::move(d));
  return out;
}

Bytes Scenario::psbt_bytes() const {
  Transaction tx;
  tx.version = 2;
  tx.lock_time = 0;
  for (const auto& in : inputs) {
    TxIn t;
    t.prevout = OutPoint{in.txid, in.vout};
    t.sequence = 0xfffffffd;
    tx.inputs.push_back(std::move(t));
  }
  for (const auto& out : outputs) tx.outputs.push_back(TxOut{out.amount, out.script});

  Bytes b{0x70, 0x73, 0x62, 0x74, 0xff};
  put_record(b, Bytes{0x00}, serialize_transaction(tx, false));
  // A zero byte closes a PSBT map, since it reads as a record with an empty key. Input and output
  // maps carry no index: they belong to the transaction's entries by position, so the loops below
  // must keep the order used above.
  wire::put_u8(b, 0);
  for (const auto& in : inputs) {
    // Without this record the PSBT lacks the input's amount and script, while the approval still
    // states both.
    if (in.witness_utxo) {
      Bytes v;
      wire::put_u64le(v, in.amount);
      wire::put_var_bytes(v, in.script);
      put_record(b, Bytes{0x01}, v);
    }
    for (const auto& d : in.derivations) put_record(b, key_of(0x06, d.public_key), origin_value(d));
    // These keys are written as they stand, so each must already start with its type byte. Nothing
    // here filters duplicates.
    for (const auto& r : in.extra) put_record(b, r.key, r.value);
    wire::put_u8(b, 0);
  }
  for (const auto& out : outputs) {
    for (const auto& d : out.derivations) put_record(b, key_of(0x02, d.public_key), origin_value(d));
    wire::put_u8(b, 0);
  }
  return b;
}

std::string Scenario::psbt_base64() const { return codec::base64_encode(psbt_bytes()); }

json::Value Scenario::approval() const {
  json::Value p = json::Value::object();
  p["approvalVersion"] = 1;
  p["approvalId"] = "approval-1";
  p["walletId"] = wallet_id;
  p["network"] = network_name;
  p["expiresAt"] = expires_at;
  // Hashes the raw PSBT bytes, not their base64 text.
  p["psbtSha256"] = codec::hex_encode(hash::sha256(psbt_bytes()));
  json::Value ins = json::Value::array();
  for (const auto& in : inputs) {
    json::Value v = json::Value::object();
    v["txid"] = txid_display(in.txid);
    v["vout"] = in.vout;
    v["amountSats"] = in.amount;
    v["scriptPubkey"] = codec::hex_encode(in.script);
    v["path"] = in.approved_path;
    ins.push_back(std::move(v));
  }
  p["inputs"] = std::move(ins);
  json::Value outs = json::Value::array();
  json::Value change = nullptr;
  for (const auto& out : outputs) {
    // An output without a role stays in the PSBT but is left out of the approval.
    if (out.role.empty()) continue;
    // Change goes into its own object, which stays null when no output has this role; with
    // several, the last one wins.
    if (out.role == "change") {
      change = json::Value::object();
      change["address"] = out.address;
      change["amountSats"] = out.amount;
      change["path"] = out.change_path;
      change["scriptPubkey"] = codec::hex_encode(out.script);
      continue;
    }
    json::Value v = json::Value::object();
    v["role"] = out.role;
    v["address"] = out.address;
    v["amountSats"] = out.amount;
    outs.push_back(std::move(v));
  }
  p["outputs"] = std::move(outs);
  p["change"] = std::move(change);
  p["minerFeeSats"] = fee;
  p["policyVersion"] = 1;
  p["maximum"] = maximum;
  p["nonce"] = "nonce-1";
  return p;
}

// Two inputs give 100000 + 100001 = 200001 in total, a fee of 500 + 140 = 640, 100000 to the
// recipient and 1000 as service fee, leaving 98361 as change. At least one input is needed,
// because the unsigned change amount would wrap with none.
Scenario standard_scenario(std::size_t input_count, Network network) {
  Scenario s;
  // The network must be set before any input or output is made, since keys, coin type and
  // addresses depend on it. The name is kept in step because the approval writes the name, not the
  // enum.
  s.network = network;
  s.network_name = std::string(network_name(network));
  const std::string coin = network == Network::mainnet ? "0" : "1";
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < input_count; ++i) {
    const std::uint64_t amount = 100000 + i;
    s.inputs.push_back(s.own_input("m/84'/" + coin + "'/0'/0/" + std::to_string(i), amount,
                                   static_cast<std::uint8_t>(0x10 + i % 200), static_cast<std::uint32_t>(i)));
    total += amount;
  }
  s.fee = 500 + input_count * 70;
  const std::uint64_t recipient = total / 2;
  const std::uint64_t service_fee = 1000;
  s.outputs.push_back(s.payee(recipient, 0x41, "recipient"));
  s.outputs.push_back(s.payee(service_fee, 0x42, "service_fee"));
  s.outputs.push_back(s.change("m/84'/" + coin + "'/0'/1/0", total - recipient - service_fee - s.fee));
  s.fingerprint = s.own("m").fingerprint;
  return s;
}

ed25519::SigningKey test_service_key(std::uint8_t seed_byte) {
  Bytes seed(32, seed_byte);
  return ed25519::SigningKey::from_seed(seed);
}

ApprovalKey public_key_of(const ed25519::SigningKey& key) {
  ApprovalKey out{};
  std::copy(key.public_key().begin(), key.public_key().end(), out.begin());
  return out;
}

std::string hex_key_of(const ed25519::SigningKey& key) { return codec::hex_encode(key.public_key()); }

// The signature covers the JSON text itself, not its base64 form. The text is written once and
// used for both, so the envelope holds exactly the bytes that were signed.
ApprovalEnvelope sign_approval(const json::Value& payload, const ed25519::SigningKey& key) {
  const std::string text = json::write(payload);
  const auto sig = key.sign(as_bytes(text));
  return ApprovalEnvelope{codec::base64_encode(as_bytes(text)), codec::base64_encode(sig)};
}

}  // namespace velmorant::bitcoin::testing
