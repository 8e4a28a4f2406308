/*
 * Decides whether a PSBT may be signed, and signs it. The entry point prepares the key and clock
 * and has the envelope checked; sign_verified compares the payload's inputs with the PSBT's and
 * turns outputs and change into expectations; validate_and_sign proves ownership, accounts for
 * each output and the fee, and signs. The order matters because each stage relies on the one
 * before: sign_verified does not look at the approval's signature or expiry. The later stages can
 * also be called alone, and then the caller answers for the earlier checks.
 */
#include "bitcoin/approved_psbt.hpp"

#include <unordered_map>

#include "bitcoin/account.hpp"
#include "bitcoin/address.hpp"
#include "bitcoin/approval_verification.hpp"
#include "bitcoin/ecdsa.hpp"
#include "bitcoin/network.hpp"
#include "bitcoin/owned_key_cache.hpp"
#include "bitcoin/psbt.hpp"
#include "bitcoin/sighash.hpp"
#include "common/codec.hpp"
#include "error/broken_invariant.hpp"
#include "signing/ed25519.hpp"

namespace velmorant::bitcoin {
namespace {

// Returns the bare unexpected value, which converts to whichever Result type the calling function
// returns.
std::unexpected<SecurityError> refuse(const char* reason) {
  return fail(SecurityError::invalid_psbt(reason));
}

Result<Psbt> decode_psbt(std::string_view psbt_base64) {
  const auto bytes = codec::base64_decode(psbt_base64);
  if (!bytes) return refuse("PSBT is not base64");
  auto psbt = Psbt::parse(*bytes);
  if (!psbt) return refuse("malformed PSBT");
  return std::move(*psbt);
}

// The two key types come from different layers. The four-iterator form of std::equal also compares
// lengths, so a shorter key cannot match as a prefix.
bool same_public_key(const CompressedPublicKey& a, const secp::CompressedPublicKey& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool same_bytes(ByteView a, ByteView b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

// Approved outputs by (script, amount). Approved outputs with the same script and amount are
// interchangeable, so taking "the earliest unused one" is counting down how many are left.
class OutputMatcher {
 public:
  // Duplicates are counted, not merged: adding the same script with 5000 sats twice lets two such
  // PSBT outputs be taken, and a third is refused.
  void add(const Bytes& script, std::uint64_t amount) {
    ++left_[key(script, amount)];
    ++unused_;
  }
  // Uses up one approved output with this script and amount, if one is left.
  bool take(const Bytes& script, std::uint64_t amount) {
    const auto found = left_.find(key(script, amount));
    // A used-up entry stays in the map with count 0, so it must be tested here; decrementing it
    // would wrap the unsigned count.
    if (found == left_.end() || found->second == 0) return false;
    --found->second;
    --unused_;
    return true;
  }
  bool all_used() const noexcept { return unused_ == 0; }

 private:
  // Script bytes followed by the amount as exactly eight bytes, lowest first (258 becomes 02 01
  // and six zeros). The fixed-length tail keeps different pairs from producing the same key,
  // whatever the script's length.
  static std::string key(const Bytes& script, std::uint64_t amount) {
    std::string k(reinterpret_cast<const char*>(script.data()), script.size());
    for (int i = 0; i < 8; ++i) k.push_back(static_cast<char>(amount >> (8 * i)));
    return k;
  }
  std::unordered_map<std::string, std::size_t> left_;
  std::size_t unused_ = 0;
};

// Holds the checks that do not depend on the approval format. Nothing is signed until all inputs,
// outputs and the fee have been matched, because a signature commits to the whole transaction.
Result<std::string> validate_and_sign(std::string_view phrase, std::string_view passphrase, Network net,
                                      Psbt psbt, const std::vector<ExpectedOutput>& expected_outputs,
                                      const std::optional<ExpectedChange>& expected_change,
                                      std::uint64_t miner_fee_sats) {
  // Approved outputs as scripts.
  OutputMatcher matcher;
  // PSBT outputs carry scripts, not addresses, so each approved address is resolved to its script
  // before matching.
  for (const auto& expected : expected_outputs) {
    const auto address = parse_address(expected.address);
    if (!address) return refuse("invalid expected output address");
    if (!address_is_valid_for(*address, net)) return refuse("expected output belongs to another network");
    matcher.add(script_pubkey(*address), expected.amount_sats);
  }

  auto master_key = master(phrase, passphrase, net);
  if (!master_key) return fail(master_key.error());
  const bip32::Fingerprint master_fingerprint = master_key->fingerprint();
  OwnedKeyCache keys(*master_key, net);

  // Inputs: each one of this wallet's P2WPKH coins.
  const Transaction& tx = psbt.unsigned_tx();
  // Entry i belongs to input i; the signing loop depends on this, so each pass must either append
  // one key or return.
  std::vector<OwnedKey> input_keys;
  input_keys.reserve(tx.inputs.size());
  std::uint64_t input_total = 0;
  for (std::size_t i = 0; i < tx.inputs.size(); ++i) {
    const auto& utxo = psbt.witness_utxo(i);
    if (!utxo) return refuse("every input needs a witness UTXO");
    // The builtin returns true on overflow. A wrapped total would make the fee comparison below
    // meaningless.
    if (__builtin_add_overflow(input_total, utxo->value, &input_total)) return refuse("input value overflow");
    const auto& origins = psbt.input_derivations(i);
    // With exactly one origin, front() is the only claim about the key, and the same origin later
    // names the public key the signature is stored under.
    if (origins.size() != 1) return refuse("input must have one BIP84 derivation");
    const KeyOrigin& origin = origins.front();
    // The fingerprint is just a label written in the PSBT. Ownership is proved below by deriving
    // the key at the stated path and comparing both the public key and the coin's script with it.
    if (origin.fingerprint != master_fingerprint) return refuse("input is from another wallet");
    auto key = keys.derive(origin.path);
    if (!key) return fail(key.error());
    if (!same_public_key(origin.public_key, key->public_key)) return refuse("input is not owned by this wallet");
    // Ties the derived key to the coin being spent, and fixes the script's layout for the signing
    // loop, which cuts the key hash out of it by position.
    if (!same_bytes(p2wpkh_script(key->public_key), utxo->script_pubkey))
      return refuse("input is not owned by this wallet");
    input_keys.push_back(std::move(*key));
  }

  // Outputs: each an approved output or the approved change.
  std::uint64_t output_total = 0;
  bool change_seen = false;
  for (std::size_t k = 0; k < tx.outputs.size(); ++k) {
    const TxOut& out = tx.outputs[k];
    if (__builtin_add_overflow(output_total, out.value, &output_total)) return refuse("output value overflow");
    // Approved outputs are tried before change. If the change has the same script and amount as an
    // approved output, the first such output uses up the approved entry and the next one is
    // treated as change.
    if (matcher.take(out.script_pubkey, out.value)) continue;
    if (!expected_change) return refuse("unexpected output is not approved change");
    // At most one output may be change, and it must match in amount and script; a second identical
    // one is refused through change_seen.
    if (change_seen || out.value != expected_change->amount_sats || out.script_pubkey != expected_change->script)
      return refuse("change does not match the approved descriptor");
    if (k >= psbt.outputs().size()) return refuse("output metadata missing");
    const auto& origins = psbt.output_derivations(k);
    if (origins.size() != 1) return refuse("unexpected output is not identified change");
    const KeyOrigin& origin = origins.front();
    // The size test comes first so that index 3 exists. That is the fourth path step, the branch:
    // in m/84'/1'/0'/1/7 it is 1, while a receive path has 0 there.
    if (origin.fingerprint != master_fingerprint || origin.path != expected_change->path ||
        origin.path.size() < 4 || origin.path[3] != 1)
      return refuse("change derivation is not wallet branch 1");
    auto key = keys.derive(origin.path);
    if (!key) return fail(key.error());
    // Matching the approved script is not enough: the key derived here must reproduce it, which
    // shows that this wallet can spend the change.
    if (!same_public_key(origin.public_key, key->public_key) ||
        !same_bytes(p2wpkh_script(key->public_key), out.script_pubkey))
      return refuse("false change metadata");
    change_seen = true;
  }

  // The loop above catches extra outputs; these two tests catch missing ones, whose value would
  // otherwise move elsewhere in the balance.
  if (!matcher.all_used()) return refuse("fee or output mismatch");
  if (expected_change && !change_seen) return refuse("fee or output mismatch");
  // Must precede the subtraction, which would wrap on unsigned values. For inputs of 100000 and
  // outputs of 98500, only an approved fee of 1500 passes the next line.
  if (input_total < output_total) return refuse("fee or output mismatch");
  if (input_total - output_total != miner_fee_sats) return refuse("fee or output mismatch");

  // Every check passed: sign every input with SIGHASH_ALL.
  const SegwitV0Sighasher hasher(tx);
  // Signatures are collected here and written after the loop, so the PSBT does not change while
  // its inputs are still being hashed.
  std::vector<std::pair<CompressedPublicKey, Bytes>> signatures;
  signatures.reserve(tx.inputs.size());
  for (std::size_t i = 0; i < tx.inputs.size(); ++i) {
    const auto& utxo = psbt.witness_utxo(i);
    const auto& origins = psbt.input_derivations(i);
    // The input loop has already refused both cases, so reaching this means a programming error,
    // not bad input.
    if (!utxo || origins.size() != 1) broken_invariant("checked input lost its witness UTXO or derivation");
    // Only SIGHASH_ALL is signed; a partial signature must carry the type its input declares,
    // so an input asking for another type cannot be signed.
    for (const PsbtRecord& record : psbt.inputs()[i])
      if (record.key == Bytes{static_cast<std::uint8_t>(psbt_type::kInSighashType)} &&
          record.value != Bytes{static_cast<std::uint8_t>(kSighashAll), 0, 0, 0})
        return refuse("input sighash type is not SIGHASH_ALL");
    const OwnedKey& key = input_keys[i];
    // The witness program of the P2WPKH script (checked above) is the key hash.
    const Bytes script_code = p2wpkh_script_code(ByteView(utxo->script_pubkey).subspan(2));
    // The amount is part of the segwit v0 hash, so a PSBT that misstates a coin's value yields a
    // signature the network rejects.
    const auto sighash = hasher.signature_hash(i, script_code, utxo->value, kSighashAll);
    if (!sighash) return refuse("unable to compute sighash");
    Bytes signature = ecdsa_sign_der(secp::context(), key.secret_key.bytes(), *sighash);
    // Bitcoin expects the sighash type as one byte after the DER signature.
    signature.push_back(static_cast<std::uint8_t>(kSighashAll));
    signatures.emplace_back(origins.front().public_key, std::move(signature));
  }
  // One signature was appended per input, so i is again the input index.
  for (std::size_t i = 0; i < signatures.size(); ++i)
    psbt.set_partial_signature(i, signatures[i].first, signatures[i].second);
  return codec::base64_encode(psbt.serialize());
}

// Inputs are compared by position: approved input i must describe transaction input i, and the
// same inputs in another order are refused.
Result<std::string> sign_verified(std::string_view phrase, std::string_view passphrase,
                                  const ApprovalPayload& payload, Psbt psbt) {
  const Transaction& tx = psbt.unsigned_tx();
  // Equal counts keep payload.inputs[i] in range below and leave no approved input unmatched.
  if (payload.inputs.size() != tx.inputs.size()) return refuse("approval input count does not match PSBT");
  for (std::size_t i = 0; i < tx.inputs.size(); ++i) {
    const ApprovalInput& approved = payload.inputs[i];
    const TxIn& in = tx.inputs[i];
    if (txid_display(in.prevout.txid) != approved.txid || in.prevout.vout != approved.vout)
      return refuse("approval input outpoint does not match PSBT");
    const auto& utxo = psbt.witness_utxo(i);
    if (!utxo) return refuse("approved input is missing witness UTXO");
    // The script is compared as text, so the approval must use the letter case hex_encode writes.
    // The change script is decoded instead and may use either case.
    if (utxo->value != approved.amount_sats || codec::hex_encode(utxo->script_pubkey) != approved.script_pubkey)
      return refuse("approved input value or script does not match PSBT");
    const auto& origins = psbt.input_derivations(i);
    if (origins.empty()) return refuse("approved input derivation is missing");
    const auto path = bip32::parse_path(approved.path);
    if (!path) return refuse("approved input derivation path is invalid");
    // Paths are compared in parsed form, not as text. Only the first origin is looked at here;
    // validate_and_sign refuses an input with more than one.
    if (*path != origins.front().path) return refuse("approved input derivation path does not match PSBT");
  }

  std::vector<ExpectedOutput> expected_outputs;
  expected_outputs.reserve(payload.outputs.size());
  for (const ApprovalOutput& out : payload.outputs) {
    // The role is checked here and then dropped: ExpectedOutput does not carry it, so later steps
    // treat all roles alike.
    if (out.role != "recipient" && out.role != "service_fee" && out.role != "reserve_funding")
      return refuse("approval output role is invalid");
    expected_outputs.push_back(ExpectedOutput{out.address, out.amount_sats});
  }

  std::optional<ExpectedChange> expected_change;
  if (payload.change) {
    const ApprovalChange& change = *payload.change;
    auto path = bip32::parse_path(change.path);
    if (!path) return refuse("approved change path is invalid");
    auto script = codec::hex_decode_any_case(change.script_pubkey);
    if (!script) return refuse("approved change script is invalid");
    const auto net = network(payload.network);
    if (!net) return fail(net.error());
    const auto address = parse_address(change.address);
    if (!address) return refuse("approved change address is invalid");
    if (!address_is_valid_for(*address, *net)) return refuse("approved change address belongs to another network");
    // Only the script goes on into ExpectedChange, so this is the one place where the approved
    // address is held to it.
    if (script_pubkey(*address) != *script) return refuse("approved change address and script do not match");
    expected_change = ExpectedChange{std::move(*path), std::move(*script), change.amount_sats};
  }

  // The limit covers the approved outputs of every role, but not the change or the miner fee.
  // Outputs of 70000 and 2000 with a maximum of 71000 are refused.
  if (payload.maximum != 0) {
    std::uint64_t total = 0;
    for (const ApprovalOutput& out : payload.outputs)
      if (__builtin_add_overflow(total, out.amount_sats, &total)) return refuse("approved output total overflow");
    if (total > payload.maximum) return refuse("approved outputs exceed maximum");
  }

  // The PSBT text was parsed above; its network name is one of the three (the envelope check).
  const auto net = network(payload.network);
  if (!net) return fail(net.error());
  return validate_and_sign(phrase, passphrase, *net, std::move(psbt), expected_outputs, expected_change,
                           payload.miner_fee_sats);
}

}  // namespace

Result<std::string> validate_and_sign_psbt(std::string_view phrase, std::string_view passphrase,
                                           std::string_view network_name, std::string_view psbt_base64,
                                           const std::vector<ExpectedOutput>& expected_outputs,
                                           const std::optional<ExpectedChange>& expected_change,
                                           std::uint64_t miner_fee_sats) {
  const auto net = network(network_name);
  if (!net) return fail(net.error());
  auto psbt = decode_psbt(psbt_base64);
  if (!psbt) return fail(psbt.error());
  return validate_and_sign(phrase, passphrase, *net, std::move(*psbt), expected_outputs, expected_change,
                           miner_fee_sats);
}

// The payload must already have passed verify_approval_envelope_with_key against this same PSBT
// text; neither the signature nor the PSBT hash is checked again.
Result<std::string> sign_verified_approval(std::string_view phrase, std::string_view passphrase,
                                           const ApprovalPayload& payload, std::string_view psbt_base64) {
  auto psbt = decode_psbt(psbt_base64);
  if (!psbt) return fail(psbt.error());
  return sign_verified(phrase, passphrase, payload, std::move(*psbt));
}

Result<std::string> verify_and_sign_approved_psbt(std::string_view phrase, std::string_view passphrase,
                                                  const ApprovalEnvelope& envelope, std::string_view psbt_base64,
                                                  std::string_view server_wallet_id,
                                                  const std::optional<std::string>& psbt_approval_key,
                                                  std::chrono::system_clock::time_point now) {
  if (!psbt_approval_key) return fail(SecurityError::invalid_signing_request());
  const auto key_bytes = codec::hex_decode_any_case(*psbt_approval_key);
  if (!key_bytes || key_bytes->size() != 32) return fail(SecurityError::invalid_signing_request());
  // Applied to the configured key before the envelope is touched, in addition to the curve-point
  // check made while decoding.
  if (!ed25519::is_strong_public_key(*key_bytes)) return fail(SecurityError::invalid_signing_request());
  ApprovalKey key{};
  // Fills the array exactly, because the length was checked to be 32 above.
  std::copy(key_bytes->begin(), key_bytes->end(), key.begin());

  const auto since_epoch = now.time_since_epoch();
  // A negative time cast to unsigned would become a huge number of seconds: -1 turns into
  // 18446744073709551615.
  if (since_epoch < std::chrono::system_clock::duration::zero()) return fail(SecurityError::invalid_signing_request());
  const auto seconds = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());

  // The same psbt_base64 goes to the hash check and to signing, so the PSBT that was approved is
  // the one that gets signed.
  auto payload = verify_approval_envelope_with_key(envelope, psbt_base64, server_wallet_id, seconds, key);
  if (!payload) return fail(payload.error());
  return sign_verified_approval(phrase, passphrase, *payload, psbt_base64);
}

}  // namespace velmorant::bitcoin
