#include "bitcoin/address.hpp"

#include <gtest/gtest.h>

#include "bitcoin/base58.hpp"
#include "bitcoin/descriptor_checksum.hpp"
#include "common/codec.hpp"

namespace velmorant::bitcoin {
namespace {

secp::CompressedPublicKey key_of(const char* hex) {
  const Bytes b = *codec::hex_decode(hex);
  secp::CompressedPublicKey k{};
  std::copy(b.begin(), b.end(), k.begin());
  return k;
}

TEST(Network, OnlyTheThreeExactNamesAreKnown) {
  EXPECT_EQ(*network("mainnet"), Network::mainnet);
  EXPECT_EQ(*network("signet"), Network::signet);
  EXPECT_EQ(*network("regtest"), Network::regtest);
  for (const char* bad : {"Mainnet", "testnet", "testnet4", "bitcoin", "", " signet", "regtest "}) {
    SCOPED_TRACE(bad);
    auto r = network(bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid bitcoin PSBT: unknown bitcoin network");
  }
  EXPECT_EQ(coin_type(Network::mainnet), 0u);
  EXPECT_EQ(coin_type(Network::signet), 1u);
  EXPECT_EQ(coin_type(Network::regtest), 1u);
}

TEST(P2wpkh, PublishedKeysGiveTheirAddresses) {
  // BIP84 "abandon ... about", account 0, first receive and change keys.
  const auto receive = key_of("0330d54fd0dd420a6e5f8d3624f5f3482cae350f79d5f0753bf5beef9c2d91af3c");
  const auto change = key_of("03025324888e429ab8e3dbaf1f7802648b9cd01e9b418485c5fa4c1b9b5700e1a6");
  EXPECT_EQ(p2wpkh_address(receive, Network::mainnet), "bc1qcr8te4kr609gcawutmrza0j4xv80jy8z306fyu");
  EXPECT_EQ(p2wpkh_address(change, Network::mainnet), "bc1q8c6fshw2dlwun7ekn9qwf37cu2rn755upcp6el");
  EXPECT_EQ(p2wpkh_address(receive, Network::signet).substr(0, 3), "tb1");
  EXPECT_EQ(p2wpkh_address(receive, Network::regtest).substr(0, 5), "bcrt1");
  EXPECT_EQ(codec::hex_encode(p2wpkh_script(receive)), "0014c0cebcd6c3d3ca8c75dc5ec62ebe55330ef910e2");
  for (Network n : {Network::mainnet, Network::signet, Network::regtest}) {
    auto script = script_for_address(p2wpkh_address(receive, n), n);
    ASSERT_TRUE(script);
    EXPECT_EQ(*script, p2wpkh_script(receive));
  }
}

TEST(Address, SegwitAddressesBelongToTheNetworkOfTheirHrp) {
  const auto key = key_of("0330d54fd0dd420a6e5f8d3624f5f3482cae350f79d5f0753bf5beef9c2d91af3c");
  const Network all[] = {Network::mainnet, Network::signet, Network::regtest};
  for (Network from : all) {
    const std::string text = p2wpkh_address(key, from);
    auto a = parse_address(text);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type, AddressType::segwit);
    for (Network to : all) {
      SCOPED_TRACE(text + " on " + std::string(network_name(to)));
      EXPECT_EQ(address_is_valid_for(*a, to), from == to);
      auto r = script_for_address(text, to);
      if (from == to)
        EXPECT_TRUE(r);
      else
        EXPECT_EQ(r.error(), AddressError::wrong_network);
    }
  }
  // Upper case is the same address.
  auto upper = parse_address("BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4");
  ASSERT_TRUE(upper);
  EXPECT_TRUE(address_is_valid_for(*upper, Network::mainnet));
  EXPECT_EQ(codec::hex_encode(script_pubkey(*upper)), "0014751e76e8199196d454941c45d1b3a323f1433bd6");
  // Taproot (version 1) is an address too.
  auto taproot = script_for_address("bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqzk5jj0",
                                    Network::mainnet);
  ASSERT_TRUE(taproot);
  EXPECT_EQ(codec::hex_encode(*taproot),
            "512079be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798");
}

TEST(Address, Base58AddressesServeEveryNetworkOfTheirKind) {
  const Bytes hash = *codec::hex_decode("751e76e8199196d454941c45d1b3a323f1433bd6");
  struct Case {
    std::uint8_t version;
    AddressType type;
    bool main;
    const char* script;
  };
  const Case cases[] = {
      {0x00, AddressType::p2pkh, true, "76a914751e76e8199196d454941c45d1b3a323f1433bd688ac"},
      {0x05, AddressType::p2sh, true, "a914751e76e8199196d454941c45d1b3a323f1433bd687"},
      {0x6f, AddressType::p2pkh, false, "76a914751e76e8199196d454941c45d1b3a323f1433bd688ac"},
      {0xc4, AddressType::p2sh, false, "a914751e76e8199196d454941c45d1b3a323f1433bd687"},
  };
  for (const auto& c : cases) {
    Bytes payload{c.version};
    payload.insert(payload.end(), hash.begin(), hash.end());
    const std::string text = base58::encode_check(payload);
    SCOPED_TRACE(text);
    auto a = parse_address(text);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type, c.type);
    EXPECT_EQ(codec::hex_encode(script_pubkey(*a)), c.script);
    EXPECT_EQ(address_is_valid_for(*a, Network::mainnet), c.main);
    EXPECT_EQ(address_is_valid_for(*a, Network::signet), !c.main);
    EXPECT_EQ(address_is_valid_for(*a, Network::regtest), !c.main);
  }
  EXPECT_EQ(codec::hex_encode(parse_address("1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2")->payload),
            "77bff20c60e522dfaa3350c39b030a5d004e839a");
  // Unknown version, wrong length, bad checksum.
  Bytes other{0x30};
  other.insert(other.end(), hash.begin(), hash.end());
  EXPECT_FALSE(parse_address(base58::encode_check(other)));
  EXPECT_FALSE(parse_address(base58::encode_check(Bytes(22, 0))));
  EXPECT_FALSE(parse_address("1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN3"));
  EXPECT_EQ(script_for_address("not an address", Network::signet).error(), AddressError::invalid);
  EXPECT_EQ(script_for_address("", Network::signet).error(), AddressError::invalid);
}

TEST(DescriptorChecksum, MatchesPublishedValues) {
  EXPECT_EQ(descriptor_checksum("raw(deadbeef)"), "89f8spxm");
  EXPECT_FALSE(descriptor_checksum("raw(\xc3\xa9)"));
}

}  // namespace
}  // namespace velmorant::bitcoin
