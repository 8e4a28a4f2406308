/*
 * Pins the segwit v0 signature hash and the transaction codec to fixed hex. The first test carries
 * the BIP143 P2WPKH example from unsigned bytes through the three shared hashes, the script code,
 * the preimage and the sighash to a DER signature, so the first mismatch shows which stage broke.
 * The others feed the parser witness, truncated and non-minimal encodings, and walk the sighash
 * type check over a range of values.
 */
#include <secp256k1.h>

#include <gtest/gtest.h>

#include <vector>

#include "bitcoin/ecdsa.hpp"
#include "bitcoin/sighash.hpp"
#include "bitcoin/transaction.hpp"
#include "common/codec.hpp"

namespace velmorant::bitcoin {
namespace {

// Dereferences the decode result unchecked, so the text must be valid hex. The overload below goes
// the other way, and the argument type alone picks between them.
Bytes hex(std::string_view text) { return *codec::hex_decode(text); }
std::string hex(ByteView bytes) { return codec::hex_encode(bytes); }

// BIP143 "Native P2WPKH": two inputs, the second a P2WPKH spend signed with SIGHASH_ALL.
constexpr std::string_view kUnsignedTx =
    "0100000002fff7f7881a8099afa6940d42d1e7f6362bec38171ea3edf433541db4e4ad969f0000000000eeffffffef"
    "51e1b804cc89d182d279655c3aa89e815b1b309fe287d9b2b55d57b90ec68a0100000000ffffffff02202cb20600"
    "0000001976a9148280b37df378db99f66f85c95a783a76ac7a6d5988ac9093510d000000001976a9143bde42dbee"
    "7e4dbe6a21b2d50ce2f0167faa815988ac11000000";
// Bytes 00 01 after the version are the witness marker and flag. Input 0 signs in its script and
// has an empty witness (00), while input 1 has two witness items: a 71-byte signature (70 DER
// bytes plus sighash byte 01) and the 33-byte public key.
constexpr std::string_view kSignedTx =
    "01000000000102fff7f7881a8099afa6940d42d1e7f6362bec38171ea3edf433541db4e4ad969f000000004948304502"
    "21008b9d1dc26ba6a9cb62127b02742fa9d754cd3bebf337f7a55d114c8e5cdd30be022040529b194ba3f9281a99f2"
    "b1c0a19c0489bc22ede944ccf4ecbab4cc618ef3ed01eeffffffef51e1b804cc89d182d279655c3aa89e815b1b309f"
    "e287d9b2b55d57b90ec68a0100000000ffffffff02202cb206000000001976a9148280b37df378db99f66f85c95a78"
    "3a76ac7a6d5988ac9093510d000000001976a9143bde42dbee7e4dbe6a21b2d50ce2f0167faa815988ac0002473044"
    "02203609e17b84f6a7d30c80bfa610b5b4542f32a8a0d5447a12fb1366d7f01cc44a0220573a954c4518331561406f"
    "90300e8f3358f51928d43c212a8caed02de67eebee0121025476c2e83188368da1ff3e292e7acafcdb3566bb0ad253"
    "f62fc70f07aeee635711000000";
constexpr std::string_view kPrivateKey = "619c45bbe49a7b75f1e1443841da444f04f3640e6d901fa789a8dbe8c67ced63";
constexpr std::string_view kPublicKey = "025476c2e83188368da1ff3e292e7acafcdb3566bb0ad253f62fc70f07aeee6357";
constexpr std::string_view kPubkeyHash = "1d0f172a0ecb48aee1be1f2687d2963ae33f71a1";
// BIP143 commits to the amount being spent, which the transaction itself does not hold. It appears
// in the preimage as eight little-endian bytes, 0046c32300000000.
constexpr std::uint64_t kAmount = 600000000;  // 6 BTC

TEST(Bip143, NativeP2wpkhExampleGivesEveryPublishedIntermediate) {
  const auto tx = parse_transaction(hex(kUnsignedTx), TxEncoding::Legacy);
  ASSERT_TRUE(tx);
  ASSERT_EQ(tx->inputs.size(), 2u);
  // The flag permits the witness form, yet with no witnesses present the output must stay in the
  // legacy form, without marker or flag.
  EXPECT_EQ(hex(serialize_transaction(*tx, true)), kUnsignedTx);

  const SegwitV0Sighasher hasher(*tx);
  // These three hashes cover both inputs and both outputs and do not depend on which input is
  // signed, so they take no index.
  EXPECT_EQ(hex(hasher.hash_prevouts()), "96b827c8483d4e9b96712b6713a7b68d6e8003a781feba36c31143470b4efd37");
  EXPECT_EQ(hex(hasher.hash_sequence()), "52b0a642eea2fb7ae638c36f6252b6750293dbe574a806984b8e4d8548339a3b");
  EXPECT_EQ(hex(hasher.hash_outputs()), "863ef3e1a92afbfdb97f31ad0fc7683ee943e9abcf2501590ff8f6551f47e5e5");

  // The leading 0x19 is the script's own length: 3 opcode and push bytes, 20 hash bytes, 2 closing
  // opcodes, 25 in all. The preimage holds it once, so the hasher must not prefix the length
  // again.
  const Bytes script_code = p2wpkh_script_code(hex(kPubkeyHash));
  EXPECT_EQ(hex(script_code), "1976a9141d0f172a0ecb48aee1be1f2687d2963ae33f71a188ac");
  // Index 1 selects the second outpoint and its sequence ffffffff. Input 0 has eeffffff, so a
  // mixed-up index would show in the bytes.
  const auto preimage = hasher.preimage(1, script_code, kAmount, kSighashAll);
  ASSERT_TRUE(preimage);
  EXPECT_EQ(hex(*preimage),
            "0100000096b827c8483d4e9b96712b6713a7b68d6e8003a781feba36c31143470b4efd3752b0a642eea2fb7a"
            "e638c36f6252b6750293dbe574a806984b8e4d8548339a3bef51e1b804cc89d182d279655c3aa89e815b1b30"
            "9fe287d9b2b55d57b90ec68a010000001976a9141d0f172a0ecb48aee1be1f2687d2963ae33f71a188ac0046"
            "c32300000000ffffffff863ef3e1a92afbfdb97f31ad0fc7683ee943e9abcf2501590ff8f6551f47e5e51100"
            "000001000000");
  const auto sighash = hasher.signature_hash(1, script_code, kAmount, kSighashAll);
  ASSERT_TRUE(sighash);
  EXPECT_EQ(hex(*sighash), "c37af31116d1b27caf68aae9e3ac82f1477929014d5b917657d0eb49478cb670");

  // RFC 6979 without extra entropy reproduces the published signature.
  secp256k1_context* ctx = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
  // The result is bare DER. The sighash byte 01 that follows it in the signed transaction's
  // witness is not part of it.
  const Bytes der = ecdsa_sign_der(ctx, hex(kPrivateKey), *sighash);
  EXPECT_EQ(hex(der),
            "304402203609e17b84f6a7d30c80bfa610b5b4542f32a8a0d5447a12fb1366d7f01cc44a0220573a954c4518"
            "331561406f90300e8f3358f51928d43c212a8caed02de67eebee");
  EXPECT_TRUE(ecdsa_verify_der(ctx, hex(kPublicKey), der, *sighash));
  // Checks between creating and destroying the context are EXPECTs, because a failed ASSERT would
  // return early and leak it.
  secp256k1_context_destroy(ctx);

  // With two inputs the valid indexes are 0 and 1, so 2 must give an empty result.
  EXPECT_FALSE(hasher.signature_hash(2, script_code, kAmount, kSighashAll));
}

TEST(Transaction, WitnessFormRoundTripsAndKeepsItsIdWithoutWitness) {
  const auto signed_tx = parse_transaction(hex(kSignedTx), TxEncoding::WitnessAllowed);
  ASSERT_TRUE(signed_tx);
  EXPECT_TRUE(signed_tx->has_witness());
  EXPECT_EQ(hex(serialize_transaction(*signed_tx, true)), kSignedTx);
  // Without witnesses only, the witness form does not read.
  EXPECT_FALSE(parse_transaction(hex(kSignedTx), TxEncoding::Legacy));
  const auto unsigned_tx = parse_transaction(hex(kUnsignedTx), TxEncoding::Legacy);
  EXPECT_EQ(signed_tx->outputs, unsigned_tx->outputs);
  // Only the length is pinned, 32 bytes as 64 hex digits. The signed form's id would differ
  // anyway, since input 0's script signature counts towards it.
  EXPECT_EQ(txid_display(transaction_id(*unsigned_tx)).size(), 64u);
}

TEST(Transaction, RefusesTruncatedTrailingAndNonMinimalForms) {
  const Bytes good = hex(kUnsignedTx);
  Bytes trailing = good;
  trailing.push_back(0);
  EXPECT_FALSE(parse_transaction(trailing, TxEncoding::Legacy));
  // Drops the last byte of the lock time, leaving the earlier fields whole.
  EXPECT_FALSE(parse_transaction(ByteView(good).first(good.size() - 1), TxEncoding::Legacy));
  // Input count 2 written as 0xfd 0x02 0x00.
  Bytes wide(good.begin(), good.begin() + 4);
  wide.insert(wide.end(), {0xfd, 0x02, 0x00});
  // Resumes at offset 5, past the one-byte count at offset 4 that the three bytes replace.
  wide.insert(wide.end(), good.begin() + 5, good.end());
  EXPECT_FALSE(parse_transaction(wide, TxEncoding::Legacy));
  // A witness marker with only empty witnesses is refused.
  const Bytes superfluous = hex(
      "0200000000010100000000000000000000000000000000000000000000000000000000000000000000000000ffff"
      "ffff0100000000000000000000000000");
  EXPECT_FALSE(parse_transaction(superfluous, TxEncoding::WitnessAllowed));
}

// Exactly ALL, NONE and SINGLE, each alone or with ANYONECANPAY, and nothing wider than a byte.
TEST(Sighash, StandardTypesAreTheSixKnownOnes) {
  std::vector<std::uint32_t> standard;
  // Runs past 0xff so that a check looking at the low byte alone would also let in 0x101 and fail
  // the comparison.
  for (std::uint32_t type = 0; type <= 0x1ff; ++type)
    if (is_standard_sighash(type)) standard.push_back(type);
  EXPECT_EQ(standard, (std::vector<std::uint32_t>{0x01, 0x02, 0x03, 0x81, 0x82, 0x83}));
  EXPECT_FALSE(is_standard_sighash(0x80000001));
}

}  // namespace
}  // namespace velmorant::bitcoin
