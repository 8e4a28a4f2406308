/*
 * Checks how a 32-byte public key becomes an address and a wallet id. Both come from the key's
 * SHA-256 digest: the address encodes its first 20 bytes in bech32m, and the id is the first 16 in
 * hex. One test fixes a known key, the other derives the layout for sixteen generated keys.
 */
#include "identity/identity.hpp"

#include <gtest/gtest.h>

#include "bitcoin/bech32.hpp"
#include "common/codec.hpp"
#include "common/hash.hpp"

namespace velmorant::velmorant_identity {
namespace {

std::array<std::uint8_t, 32> key_of(const char* hex) {
  const Bytes b = *codec::hex_decode(hex);
  std::array<std::uint8_t, 32> k{};
  // The hex must decode to at most 32 bytes, or the copy would run past the array.
  std::copy(b.begin(), b.end(), k.begin());
  return k;
}

TEST(Identity, AddressAndWalletIdOfAKnownKey) {
  const auto key = key_of("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
  EXPECT_EQ(*address_from_public_key(key), "velmo1py8lrrhap2j3xzcntlp2qgm7jyudhhm2t64f7x3");
  EXPECT_EQ(wallet_id(key), "21fe31dfa154a261626bf854046fd227");
}

TEST(Identity, EveryAddressHasTheIdentityLayout) {
  for (int seed = 0; seed < 16; ++seed) {
    std::array<std::uint8_t, 32> key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
    const std::string address = *address_from_public_key(key);
    SCOPED_TRACE(address);
    // 5 for the prefix, 1 separator, 1 version, 32 for the 160-bit program and 6 for the checksum
    // make 45.
    EXPECT_EQ(address.size(), 45u);
    EXPECT_EQ(address.substr(0, 7), "velmo1p");
    auto decoded = bitcoin::bech32::decode(address);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->encoding, bitcoin::bech32::Encoding::bech32m);
    EXPECT_EQ(decoded->hrp, "velmo");
    ASSERT_EQ(decoded->data.size(), 33u);
    EXPECT_EQ(decoded->data[0], 1);
    auto program = bitcoin::bech32::convert_bits(ByteView(decoded->data).subspan(1), 5, 8, false);
    ASSERT_TRUE(program);
    const auto digest = hash::sha256(key);
    EXPECT_EQ(*program, Bytes(digest.begin(), digest.begin() + 20));
    const std::string id = wallet_id(key);
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id, codec::hex_encode(ByteView(program->data(), 16)));
  }
}

}  // namespace
}  // namespace velmorant::velmorant_identity
