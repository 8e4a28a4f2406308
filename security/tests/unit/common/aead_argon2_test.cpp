/*
 * Runs the AEAD seal/open pair and the Argon2 derivation against known outputs, then against input
 * they have to refuse. Sealing appends a 16-byte tag to the ciphertext, so the first test can
 * damage either part by index and hand the result back to open. A refusal shows as a result that
 * tests false.
 */
#include <gtest/gtest.h>

#include "common/aead.hpp"
#include "common/argon2.hpp"
#include "common/codec.hpp"

namespace velmorant {
namespace {

TEST(Aead, NistGcmVectorAndTampering) {
  // NIST GCM test case 14: 256-bit zero key, zero IV, one zero block.
  const Bytes key(32, 0), nonce(12, 0), plain(16, 0);
  auto sealed = aead::seal(key, nonce, {}, plain);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(codec::hex_encode(*sealed),
            "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");
  auto opened = aead::open(key, nonce, {}, *sealed);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->equals(plain));

  const Bytes aad = {'a', 'd'};
  auto with_aad = *aead::seal(key, nonce, aad, plain);
  EXPECT_FALSE(aead::open(key, nonce, {}, with_aad));
  // Sixteen plaintext bytes seal to 32, so the loop flips a bit at index 0, in the ciphertext, and
  // at index 31, in the tag.
  for (std::size_t i : {std::size_t{0}, with_aad.size() - 1}) {
    Bytes bad = with_aad;
    bad[i] ^= 1;
    EXPECT_FALSE(aead::open(key, nonce, aad, bad)) << i;
  }
  Bytes other_nonce(12, 0);
  other_nonce[0] = 1;
  EXPECT_FALSE(aead::open(key, other_nonce, aad, with_aad));
  EXPECT_FALSE(aead::open(key, Bytes(11, 0), aad, with_aad));
  // Fifteen bytes cannot hold even the tag.
  EXPECT_FALSE(aead::open(key, nonce, aad, Bytes(15, 0)));
  auto empty = aead::seal(key, nonce, aad, {});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 16u);
  EXPECT_TRUE(aead::open(key, nonce, aad, *empty));
}

TEST(Argon2, MatchesReferenceOutput) {
  // argon2 CLI: echo -n password | argon2 somesaltsomesalt -id -t 3 -m 16 -p 1 -l 32 -r
  const ByteView salt = as_bytes("somesaltsomesalt");
  auto key = argon2::derive(as_bytes("password"), salt, 32);
  ASSERT_TRUE(key);
  EXPECT_EQ(codec::hex_encode(key->bytes()),
            "7664ad4ba1a3c999fcdd0991ffc2270f78302d2383233db5e7befc85d1bb1819");
  auto again = argon2::derive(as_bytes("password"), salt, 32);
  EXPECT_TRUE(key->equals(*again));
  // The salt here is one byte shorter than the 16-byte one accepted above.
  EXPECT_FALSE(argon2::derive(as_bytes("password"), Bytes(15, 0), 32));
}

}  // namespace
}  // namespace velmorant
