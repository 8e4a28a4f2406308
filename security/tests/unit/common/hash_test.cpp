/*
 * Compares the hash, HMAC and PBKDF2 functions with published answers, turning each result into
 * lowercase hex so that a mismatch is readable. The streaming SHA-256 object is checked against
 * the one-shot function instead.
 */
#include "common/hash.hpp"

#include <gtest/gtest.h>

#include "common/codec.hpp"

namespace velmorant::hash {
namespace {

std::string hex(ByteView b) { return codec::hex_encode(b); }

TEST(Hash, KnownAnswers) {
  EXPECT_EQ(hex(sha256(as_bytes("abc"))),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Only the first 16 of the 64 digest bytes are compared, which is 32 hex digits.
  EXPECT_EQ(hex(sha512(as_bytes("abc"))).substr(0, 32), "ddaf35a193617abacc417349ae204131");
  EXPECT_EQ(hex(ripemd160(as_bytes("abc"))), "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc");
  // RFC 4231 test case 2.
  EXPECT_EQ(hex(hmac_sha256(as_bytes("Jefe"), as_bytes("what do ya want for nothing?")).bytes()),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(hex(hmac_sha512(as_bytes("Jefe"), as_bytes("what do ya want for nothing?")).bytes()).substr(0, 32),
            "164b7a7bfcf819e2e395fbe73b56e0a3");
  Sha256 incremental;
  // The split after "a" must not affect the digest.
  incremental.update(as_bytes("a")).update(as_bytes("bc"));
  EXPECT_EQ(incremental.finish(), sha256(as_bytes("abc")));
}

TEST(Hash, Pbkdf2Sha512MatchesBip39Seed) {
  // BIP39: "abandon ... about" with passphrase "TREZOR".
  const std::string phrase =
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
  // BIP39 salts with the word "mnemonic" followed by the passphrase, and asks for 2048 rounds and
  // 64 bytes.
  const Secret seed = pbkdf2_sha512(as_bytes(phrase), as_bytes("mnemonicTREZOR"), 2048, 64);
  EXPECT_EQ(hex(seed.bytes()),
            "c55257c360c07c72029aebc1b53c05ed0362ada38ead3e3e9efa3708e53495531f09a6987599d18264c1e1c92f2cf141630c7a3c4ab7c81b2f001698e7463b04");
}

}  // namespace
}  // namespace velmorant::hash
