/*
 * Tests PSBT parsing and writing, first on tables of valid and invalid samples, then on variants
 * of a generated one-input spend. The helpers splice records into that spend, Psbt::parse accepts
 * or refuses the result, and accepted samples must serialize back to the same bytes in the
 * round-trip tests. The last test edits a parsed PSBT in place and parses what it writes.
 */
#include <secp256k1.h>

#include <gtest/gtest.h>

#include "bitcoin/psbt.hpp"
#include "bitcoin/psbt_scenario.hpp"
#include "common/codec.hpp"
#include "common/hash.hpp"
#include "unit/psbt/psbt_vectors.hpp"

namespace velmorant::bitcoin {
namespace {

TEST(PsbtCodec, PublishedValidVersion0PsbtsParseAndWriteBackByteForByte) {
  for (const auto& c : test_vectors::kValidPsbts) {
    SCOPED_TRACE(c.name);
    const auto bytes = codec::base64_decode(c.base64);
    ASSERT_TRUE(bytes);
    const auto psbt = Psbt::parse(*bytes);
    ASSERT_TRUE(psbt) << psbt.error();
    EXPECT_EQ(psbt->serialize(), *bytes);
    // Each input and output of the unsigned transaction needs its own map, even an empty one,
    // since maps are matched to them by position.
    EXPECT_EQ(psbt->inputs().size(), psbt->unsigned_tx().inputs.size());
    EXPECT_EQ(psbt->outputs().size(), psbt->unsigned_tx().outputs.size());
  }
}

TEST(PsbtCodec, PublishedInvalidVersion0PsbtsAreRefused) {
  for (const auto& c : test_vectors::kInvalidPsbts) {
    SCOPED_TRACE(c.name);
    const auto bytes = codec::base64_decode(c.base64);
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(Psbt::parse(*bytes).has_value());
  }
}

}  // namespace
}  // namespace velmorant::bitcoin

