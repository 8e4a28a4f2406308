/*
 * Checks Ed25519 key derivation, signing and verification against published vectors. The first
 * test takes a seed through key and signature and then feeds the result to both verifiers. The
 * second skips signing and gives the verifiers crafted inputs on which the strict and standard
 * rules disagree or both refuse. The last cuts good inputs short by one byte. The strict rule must
 * accept nothing that the standard one refuses, and the expected values in the tables keep to
 * that.
 */
#include "signing/ed25519.hpp"

#include <gtest/gtest.h>

#include "common/codec.hpp"

namespace velmorant::ed25519 {
namespace {

// For literals in this file: the decoded value is dereferenced without a check, so the text must
// be hex that the codec accepts.
Bytes hex(const char* text) { return *codec::hex_decode(text); }

TEST(Ed25519, Rfc8032Section71Vectors) {
  struct Case {
    // The 32-byte seed, from which the signing scalar and the public key are derived, not the
    // expanded key.
    const char* secret;
    const char* public_key;
    const char* message;
    const char* signature;
  };
  const Case cases[] = {
      {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
       "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
       "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
      {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
       "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
       "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
      {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
       "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
       "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
      // TEST SHA(abc): the message is the SHA-512 of "abc".
      {"833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
       "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
       "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.public_key);
    const Bytes secret = hex(c.secret);
    const Bytes message = hex(c.message);
    const SigningKey key = SigningKey::from_seed(secret);
    // Checked before signing, so that a fault in key derivation shows up apart from a fault in the
    // signature.
    EXPECT_EQ(codec::hex_encode(key.public_key()), c.public_key);
    const Signature sig = key.sign(message);
    // An exact comparison is possible because Ed25519 signatures are deterministic: the nonce
    // comes from the key and the message, so one seed and message always give the same 64 bytes.
    EXPECT_EQ(codec::hex_encode(sig), c.signature);
    EXPECT_TRUE(verify_strict(key.public_key(), message, sig));
    EXPECT_TRUE(verify_standard(key.public_key(), message, sig));
    EXPECT_TRUE(is_curve_point(key.public_key()));
    // A changed message or signature bit fails both rules.
    Bytes other = message;
    // Appending a byte changes a message of any length, while flipping a bit would need at least
    // one byte to work on.
    other.push_back(0);
    EXPECT_FALSE(verify_strict(key.public_key(), other, sig));
    EXPECT_FALSE(verify_standard(key.public_key(), other, sig));
    Signature flipped = sig;
    // Byte 10 lies in R, the first 32 bytes of a signature; S, the second half, stays as it was.
    flipped[10] ^= 1;
    EXPECT_FALSE(verify_strict(key.public_key(), message, flipped));
    EXPECT_FALSE(verify_standard(key.public_key(), message, flipped));
  }
}

TEST(Ed25519, EdgeCasesSeparateStrictFromStandardVerification) {
  // "Taming the many EdDSAs" cases 0-9: small-order keys and R, mixed orders, non-canonical
  // S, R and A. Strict verification accepts case 3 only; standard RFC 8032 verification
  // (cofactorless, not strict) accepts cases 0-3.
  struct Case {
    const char* message;
    const char* public_key;
    const char* signature;
    // Both verdicts are stored per case because the difference is the point: a change that made
    // the two functions behave alike would fail on cases 0 to 2.
    bool strict;
    bool standard;
  };
  // In cases 0 to 2 the verification equation holds, but the key or R is a point of small order,
  // which strict verification refuses. Cases 4 and 5 satisfy the equation only after multiplying
  // by the cofactor, which neither function does. The later cases rely on encodings or scalars
  // outside the allowed range.
  const Case cases[] = {
      {"8c93255d71dcab10e8f379c26200f3c7bd5f09d9bc3068d3ef4edeb4853022b6",
       "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
       "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a0000000000000000000000000000000000000000000000000000000000000000",
       false, true},
      {"9bd9f44f4dcc75bd531b56b2cd280b0bb38fc1cd6d1230e14861d861de092e79",
       "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
       "f7badec5b8abeaf699583992219b7b223f1df3fbbea919844e3f7c554a43dd43a5bb704786be79fc476f91d3f3f89b03984d8068dcf1bb7dfc6637b45450ac04",
       false, true},
      {"aebf3f2601a0c8c5d39cc7d8911642f740b78168218da8471772b35f9d35b9ab",
       "f7badec5b8abeaf699583992219b7b223f1df3fbbea919844e3f7c554a43dd43",
       "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa8c4bd45aecaca5b24fb97bc10ac27ac8751a7dfe1baff8b953ec9f5833ca260e",
       false, true},
      {"9bd9f44f4dcc75bd531b56b2cd280b0bb38fc1cd6d1230e14861d861de092e79",
       "cdb267ce40c5cd45306fa5d2f29731459387dbf9eb933b7bd5aed9a765b88d4d",
       "9046a64750444938de19f227bb80485e92b83fdb4b6506c160484c016cc1852f87909e14428a7a1d62e9f22f3d3ad7802db02eb2e688b6c52fcd6648a98bd009",
       true, true},
      {"e47d62c63f830dc7a6851a0b1f33ae4bb2f507fb6cffec4011eaccd55b53f56c",
       "cdb267ce40c5cd45306fa5d2f29731459387dbf9eb933b7bd5aed9a765b88d4d",
       "160a1cb0dc9c0258cd0a7d23e94d8fa878bcb1925f2c64246b2dee1796bed5125ec6bc982a269b723e0668e540911a9a6a58921d6925e434ab10aa7940551a09",
       false, false},
      {"e47d62c63f830dc7a6851a0b1f33ae4bb2f507fb6cffec4011eaccd55b53f56c",
       "cdb267ce40c5cd45306fa5d2f29731459387dbf9eb933b7bd5aed9a765b88d4d",
       "21122a84e0b5fca4052f5b1235c80a537878b38f3142356b2c2384ebad4668b7e40bc836dac0f71076f9abe3a53f9c03c1ceeeddb658d0030494ace586687405",
       false, false},
      {"85e241a07d148b41e47d62c63f830dc7a6851a0b1f33ae4bb2f507fb6cffec40",
       "442aad9f089ad9e14647b1ef9099a1ff4798d78589e66f28eca69c11f582a623",
       "e96f66be976d82e60150baecff9906684aebb1ef181f67a7189ac78ea23b6c0e547f7690a0e2ddcd04d87dbc3490dc19b3b3052f7ff0538cb68afb369ba3a514",
       false, false},
      {"85e241a07d148b41e47d62c63f830dc7a6851a0b1f33ae4bb2f507fb6cffec40",
       "442aad9f089ad9e14647b1ef9099a1ff4798d78589e66f28eca69c11f582a623",
       "8ce5b96c8f26d0ab6c47958c9e68b937104cd36e13c33566acd2fe8d38aa19427e71f98a473474f2f13f06f97c20d58cc3f54b8bd0d272f42b695dd7e89a8c22",
       false, false},
      {"fdaebc429f4a735932a160da1301080c13280eea8bc280d1b392c6b9e6ba3a5a",
       "f7badec5b8abeaf699583992219b7b223f1df3fbbea919844e3f7c554a43dd43",
       "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f454d370c8d9fc323a41450f8d513eafeb5b0697390c1e505a0d4ddc71f566607",
       false, false},
      {"84b698d39be126ff55fe45079e6c8bf64a0d7db6994560b4e96b7021eb39c1a1",
       "f7badec5b8abeaf699583992219b7b223f1df3fbbea919844e3f7c554a43dd43",
       "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f084d5b99c2a9463d9c8bd5026916996984eeec87ddf1d3be329006ace1b37b09",
       false, false},
  };
  int index = 0;
  for (const auto& c : cases) {
    // Prints the case number on a failure. It counts from 0 to match the numbering in the comment
    // above, so rows must keep their order and new ones belong at the end.
    SCOPED_TRACE(index++);
    const Bytes message = hex(c.message);
    const Bytes key = hex(c.public_key);
    const Bytes sig = hex(c.signature);
    EXPECT_EQ(verify_strict(key, message, sig), c.strict);
    EXPECT_EQ(verify_standard(key, message, sig), c.standard);
  }
}

TEST(Ed25519, WrongLengthsAreRefused) {
  // Any fixed seed of 32 bytes will do. Key and signature are genuine, so in the checks below the
  // length is the one thing wrong.
  const SigningKey key = SigningKey::from_seed(Bytes(32, 7));
  const Signature sig = key.sign(as_bytes("m"));
  // A short key must give a plain false from both rules and not be read past its end.
  EXPECT_FALSE(verify_strict(ByteView(key.public_key()).first(31), as_bytes("m"), sig));
  EXPECT_FALSE(verify_standard(ByteView(key.public_key()).first(31), as_bytes("m"), sig));
  // The same for the signature: 63 bytes leave S one byte short.
  EXPECT_FALSE(verify_strict(key.public_key(), as_bytes("m"), ByteView(sig).first(63)));
  EXPECT_FALSE(verify_standard(key.public_key(), as_bytes("m"), ByteView(sig).first(63)));
  // One byte less than an encoded point, so the length alone is enough for a refusal.
  EXPECT_FALSE(is_curve_point(Bytes(31, 0)));
}

}  // namespace
}  // namespace velmorant::ed25519
