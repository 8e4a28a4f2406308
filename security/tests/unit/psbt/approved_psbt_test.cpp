/*
 * Runs the whole path from an approval and a PSBT to a signed PSBT. A Scenario describes a wallet
 * and its transaction; the tests alter it, derive an approval from it, alter that too, and call
 * sign, which wraps the payload in an envelope and asks for the signature. Refusals are compared
 * by their exact message, which also fixes the order of the checks. Successful results mostly go
 * through expect_signed_correctly, which verifies the signatures independently and compares the
 * rest with the original.
 */
#include <gtest/gtest.h>

#include <functional>

#include "bitcoin/address.hpp"
#include "bitcoin/approved_psbt.hpp"
#include "bitcoin/ecdsa.hpp"
#include "bitcoin/psbt.hpp"
#include "bitcoin/psbt_scenario.hpp"
#include "bitcoin/secp.hpp"
#include "bitcoin/sighash.hpp"
#include "common/codec.hpp"

namespace velmorant::bitcoin {
namespace {

using testing::Scenario;
using testing::standard_scenario;

// The scenario's approvals run out at second 2000000000, so they are valid at this time unless a
// case sets another expiry.
constexpr auto kNow = std::chrono::system_clock::time_point(std::chrono::seconds(1900000000));

std::string outcome(const Result<std::string>& r) { return r ? "signed" : r.error().message(); }

// The key argument changes only who signs the approval; the key trusted for checking it stays
// test_service_key(). The PSBT is taken from the scenario at this moment, so a payload made before
// a later change to the scenario no longer fits it.
Result<std::string> sign(const Scenario& s, const json::Value& payload,
                         const ed25519::SigningKey& key = testing::test_service_key()) {
  const auto envelope = testing::sign_approval(payload, key);
  return verify_and_sign_approved_psbt(s.phrase, "", envelope, s.psbt_base64(), s.wallet_id,
                                       testing::hex_key_of(testing::test_service_key()), kNow);
}

Result<std::string> sign(const Scenario& s) { return sign(s, s.approval()); }

// The partial signature records of one input.
std::vector<PsbtRecord> partial_sigs(const PsbtMap& map) {
  // A record belongs here when its key starts with type byte 0x02; the public key follows that
  // byte. An empty key has no type byte and is skipped.
  std::vector<PsbtRecord> out;
  for (const auto& r : map)
    if (!r.key.empty() && r.key[0] == 0x02) out.push_back(r);
  return out;
}

// Removes just the signature of the given key: 34 bytes are the type byte plus a 33-byte
// compressed public key. Signatures by other keys stay in the result, so a comparison still
// notices if one of them was lost or altered.
PsbtMap without_partial_sig(const PsbtMap& map, const CompressedPublicKey& key) {
  PsbtMap out;
  for (const auto& r : map) {
    const bool ours = r.key.size() == 34 && r.key[0] == 0x02 && std::equal(key.begin(), key.end(), r.key.begin() + 1);
    if (!ours) out.push_back(r);
  }
  return out;
}

// Checks that every input carries a valid SIGHASH_ALL signature by its derivation key and that
// nothing else changed.
void expect_signed_correctly(const Scenario& s, const std::string& signed_base64) {
  const auto original = Psbt::parse(s.psbt_bytes());
  const auto result = Psbt::parse(*codec::base64_decode(signed_base64));
  ASSERT_TRUE(original && result);
  // The global map holds the unsigned transaction, so equality here also shows that no input,
  // output or amount was touched.
  EXPECT_EQ(result->global(), original->global());
  EXPECT_EQ(result->outputs(), original->outputs());
  const SegwitV0Sighasher hasher(result->unsigned_tx());
  for (std::size_t i = 0; i < s.inputs.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& pub = result->input_derivations(i).at(0).public_key;
    // A P2WPKH script is a version byte, a length byte and the 20-byte key hash. Skipping two
    // bytes leaves the hash from which the script code for the signature hash is made.
    const auto& utxo = *result->witness_utxo(i);
    const auto sighash = *hasher.signature_hash(i, p2wpkh_script_code(ByteView(utxo.script_pubkey).subspan(2)),
                                                utxo.value, kSighashAll);
    bool found = false;
    for (const auto& rec : result->inputs()[i]) {
      if (rec.key.size() == 34 && rec.key[0] == 0x02 && std::equal(pub.begin(), pub.end(), rec.key.begin() + 1)) {
        found = true;
        // The last byte of the record is the sighash type, 0x01 for SIGHASH_ALL. It is not part of
        // the DER signature, so it is cut off before the check.
        ASSERT_EQ(rec.value.back(), 0x01);
        EXPECT_TRUE(ecdsa_verify_der(secp::context(), pub, ByteView(rec.value).first(rec.value.size() - 1), sighash));
      }
    }
    EXPECT_TRUE(found);
    // The own signature is taken out on both sides, because the original may already hold an old
    // one that signing replaces. Everything else in the input map must be equal, including order.
    EXPECT_EQ(without_partial_sig(result->inputs()[i], pub), without_partial_sig(original->inputs()[i], pub));
  }
}

// Signs the same request twice. A random nonce would give different signatures and so different
// base64 text.
TEST(ApprovedPsbt, ApprovedSpendIsSignedDeterministicallyAndOnlySignaturesAreAdded) {
  const Scenario s = standard_scenario(3);
  const auto first = sign(s);
  ASSERT_TRUE(first) << outcome(first);
  expect_signed_correctly(s, *first);
  const auto second = sign(s);
  ASSERT_TRUE(second);
  EXPECT_EQ(*first, *second);
}

// The other tests stay on the default network, so this is the one that signs with the address
// forms and key paths of the two others.
TEST(ApprovedPsbt, MainnetAndRegtestSpendsAreSigned) {
  for (Network n : {Network::mainnet, Network::regtest}) {
    const Scenario s = standard_scenario(2, n);
    const auto r = sign(s);
    ASSERT_TRUE(r) << network_name(n) << ": " << outcome(r);
    expect_signed_correctly(s, *r);
  }
}

struct Case {
  const char* name;
  std::function<void(Scenario&)> change_psbt;         // before the approval is made
  std::function<void(json::Value&)> change_approval;  // after
  std::string expected;
};

// The order matters. The approval is made after change_psbt, so its amounts and PSBT hash fit the
// altered transaction, and change_approval then adds a deliberate disagreement. An empty function
// means no change on that side. A case expected to be "signed" also has its signatures checked.
void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s = standard_scenario(2);
    if (c.change_psbt) c.change_psbt(s);
    json::Value payload = s.approval();
    if (c.change_approval) c.change_approval(payload);
    const auto r = sign(s, payload);
    EXPECT_EQ(outcome(r), c.expected);
    if (r) expect_signed_correctly(s, *r);
  }
}

