#include "bitcoin/bech32.hpp"

#include <gtest/gtest.h>

#include <string>

#include "bitcoin/address.hpp"
#include "common/codec.hpp"

namespace velmorant::bitcoin {
namespace {

using bech32::Encoding;

TEST(Bech32, AcceptsTheValidStringsOfBothEncodings) {
  struct Case {
    const char* text;
    Encoding encoding;
  };
  const Case cases[] = {
      {"A12UEL5L", Encoding::bech32},
      {"a12uel5l", Encoding::bech32},
      {"an83characterlonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1tt5tgs", Encoding::bech32},
      {"abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxw", Encoding::bech32},
      {"11qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqc8247j", Encoding::bech32},
      {"split1checkupstagehandshakeupstreamerranterredcaperred2y9e3w", Encoding::bech32},
      {"?1ezyfcl", Encoding::bech32},
      {"A1LQFN3A", Encoding::bech32m},
      {"a1lqfn3a", Encoding::bech32m},
      {"an83characterlonghumanreadablepartthatcontainsthetheexcludedcharactersbioandnumber11sg7hg6", Encoding::bech32m},
      {"abcdef1l7aum6echk45nj3s0wdvt2fg8x9yrzpqzd3ryx", Encoding::bech32m},
      {"11llllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllludsr8", Encoding::bech32m},
      {"split1checkupstagehandshakeupstreamerranterredcaperredlc445v", Encoding::bech32m},
      {"?1v759aa", Encoding::bech32m},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto d = bech32::decode(c.text);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->encoding, c.encoding);
    // Re-encoding the lower-case form gives the lower-case text back.
    std::string lower = c.text;
    for (char& ch : lower)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    EXPECT_EQ(bech32::encode(d->hrp, d->data, c.encoding), lower);
  }
}

TEST(Bech32, RefusesTheInvalidStringsOfBothEncodings) {
  const std::string cases[] = {
      std::string("\x20") + "1nwldj5",
      std::string("\x7f") + "1axkwrx",
      std::string("\x80") + "1eym55h",
      "an84characterslonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1569pvx",
      "pzry9x0s0muk",
      "1pzry9x0s0muk",
      "x1b4n0q5v",
      "li1dgmt3",
      std::string("de1lg7wt") + "\xff",
      "A1G7SGD8",
      "10a06t8",
      "1qzzfhee",
      std::string("\x20") + "1xj0phk",
      std::string("\x7f") + "1g6xzxy",
      std::string("\x80") + "1vctc34",
      "an84characterslonghumanreadablepartthatcontainsthetheexcludedcharactersbioandnumber11d6pts4",
      "qyrz8wqd2c9m",
      "1qyrz8wqd2c9m",
      "y1b0jsk6g",
      "lt1igcx5c0",
      "in1muywd",
      "mm1crxm3i",
      "au1s5cgom",
      "M1VUXWEZ",
      "16plkw9",
      "1p2gdwpf",
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(bech32::decode(c));
  }
}

TEST(Bech32, EncoderRefusesWhatTheDecoderWouldRefuse) {
  EXPECT_FALSE(bech32::encode("", {}, Encoding::bech32));
  EXPECT_FALSE(bech32::encode("BC", {}, Encoding::bech32));
  EXPECT_FALSE(bech32::encode("bc", {32}, Encoding::bech32));
  EXPECT_FALSE(bech32::encode("a", std::vector<std::uint8_t>(83, 0), Encoding::bech32));
  EXPECT_TRUE(bech32::encode("a", std::vector<std::uint8_t>(82, 0), Encoding::bech32));
}

TEST(SegwitAddress, DecodesTheValidAddressesToTheirScripts) {
  struct Case {
    const char* address;
    const char* script;
  };
  const Case cases[] = {
      {"BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4",
       "0014751e76e8199196d454941c45d1b3a323f1433bd6"},
      {"tb1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3q0sl5k7",
       "00201863143c14c5166804bd19203356da136c985678cd4d27a1b8c6329604903262"},
      {"bc1pw508d6qejxtdg4y5r3zarvary0c5xw7kw508d6qejxtdg4y5r3zarvary0c5xw7kt5nd6y",
       "5128751e76e8199196d454941c45d1b3a323f1433bd6751e76e8199196d454941c45d1b3a323f1433bd6"},
      {"BC1SW50QGDZ25J",
       "6002751e"},
      {"bc1zw508d6qejxtdg4y5r3zarvaryvaxxpcs",
       "5210751e76e8199196d454941c45d1b3a323"},
      {"tb1qqqqqp399et2xygdj5xreqhjjvcmzhxw4aywxecjdzew6hylgvsesrxh6hy",
       "0020000000c4a5cad46221b2a187905e5266362b99d5e91c6ce24d165dab93e86433"},
      {"tb1pqqqqp399et2xygdj5xreqhjjvcmzhxw4aywxecjdzew6hylgvsesf3hn0c",
       "5120000000c4a5cad46221b2a187905e5266362b99d5e91c6ce24d165dab93e86433"},
      {"bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqzk5jj0",
       "512079be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    auto d = bech32::decode_segwit(c.address);
    ASSERT_TRUE(d);
    Address a;
    a.type = AddressType::segwit;
    a.hrp = d->hrp;
    a.witness_version = d->program.version;
    a.payload = d->program.program;
    EXPECT_EQ(codec::hex_encode(script_pubkey(a)), c.script);
    std::string lower = c.address;
    for (char& ch : lower)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    EXPECT_EQ(bech32::encode_segwit(d->hrp, d->program), lower);
  }
}

TEST(SegwitAddress, RefusesTheInvalidAddresses) {
  const char* cases[] = {
      "bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqh2y7hd",
      "tb1z0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqglt7rf",
      "BC1S0XLXVLHEMJA6C4DQV22UAPCTQUPFHLXM9H8Z3K2E72Q4K9HCZ7VQ54WELL",
      "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kemeawh",
      "tb1q0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vq24jc47",
      "bc1p38j9r5y49hruaue7wxjce0updqjuyyx0kh56v8s25huc6995vvpql3jow4",
      "BC130XLXVLHEMJA6C4DQV22UAPCTQUPFHLXM9H8Z3K2E72Q4K9HCZ7VQ7ZWS8R",
      "bc1pw5dgrnzv",
      "bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7v8n0nx0muaewav253zgeav",
      "BC1QR508D6QEJXTDG4Y5R3ZARVARYV98GJ9P",
      "tb1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vq47Zagq",
      "bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7v07qwwzcrf",
      "tb1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vpggkg4j",
      "bc1gmk9yu",
      "bc1pw508d6qejxtdg4y5r3zarvary0c5xw7kw508d6qejxtdg4y5r3zarvary0c5xw7k7grplx",  // version 1+ in bech32
      "BC1SW50QA3JX3S",  // version 1+ in bech32
      "bc1zw508d6qejxtdg4y5r3zarvaryvg6kdaj",  // version 1+ in bech32
      "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t5",  // BIP173 list
      "BC13W508D6QEJXTDG4Y5R3ZARVARY0C5XW7KN40WF2",  // BIP173 list
      "bc1rw5uspcuh",  // BIP173 list
      "bc10w508d6qejxtdg4y5r3zarvary0c5xw7kw508d6qejxtdg4y5r3zarvary0c5xw7kw5rljs90",  // BIP173 list
      "BC1QR508D6QEJXTDG4Y5R3ZARVARYV98GJ9P",  // BIP173 list
      "tb1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3q0sL5k7",  // BIP173 list
      "bc1zw508d6qejxtdg4y5r3zarvaryvqyzf3du",  // BIP173 list
      "tb1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3pjxtptv",  // BIP173 list
      "bc1gmk9yu",  // BIP173 list
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(bech32::decode_segwit(c));
    EXPECT_FALSE(parse_address(c));
  }
  // A valid SegWit string under an HRP of no network of ours is no address.
  EXPECT_TRUE(bech32::decode_segwit("tc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vq5zuyut"));
  EXPECT_FALSE(parse_address("tc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vq5zuyut"));
  EXPECT_FALSE(parse_address("tc1qw508d6qejxtdg4y5r3zarvary0c5xw7kg3g4ty"));
}

}  // namespace
}  // namespace velmorant::bitcoin