namespace velmorant::bitcoin {
namespace {

// A wallet spend with one record spliced in: into the global map, or into input 0's map.
Bytes with_global(const Bytes& record) {
  // Offset 5 is just past the magic bytes, so the record becomes the first of the global map. It
  // is raw, lengths included, which lets a case write a bad length.
  Bytes b = testing::standard_scenario(1).psbt_bytes();
  b.insert(b.begin() + 5, record.begin(), record.end());
  return b;
}
// Key and value are given bare here, without length bytes, so these cases can only vary the
// contents.
Bytes with_input(const Bytes& key, const Bytes& value) {
  testing::Scenario s = testing::standard_scenario(1);
  s.inputs[0].extra.push_back(PsbtRecord{key, value});
  return s.psbt_bytes();
}

// Puts several records in the same input, so that a signature can meet the sighash type declared
// beside it.
Bytes with_input_records(const std::vector<PsbtRecord>& records) {
  testing::Scenario s = testing::standard_scenario(1);
  for (const PsbtRecord& r : records) s.inputs[0].extra.push_back(r);
  return s.psbt_bytes();
}

// A partial signature must carry the sighash type its input declares (the published invalid
// case "signature sighash type mismatch with input sighash type").
TEST(PsbtCodec, PartialSignatureAgreesWithTheInputSighashType) {
  const auto pub = testing::standard_scenario(1).inputs[0].derivations[0].public_key;
  // The record key is type 0x02 followed by the public key; the sighash byte sits at the end of
  // the value.
  Bytes sig_key{0x02};
  sig_key.insert(sig_key.end(), pub.begin(), pub.end());
  // The smallest DER shape, with r = 1 and s = 1, then the sighash byte. It signs nothing, so the
  // accepted cases show that parsing does not verify signatures.
  const auto signature = [](std::uint8_t sighash) { return Bytes{0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x01, sighash}; };
  // Four little-endian bytes: 0x101 becomes 01 01 00 00. Its low byte equals ALL, so comparing one
  // byte only would wrongly match an ALL signature.
  const auto type = [](std::uint32_t t) {
    return Bytes{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(t >> 8), static_cast<std::uint8_t>(t >> 16),
                 static_cast<std::uint8_t>(t >> 24)};
  };
  struct Case {
    const char* name;
    Bytes bytes;
    bool ok;
  };
  const Case cases[] = {
      {"ALL signature, no declared type", with_input_records({{sig_key, signature(0x01)}}), true},
      {"SINGLE signature, no declared type", with_input_records({{sig_key, signature(0x03)}}), true},
      {"ALL signature, ALL declared", with_input_records({{sig_key, signature(0x01)}, {{0x03}, type(0x01)}}), true},
      {"ALL|ANYONECANPAY both ways",
       with_input_records({{sig_key, signature(0x81)}, {{0x03}, type(0x81)}}), true},
      {"ALL signature, SINGLE declared", with_input_records({{sig_key, signature(0x01)}, {{0x03}, type(0x03)}}), false},
      {"NONE signature, ALL declared", with_input_records({{sig_key, signature(0x02)}, {{0x03}, type(0x01)}}), false},
      {"declared type past one byte", with_input_records({{sig_key, signature(0x01)}, {{0x03}, type(0x101)}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = Psbt::parse(c.bytes);
    EXPECT_EQ(parsed.has_value(), c.ok) << (parsed ? "" : parsed.error());
    if (!parsed) {
      // A type mismatch comes back under this general text, so a caller cannot tell it from the
      // error alone.
      EXPECT_EQ(parsed.error(), "partial signature is malformed");
    }
  }
}

TEST(PsbtCodec, StrictRulesBeyondThePublishedCases) {
  const auto pub = testing::standard_scenario(1).inputs[0].derivations[0].public_key;
  secp256k1_pubkey parsed;
  ASSERT_TRUE(secp256k1_ec_pubkey_parse(secp256k1_context_static, &parsed, pub.data(), pub.size()));
  Bytes uncompressed(65);
  // In and out parameter: it must hold the buffer size on entry, and 65 is what the uncompressed
  // form needs.
  std::size_t len = 65;
  secp256k1_ec_pubkey_serialize(secp256k1_context_static, uncompressed.data(), &len, &parsed,
                                SECP256K1_EC_UNCOMPRESSED);
  // Same point as the input's compressed key but different record bytes, so the duplicate is found
  // only by comparing keys as points, not as raw records.
  Bytes uncompressed_key{0x06};
  uncompressed_key.insert(uncompressed_key.end(), uncompressed.begin(), uncompressed.end());
  // Four fingerprint bytes, then one little-endian path step, 0x80000054, which is 84 hardened.
  const Bytes origin{0x73, 0xc5, 0xda, 0x0a, 0x54, 0, 0, 0x80};

  struct Case {
    const char* name;
    Bytes bytes;
    bool ok;
  };
  // In the raw global records the first byte is the key length. 03 fd 00 01 is a three-byte key
  // whose type is 256, which needs the long form, while fd 10 00 spells 16, which fits in one byte
  // and is refused. The cut-short proprietary key announces a five-byte identifier but has one
  // byte left. The final witness 01 01 aa is one item of one byte, so a further 00 is left over.
  const Case cases[] = {
      {"version 0 given explicitly", with_global({0x01, 0xfb, 0x04, 0, 0, 0, 0}), true},
      {"version 1", with_global({0x01, 0xfb, 0x04, 1, 0, 0, 0}), false},
      {"version of 3 bytes", with_global({0x01, 0xfb, 0x03, 0, 0, 0}), false},
      {"unknown type kept", with_global({0x03, 0xfd, 0x00, 0x01, 0x01, 0x2a}), true},
      {"key type written long", with_global({0x03, 0xfd, 0x10, 0x00, 0x01, 0x2a}), false},
      {"key length written long", with_global({0xfd, 0x02, 0x00, 0x77, 0x00, 0x01, 0x2a}), false},
      {"proprietary key", with_global({0x06, 0xfc, 0x03, 'a', 'b', 'c', 0x01, 0x00}), true},
      {"proprietary key cut short", with_global({0x03, 0xfc, 0x05, 'a', 0x00}), false},
      {"sighash type of 4 bytes", with_input({0x03}, {0x01, 0, 0, 0}), true},
      {"sighash type of 2 bytes", with_input({0x03}, {0x01, 0}), false},
      {"same key derived twice (compressed and not)", with_input(uncompressed_key, origin), false},
      {"derivation without fingerprint", with_input(uncompressed_key, {}), false},
      {"sha256 preimage matches", with_input([] {
         Bytes k{0x0b};
         const auto h = hash::sha256(as_bytes("x"));
         k.insert(k.end(), h.begin(), h.end());
         return k;
       }(), {'x'}), true},
      {"sha256 preimage does not match", with_input([] {
         Bytes k{0x0b};
         const auto h = hash::sha256(as_bytes("x"));
         k.insert(k.end(), h.begin(), h.end());
         return k;
       }(), {'y'}), false},
      {"final witness with trailing byte", with_input({0x08}, {0x01, 0x01, 0xaa, 0x00}), false},
      {"final witness", with_input({0x08}, {0x01, 0x01, 0xaa}), true},
      {"non-witness UTXO of another transaction", with_input({0x00}, [] {
         Transaction t;
         t.inputs.push_back(TxIn{});
         t.outputs.push_back(TxOut{1, {0x51}});
         return serialize_transaction(t, false);
       }()), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed_psbt = Psbt::parse(c.bytes);
    EXPECT_EQ(parsed_psbt.has_value(), c.ok) << (parsed_psbt ? "" : parsed_psbt.error());
    if (parsed_psbt) {
      // Unknown and proprietary records must survive too, and in their original place: the spliced
      // global record comes first and is not sorted.
      EXPECT_EQ(parsed_psbt->serialize(), c.bytes);
    }
  }
}

TEST(PsbtCodec, PartialSignatureIsAddedInKeyOrderOrReplaced) {
  Psbt psbt = *Psbt::parse(testing::standard_scenario(1).psbt_bytes());
  const auto key = psbt.input_derivations(0).at(0).public_key;
  const Bytes sig{0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x01, 0x01};
  psbt.set_partial_signature(0, key, sig);
  // witness UTXO (0x01), then the signature (0x02), then the derivation (0x06).
  ASSERT_EQ(psbt.inputs()[0].size(), 3u);
  EXPECT_EQ(psbt.inputs()[0][1].key[0], 0x02);
  EXPECT_EQ(psbt.inputs()[0][1].value, sig);
  Bytes other = sig;
  // Only the sighash byte changes. The signature is looked up by public key, so the count stays at
  // 3 instead of growing to 4.
  other.back() = 0x81;
  psbt.set_partial_signature(0, key, other);
  ASSERT_EQ(psbt.inputs()[0].size(), 3u);
  EXPECT_EQ(psbt.inputs()[0][1].value, other);
  // Parsing again applies the full rules to the edited input; it declares no sighash type, so 0x81
  // is accepted.
  const auto again = Psbt::parse(psbt.serialize());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->inputs(), psbt.inputs());
}

}  // namespace
}  // namespace velmorant::bitcoin