const std::string kPrefix = "invalid bitcoin PSBT: ";

// The first cases compare approval and PSBT: count, outpoint, value, script and path. The later
// ones change both sides alike, so they get past that comparison and must be caught by the
// wallet's own checks on fingerprint, account and key. Inputs are matched by position, so the same
// two inputs in swapped order are refused.
TEST(ApprovedPsbt, InputsMustBeExactlyTheApprovedOnesOfThisWallet) {
  // Turns hex into upper case. Input txids and scripts must match letter for letter, so the same
  // bytes in capitals are refused. Paths are compared by meaning instead: 84h/1h/0h/0/0 is taken
  // for m/84'/1'/0'/0/0.
  auto upper = [](std::string t) {
    for (auto& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
  };
  run({
      {"input the approval does not name",
       [](Scenario& s) { s.inputs.push_back(s.own_input("m/84'/1'/0'/0/9", 5000, 0x77, 1)); s.fee += 5000; },
       [](json::Value& p) { p["inputs"].erase(2); }, kPrefix + "approval input count does not match PSBT"},
      {"inputs in another order", nullptr,
       [](json::Value& p) { std::swap(p["inputs"][0], p["inputs"][1]); },
       kPrefix + "approval input outpoint does not match PSBT"},
      {"other vout", nullptr, [](json::Value& p) { p["inputs"][0]["vout"] = 7; },
       kPrefix + "approval input outpoint does not match PSBT"},
      {"txid in upper case", nullptr,
       [&](json::Value& p) { p["inputs"][1]["txid"] = upper(p["inputs"][1]["txid"].get<std::string>()); },
       kPrefix + "approval input outpoint does not match PSBT"},
      {"witness UTXO missing", [](Scenario& s) { s.inputs[0].witness_utxo = false; }, nullptr,
       kPrefix + "approved input is missing witness UTXO"},
      {"witness UTXO amount differs", nullptr,
       [](json::Value& p) { p["inputs"][0]["amountSats"] = p["inputs"][0]["amountSats"].get<std::uint64_t>() + 1; },
       kPrefix + "approved input value or script does not match PSBT"},
      {"witness UTXO script differs", nullptr,
       [](json::Value& p) { p["inputs"][0]["scriptPubkey"] = "0014" + std::string(40, '0'); },
       kPrefix + "approved input value or script does not match PSBT"},
      {"script in upper case", nullptr,
       [&](json::Value& p) { p["inputs"][0]["scriptPubkey"] = upper(p["inputs"][0]["scriptPubkey"].get<std::string>()); },
       kPrefix + "approved input value or script does not match PSBT"},
      {"derivation missing", [](Scenario& s) { s.inputs[1].derivations.clear(); }, nullptr,
       kPrefix + "approved input derivation is missing"},
      {"approved path unreadable", nullptr, [](json::Value& p) { p["inputs"][0]["path"] = "m/84'/x"; },
       kPrefix + "approved input derivation path is invalid"},
      {"approved path differs", nullptr, [](json::Value& p) { p["inputs"][0]["path"] = "m/84'/1'/0'/0/5"; },
       kPrefix + "approved input derivation path does not match PSBT"},
      {"approved path without m/ and with h", nullptr, [](json::Value& p) { p["inputs"][0]["path"] = "84h/1h/0h/0/0"; },
       "signed"},
      {"two derivations, first one approved",
       [](Scenario& s) {
         // The derivation that sorts first by public key must carry the approved path.
         auto other = s.own("m/84'/1'/0'/0/8");
         auto& d = s.inputs[0].derivations;
         d.push_back(other);
         // Which key sorts first depends on the key bytes. If the added one does, the approved
         // path becomes its path, 0/8; otherwise the original path stays right. Without this the
         // case could stop at the path comparison and never reach the rule of one derivation.
         if (other.public_key < d[0].public_key) {
           std::swap(d[0], d[1]);
           s.inputs[0].approved_path = "m/84'/1'/0'/0/8";
         }
       },
       nullptr, kPrefix + "input must have one BIP84 derivation"},
      {"another wallet's fingerprint", [](Scenario& s) { s.inputs[0].derivations[0].fingerprint[0] ^= 1; }, nullptr,
       kPrefix + "input is from another wallet"},
      {"path outside the BIP84 account",
       [](Scenario& s) {
         // The key really belongs to this wallet and the approval names the same path, but the
         // coin type is 0 where this network needs 1. Owning the key is therefore not enough; it
         // has to lie in the expected account.
         s.inputs[0] = s.own_input("m/84'/0'/0'/0/0", s.inputs[0].amount, 0x10, 0);
       },
       nullptr, kPrefix + "input is not an owned BIP84 key"},
      {"derivation key is not the path's key",
       [](Scenario& s) { s.inputs[0].derivations[0].public_key = s.own("m/84'/1'/0'/0/7").public_key; }, nullptr,
       kPrefix + "input is not owned by this wallet"},
      {"witness script of another key",
       [](Scenario& s) { s.inputs[0].script = s.payee(1, 0x55, "").script; }, nullptr,
       kPrefix + "input is not owned by this wallet"},
  });
}

// Each PSBT output has to be an approved output or the one approved change, and each approved item
// has to be found. What is left over on the PSBT side gets a message about change; what is left
// over on the approval side, or a wrong fee, gives "fee or output mismatch".
TEST(ApprovedPsbt, OutputsChangeAndFeeMustBeExactlyTheApprovedOnes) {
  run({
      {"extra output without approved change",
       [](Scenario& s) {
         // Replaces the change by a stranger's output, so the approval names no change. With
         // approved change present, as in the next case, the same kind of output is instead
         // measured against it and gets another message.
         s.outputs.pop_back();
         s.outputs.push_back(s.payee(3000, 0x66, ""));
       },
       nullptr, kPrefix + "unexpected output is not approved change"},
      {"extra output with approved change", [](Scenario& s) { s.outputs.push_back(s.payee(3000, 0x66, "")); }, nullptr,
       kPrefix + "change does not match the approved descriptor"},
      {"approved output missing",
       [](Scenario& s) {
         // Moving the dropped amount into the fee keeps the totals balanced, so the missing output
         // is what the case tests. The approval was made without that output, hence it is put back
         // from a fresh scenario.
         s.fee += s.outputs[1].amount;
         s.outputs.erase(s.outputs.begin() + 1);
       },
       [](json::Value& p) { p["outputs"].push_back(standard_scenario(2).approval()["outputs"][1]); },
       kPrefix + "fee or output mismatch"},
      {"approved change missing",
       [](Scenario& s) {
         // Same idea for the change: its amount goes to the fee, and the approval gets the change
         // back afterwards.
         s.fee += s.outputs[2].amount;
         s.outputs.pop_back();
       },
       [](json::Value& p) { p["change"] = standard_scenario(2).approval()["change"]; },
       kPrefix + "fee or output mismatch"},
      {"miner fee one satoshi more", nullptr,
       [](json::Value& p) { p["minerFeeSats"] = p["minerFeeSats"].get<std::uint64_t>() + 1; },
       kPrefix + "fee or output mismatch"},
      {"miner fee one satoshi less", nullptr,
       [](json::Value& p) { p["minerFeeSats"] = p["minerFeeSats"].get<std::uint64_t>() - 1; },
       kPrefix + "fee or output mismatch"},
      {"outputs above a non-zero maximum", nullptr,
       [](json::Value& p) {
         // The limit is one satoshi below the sum of the two approved outputs. The next case sets
         // it to exactly that sum and is signed, so the limit is inclusive and neither change nor
         // miner fee counts towards it.
         p["maximum"] = p["outputs"][0]["amountSats"].get<std::uint64_t>() + p["outputs"][1]["amountSats"].get<std::uint64_t>() - 1;
       },
       kPrefix + "approved outputs exceed maximum"},
      {"outputs equal to the maximum", nullptr,
       [](json::Value& p) {
         p["maximum"] = p["outputs"][0]["amountSats"].get<std::uint64_t>() + p["outputs"][1]["amountSats"].get<std::uint64_t>();
       },
       "signed"},
      {"approved output total overflows", nullptr,
       [](json::Value& p) {
         // The largest 64-bit amount plus the first output would wrap round to one less than the
         // first output. The true total is also above the maximum of 1, yet the overflow must be
         // what is reported, before the sum is compared.
         p["maximum"] = 1;
         p["outputs"][1]["amountSats"] = std::numeric_limits<std::uint64_t>::max();
       },
       kPrefix + "approved output total overflow"},
      {"unknown role", nullptr, [](json::Value& p) { p["outputs"][1]["role"] = "donation"; },
       kPrefix + "approval output role is invalid"},
      {"reserve funding is an approved output", [](Scenario& s) { s.outputs[1].role = "reserve_funding"; }, nullptr,
       "signed"},
      {"approved output address on another network", nullptr,
       [](json::Value& p) { p["outputs"][0]["address"] = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4"; },
       kPrefix + "expected output belongs to another network"},
      {"approved output address unreadable", nullptr, [](json::Value& p) { p["outputs"][0]["address"] = "tb1qnope"; },
       kPrefix + "invalid expected output address"},
      {"change on the receive branch",
       [](Scenario& s) { s.outputs[2] = s.change("m/84'/1'/0'/0/5", s.outputs[2].amount); }, nullptr,
       kPrefix + "change derivation is not wallet branch 1"},
      {"change at a hardened index",
       [](Scenario& s) { s.outputs[2] = s.change("m/84'/1'/0'/1/0'", s.outputs[2].amount); }, nullptr,
       kPrefix + "input is not an owned BIP84 key"},
      {"change derivation path differs from the approved one", nullptr,
       [](json::Value& p) { p["change"]["path"] = "m/84'/1'/0'/1/1"; },
       kPrefix + "change derivation is not wallet branch 1"},
      {"change derivation of another wallet",
       [](Scenario& s) { s.outputs[2].derivations[0].fingerprint[3] ^= 0x80; }, nullptr,
       kPrefix + "change derivation is not wallet branch 1"},
      {"change without derivation", [](Scenario& s) { s.outputs[2].derivations.clear(); }, nullptr,
       kPrefix + "unexpected output is not identified change"},
      {"false change derivation",
       [](Scenario& s) { s.outputs[2].derivations[0].public_key = s.own("m/84'/1'/0'/1/1").public_key; }, nullptr,
       kPrefix + "false change metadata"},
      {"change to another script than approved",
       [](Scenario& s) { s.outputs[2].script = s.payee(1, 0x67, "").script; },
       // The approval names the wallet's real change script.
       [](json::Value& p) { p["change"] = standard_scenario(2).approval()["change"]; },
       kPrefix + "change does not match the approved descriptor"},
      {"change amount differs", nullptr,
       [](json::Value& p) { p["change"]["amountSats"] = p["change"]["amountSats"].get<std::uint64_t>() - 1; },
       kPrefix + "change does not match the approved descriptor"},
      {"change twice",
       [](Scenario& s) {
         // One approved change covers one output only. The copy has the same script, amount and
         // derivation as the approved change and is refused all the same.
         s.outputs.push_back(s.outputs[2]);
         s.outputs.back().role = "";
         s.fee -= s.outputs[2].amount;
       },
       nullptr, kPrefix + "change does not match the approved descriptor"},
      {"approved change script upper case", nullptr,
       [](json::Value& p) {
         // Unlike an input script, the change script may be in capitals: it is decoded from hex
         // before the comparison. That is also why the odd-length "001" in the next case is an
         // invalid script rather than a mismatch.
         auto t = p["change"]["scriptPubkey"].get<std::string>();
         for (auto& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         p["change"]["scriptPubkey"] = t;
       },
       "signed"},
      {"approved change script odd length", nullptr, [](json::Value& p) { p["change"]["scriptPubkey"] = "001"; },
       kPrefix + "approved change script is invalid"},
      {"approved change path unreadable", nullptr, [](json::Value& p) { p["change"]["path"] = "m/1//2"; },
       kPrefix + "approved change path is invalid"},
      {"approved change address on another network", nullptr,
       [](json::Value& p) {
         // Takes a well-formed change address from a regtest scenario, so the refusal is about the
         // network and not about the address being unreadable.
         Scenario t = standard_scenario(2, Network::regtest);
         p["change"]["address"] = t.outputs[2].address;
       },
       kPrefix + "approved change address belongs to another network"},
      {"approved change address and script differ", nullptr,
       [](json::Value& p) { p["change"]["scriptPubkey"] = "0014" + std::string(40, 'a'); },
       kPrefix + "approved change address and script do not match"},
  });
}

// Shows that approved outputs are used up one by one. Each PSBT output takes one matching entry
// from the approval, so duplicates must occur equally often on both sides.
TEST(ApprovedPsbt, DuplicateApprovedOutputsAndChangeLookalikes) {
  // Two equal approved outputs and two such outputs in the PSBT: both match.
  Scenario s = standard_scenario(2);
  // The copy moves the change from index 2 to index 3. The next line lowers the change by the
  // copied amount, so inputs and fee can stay as they are.
  s.outputs.insert(s.outputs.begin() + 1, s.outputs[1]);
  s.outputs[3].amount -= s.outputs[1].amount;
  auto r = sign(s);
  ASSERT_TRUE(r) << outcome(r);
  expect_signed_correctly(s, *r);

  // Only one of them in the PSBT.
  json::Value payload = s.approval();
  // After the erase, index 1 is the remaining one of the two equal outputs, so its amount is the
  // one moved to the fee. The approval then gets the longer list of the first scenario, with one
  // entry that no PSBT output fills.
  Scenario one = s;
  one.outputs.erase(one.outputs.begin() + 1);
  one.fee += one.outputs[1].amount;
  json::Value p1 = one.approval();
  p1["outputs"] = payload["outputs"];
  EXPECT_EQ(outcome(sign(one, p1)), kPrefix + "fee or output mismatch");

  // An output with the script and amount of an approved output is taken as that output even
  // when it would fit the approved change: the change then counts as missing.
  Scenario look = standard_scenario(2);
  // With the role "recipient" the approval lists the change output among the ordinary outputs. The
  // same script and amount are then also entered as approved change, so one PSBT output would fit
  // two approved items.
  look.outputs[2].role = "recipient";
  json::Value p2 = look.approval();
  p2["change"] = {{"address", look.outputs[2].address},
                  {"amountSats", look.outputs[2].amount},
                  {"path", "m/84'/1'/0'/1/0"},
                  {"scriptPubkey", codec::hex_encode(look.outputs[2].script)}};
  EXPECT_EQ(outcome(sign(look, p2)), kPrefix + "fee or output mismatch");
}

// The approvals are made from the altered scenarios and agree with the PSBT, so the comparison of
// amounts passes and the sums themselves must be checked. The other input, or the other outputs,
// push the total past 64 bits.
TEST(ApprovedPsbt, AmountOverflowsAreRefused) {
  Scenario s = standard_scenario(2);
  s.inputs[0].amount = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(outcome(sign(s)), kPrefix + "input value overflow");

  Scenario o = standard_scenario(2);
  o.outputs[0].amount = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(outcome(sign(o)), kPrefix + "output value overflow");
}

// The same envelope rules as in the approval tests, here reached through the signing call, to show
// that it applies them and passes their messages on.
TEST(ApprovedPsbt, ApprovalEnvelopeFaultsStopBeforeThePsbtIsRead) {
  const Scenario s = standard_scenario(2);
  const auto other_key = testing::test_service_key(99);
  run({
      {"another wallet", nullptr, [](json::Value& p) { p["walletId"] = "server-wallet-2"; },
       kPrefix + "approval wallet does not match"},
      {"another PSBT", nullptr, [](json::Value& p) { p["psbtSha256"] = std::string(64, '0'); },
       kPrefix + "approval PSBT hash does not match"},
      {"network name with a capital", nullptr, [](json::Value& p) { p["network"] = "Signet"; },
       kPrefix + "approval network is invalid"},
      {"network testnet", nullptr, [](json::Value& p) { p["network"] = "testnet"; },
       kPrefix + "approval network is invalid"},
      {"expired", nullptr, [](json::Value& p) { p["expiresAt"] = 1900000000; }, kPrefix + "approval is expired"},
  });
  EXPECT_EQ(outcome(sign(s, s.approval(), other_key)), kPrefix + "approval signature is invalid");

  // Re-serialized bytes: the signature covered the compact text.
  const auto key = testing::test_service_key();
  // Both texts hold the same members and values, but dump(2) adds line breaks and indentation. The
  // payload sent is the pretty text while the signature covers the compact one, so the check must
  // use the received bytes and not a rewritten form.
  const std::string compact = json::write(s.approval());
  const std::string pretty = s.approval().dump(2);
  ApprovalEnvelope env{codec::base64_encode(as_bytes(pretty)),
                       codec::base64_encode(key.sign(as_bytes(compact)))};
  auto r = verify_and_sign_approved_psbt(s.phrase, "", env, s.psbt_base64(), s.wallet_id,
                                         testing::hex_key_of(key), kNow);
  EXPECT_EQ(outcome(r), kPrefix + "approval signature is invalid");

  // A payload with a duplicate member.
  std::string dup = compact;
  // Position 1 is just after the opening brace, so walletId now occurs twice with its first copy
  // in front.
  dup.insert(1, "\"walletId\":\"server-wallet-1\",");
  // The signed null is only a start value; both members are replaced below. Because the signature
  // covers the text with the duplicate, it is valid, and the refusal comes from reading the
  // payload.
  env = testing::sign_approval(json::Value(), key);
  env.payload_base64 = codec::base64_encode(as_bytes(dup));
  env.signature_base64 = codec::base64_encode(key.sign(as_bytes(dup)));
  r = verify_and_sign_approved_psbt(s.phrase, "", env, s.psbt_base64(), s.wallet_id, testing::hex_key_of(key), kNow);
  EXPECT_EQ(outcome(r), kPrefix + "approval payload is invalid");
}

// One valid envelope is used throughout and only key text and clock vary. A service key that is
// absent, not hex or not 32 bytes long is reported as an invalid request before anything is said
// about the approval.
TEST(ApprovedPsbt, KeyAndClockFaultsAreInvalidRequests) {
  const Scenario s = standard_scenario(1);
  const auto key = testing::test_service_key();
  const auto env = testing::sign_approval(s.approval(), key);
  auto with = [&](std::optional<std::string> k, std::chrono::system_clock::time_point now) {
    return outcome(verify_and_sign_approved_psbt(s.phrase, "", env, s.psbt_base64(), s.wallet_id, k, now));
  };
  const std::string hex = testing::hex_key_of(key);
  std::string upper = hex;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(with(std::nullopt, kNow), "invalid signing request");
  EXPECT_EQ(with(hex.substr(2), kNow), "invalid signing request");
  EXPECT_EQ(with(hex + "00", kNow), "invalid signing request");
  EXPECT_EQ(with("zz" + hex.substr(2), kNow), "invalid signing request");
  EXPECT_EQ(with(upper, kNow), "signed");
  // One millisecond before the epoch. Cutting it to whole seconds towards zero would give 0, so
  // the sign has to be seen before or despite that conversion.
  const auto before_1970 = std::chrono::system_clock::time_point(-std::chrono::milliseconds(1));
  EXPECT_EQ(with(hex, before_1970), "invalid signing request");
  // The approval is valid while the current whole second is below "expiresAt".
  const auto last_ms = std::chrono::system_clock::time_point(std::chrono::milliseconds(1999999999999));
  EXPECT_EQ(with(hex, last_ms), "signed");
  EXPECT_EQ(with(hex, std::chrono::system_clock::time_point(std::chrono::seconds(2000000000))),
            kPrefix + "approval is expired");
}

TEST(ApprovedPsbt, MalformedPsbtAndWrongPhrase) {
  Scenario s = standard_scenario(1);
  Bytes broken = s.psbt_bytes();
  broken.push_back(0);  // data after the last map
  json::Value p = s.approval();
  // The hash is renewed for the broken bytes. Otherwise the hash check would refuse them and the
  // parser would never see the extra byte.
  p["psbtSha256"] = codec::hex_encode(hash::sha256(broken));
  const auto key = testing::test_service_key();
  auto r = verify_and_sign_approved_psbt(s.phrase, "", testing::sign_approval(p, key), codec::base64_encode(broken),
                                         s.wallet_id, testing::hex_key_of(key), kNow);
  EXPECT_EQ(outcome(r), kPrefix + "malformed PSBT");

  r = verify_and_sign_approved_psbt("abandon abandon abandon", "", testing::sign_approval(s.approval(), key),
                                    s.psbt_base64(), s.wallet_id, testing::hex_key_of(key), kNow);
  EXPECT_EQ(outcome(r), kPrefix + "invalid recovery phrase");

  // Another passphrase is another wallet.
  r = verify_and_sign_approved_psbt(s.phrase, "x", testing::sign_approval(s.approval(), key), s.psbt_base64(),
                                    s.wallet_id, testing::hex_key_of(key), kNow);
  EXPECT_EQ(outcome(r), kPrefix + "input is from another wallet");
}

// The wallet signs SIGHASH_ALL only, and a partial signature must carry the sighash type its
// input declares: an input asking for another type is refused, one asking for ALL is signed.
TEST(ApprovedPsbt, OnlyASighashFieldOfAllIsSignedAndOtherSignaturesStay) {
  // The field is a four-byte little-endian number. These are SINGLE, ALL with ANYONECANPAY, and
  // 0x01000001, whose low byte looks like ALL; the last one fails only if all four bytes are
  // compared.
  for (const Bytes& other : {Bytes{0x03, 0, 0, 0}, Bytes{0x81, 0, 0, 0}, Bytes{0x01, 0, 0, 1}}) {
    Scenario refused = standard_scenario(2);
    refused.inputs[1].extra.push_back(PsbtRecord{{0x03}, other});
    const auto r = sign(refused);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid bitcoin PSBT: input sighash type is not SIGHASH_ALL");
  }

  Scenario s = standard_scenario(2);
  // SIGHASH_ALL asked for on input 0; an old signature by the wallet's key and one by another
  // key on input 1.
  s.inputs[0].extra.push_back(PsbtRecord{{0x03}, {0x01, 0, 0, 0}});
  // Shaped like a DER signature with its sighash byte, but not made for this transaction. It
  // serves as a marker that shows whether a record was replaced or kept.
  const Bytes old_sig{0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x01, 0x01};
  const auto own_pub = s.inputs[1].derivations[0].public_key;
  const auto other_pub = s.own("m/84'/1'/0'/0/50").public_key;
  // The map key of a partial signature is the type byte 0x02 followed by the public key, the same
  // layout that without_partial_sig looks for.
  Bytes own_key{0x02};
  own_key.insert(own_key.end(), own_pub.begin(), own_pub.end());
  Bytes other_key{0x02};
  other_key.insert(other_key.end(), other_pub.begin(), other_pub.end());
  s.inputs[1].extra.push_back(PsbtRecord{own_key, old_sig});
  s.inputs[1].extra.push_back(PsbtRecord{other_key, old_sig});

  const auto r = sign(s);
  ASSERT_TRUE(r) << outcome(r);
  expect_signed_correctly(s, *r);
  const auto result = Psbt::parse(*codec::base64_decode(*r));
  // The sighash field came back unchanged; the signature is SIGHASH_ALL.
  bool sighash_kept = false;
  for (const auto& rec : result->inputs()[0])
    if (rec.key == Bytes{0x03}) sighash_kept = rec.value == Bytes({0x01, 0, 0, 0});
  EXPECT_TRUE(sighash_kept);
  const auto sigs = partial_sigs(result->inputs()[1]);
  // Still two records: the wallet's new signature took the place of its old one under the same key
  // instead of standing beside it, and the record of the other key kept its old value.
  ASSERT_EQ(sigs.size(), 2u);
  for (const auto& rec : sigs) {
    if (rec.key == other_key) {
      EXPECT_EQ(rec.value, old_sig);
    } else {
      EXPECT_EQ(rec.key, own_key);
      EXPECT_NE(rec.value, old_sig);
    }
  }
}

}  // namespace
}  // namespace velmorant::bitcoin
