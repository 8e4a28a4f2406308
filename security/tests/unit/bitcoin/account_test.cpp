#include "bitcoin/account.hpp"

#include <gtest/gtest.h>

#include "bitcoin/address.hpp"
#include "bitcoin/descriptor_checksum.hpp"
#include "common/codec.hpp"

namespace velmorant::bitcoin {
namespace {

using bip32::kHardened;

constexpr const char* kAbandon =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

TEST(BitcoinAccount, Bip84MainnetVectors) {
  auto account = derive_public_account(kAbandon, "", "mainnet");
  ASSERT_TRUE(account);
  // The published account key, zpub6rFR7y4Q2AijBEqTUquhVz398htDFrtymD9xYYfG1m4wAcvPhXNfE3EfH1r1ADqtfSdVCToUG868RvUUkgDKf31mGDtKsAYz2oz2AGutZYs,
  // written with the plain BIP32 version bytes.
  const std::string xpub =
      "xpub6CatWdiZiodmUeTDp8LT5or8nmbKNcuyvz7WyksVFkKB4RHwCD3XyuvPEbvqAQY3rAPshWcMLoP2fMFMKHPJ4ZeZXYVUhLv1VMrjPC7PW6V";
  EXPECT_EQ(account->network, "mainnet");
  EXPECT_EQ(account->account_xpub, xpub);
  EXPECT_EQ(account->receive_descriptor, "wpkh([73c5da0a/84'/0'/0']" + xpub + "/0/*)");
  EXPECT_EQ(account->change_descriptor, "wpkh([73c5da0a/84'/0'/0']" + xpub + "/1/*)");
  EXPECT_EQ(account->first_receive_address, "bc1qcr8te4kr609gcawutmrza0j4xv80jy8z306fyu");
  EXPECT_EQ(account->first_change_address, "bc1q8c6fshw2dlwun7ekn9qwf37cu2rn755upcp6el");
  // The descriptors carry no checksum suffix, but are valid descriptor text.
  EXPECT_TRUE(descriptor_checksum(account->receive_descriptor));
}

TEST(BitcoinAccount, SignetAndRegtestShareKeysButNotAddresses) {
  auto signet = derive_public_account(kAbandon, "", "signet");
  auto regtest = derive_public_account(kAbandon, "", "regtest");
  ASSERT_TRUE(signet);
  ASSERT_TRUE(regtest);
  EXPECT_EQ(signet->account_xpub.substr(0, 4), "tpub");
  EXPECT_EQ(signet->account_xpub, regtest->account_xpub);
  EXPECT_EQ(signet->receive_descriptor, regtest->receive_descriptor);
  EXPECT_EQ(signet->change_descriptor, regtest->change_descriptor);
  EXPECT_EQ(signet->receive_descriptor.substr(0, 24), "wpkh([73c5da0a/84'/1'/0'");
  EXPECT_EQ(signet->first_receive_address.substr(0, 3), "tb1");
  EXPECT_EQ(regtest->first_receive_address.substr(0, 5), "bcrt1");
  EXPECT_EQ(signet->network, "signet");
  EXPECT_EQ(regtest->network, "regtest");
  // The addresses decode to the same program.
  EXPECT_EQ(*script_for_address(signet->first_receive_address, Network::signet),
            *script_for_address(regtest->first_receive_address, Network::regtest));
  auto other = derive_public_account(kAbandon, "TREZOR", "signet");
  ASSERT_TRUE(other);
  EXPECT_NE(other->account_xpub, signet->account_xpub);
  EXPECT_NE(other->first_receive_address, signet->first_receive_address);
}

TEST(BitcoinAccount, JsonHasSixStringsInOrder) {
  PublicBitcoinAccount a{"signet", "x", "r", "c", "fr", "fc"};
  EXPECT_EQ(write_json(a),
            R"({"network":"signet","account_xpub":"x","receive_descriptor":"r","change_descriptor":"c",)"
            R"("first_receive_address":"fr","first_change_address":"fc"})");
}

TEST(BitcoinAccount, FailuresReportTheNetworkFirst) {
  for (const char* bad : {"Mainnet", "testnet", "bitcoin", ""}) {
    SCOPED_TRACE(bad);
    auto r = derive_public_account("not a phrase", "", bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid bitcoin PSBT: unknown bitcoin network");
  }
  const std::string bad_checksum =
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon";
  auto r = derive_public_account(bad_checksum, "", "signet");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "invalid bitcoin PSBT: invalid recovery phrase");
}

TEST(BitcoinMaster, AcceptsEveryBip39WordCountWithItsOwnError) {
  // 15 words: refused by wallet phrase validation, accepted here.
  const char* fifteen =
      "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon "
      "abandon abandon address";
  auto m = master(fifteen, "", Network::signet);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->network, NetworkKind::test);
  EXPECT_EQ(m->depth, 0);
  auto bad = master("abandon", "", Network::mainnet);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), SecurityError::invalid_psbt("invalid recovery phrase"));
  // The master key matches the BIP39 reference vector.
  auto trezor = master(kAbandon, "TREZOR", Network::mainnet);
  ASSERT_TRUE(trezor);
  EXPECT_EQ(trezor->to_string().view(),
            "xprv9s21ZrQH143K3h3fDYiay8mocZ3afhfULfb5GX8kCBdno77K4HiA15Tg23wpbeF1pLfs1c5SPmYHrEpTuuRhxMwvKDwqdKiGJS9XFKzUsAF");
}

TEST(BitcoinOwnedKey, OnlyTheWalletsBip84PathsAreOwned) {
  auto signet_master = master(kAbandon, "", Network::signet);
  ASSERT_TRUE(signet_master);
  const char* owned[] = {"m/84'/1'/0'/0/7", "m/84'/1'/0'/1/0", "m/84h/1h/0h/0/0"};
  for (const char* p : owned) {
    SCOPED_TRACE(p);
    auto key = owned_key(*signet_master, Network::signet, *bip32::parse_path(p));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->secret_key.size(), 32u);
    EXPECT_EQ(*secp::public_key_of(key->secret_key.bytes()), key->public_key);
  }
  const char* not_owned[] = {"m/84'/0'/0'/0/7", "m/84'/1'/1'/0/0",  "m/84'/1'/0'/2/0",
                             "m/84'/1'/0'/0'/0", "m/84'/1'/0'/0/0'", "m/49'/1'/0'/0/0",
                             "m/84/1'/0'/0/0",   "m/84'/1'/0'/0",    "m/84'/1'/0'/0/0/0"};
  for (const char* p : not_owned) {
    SCOPED_TRACE(p);
    auto key = owned_key(*signet_master, Network::signet, *bip32::parse_path(p));
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().message(), "invalid bitcoin PSBT: input is not an owned BIP84 key");
  }
  auto main_master = master(kAbandon, "", Network::mainnet);
  ASSERT_TRUE(main_master);
  auto first = owned_key(*main_master, Network::mainnet, *bip32::parse_path("m/84'/0'/0'/0/0"));
  ASSERT_TRUE(first);
  EXPECT_EQ(codec::hex_encode(first->public_key),
            "0330d54fd0dd420a6e5f8d3624f5f3482cae350f79d5f0753bf5beef9c2d91af3c");
  EXPECT_FALSE(owned_key(*main_master, Network::mainnet, *bip32::parse_path("m/84'/1'/0'/0/0")));
}

}  // namespace
}  // namespace velmorant::bitcoin
