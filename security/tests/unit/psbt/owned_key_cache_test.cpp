/*
 * Derives each path both directly with owned_key and through an OwnedKeyCache, and requires the
 * same success, keys or error from the two. No expected result is written down: owned_key is the
 * reference.
 */
#include <gtest/gtest.h>

#include "bitcoin/account.hpp"
#include "bitcoin/owned_key_cache.hpp"

namespace velmorant::bitcoin {
namespace {

constexpr std::string_view kPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";

TEST(OwnedKeyCache, GivesTheSameKeysAndErrorsAsOwnedKey) {
  for (Network net : {Network::mainnet, Network::signet}) {
    const auto master_key = master(kPhrase, "", net);
    ASSERT_TRUE(master_key);
    // One cache serves the whole list, so what earlier paths leave in it must not change later
    // answers.
    OwnedKeyCache cache(*master_key, net);
    // The first path returns after other branches and another coin type, and 2147483647 is the
    // highest unhardened index, 2^31 - 1.
    const char* paths[] = {"m/84'/1'/0'/0/7", "m/84'/1'/0'/1/0", "m/84'/0'/0'/0/0", "m/84'/0'/0'/1/2147483647",
                           "m/84'/1'/0'/0/7", "m/84'/1'/1'/0/0", "m/84'/1'/0'/2/0", "m/84'/1'/0'/0'/0",
                           "m/84'/1'/0'/0/0'", "m/49'/1'/0'/0/0", "m/84/1'/0'/0/0", "m/84'/1'/0'/0",
                           "m/84'/1'/0'/0/0/0"};
    for (const char* text : paths) {
      SCOPED_TRACE(text);
      const auto path = bip32::parse_path(text);
      ASSERT_TRUE(path);
      const auto expected = owned_key(*master_key, net, *path);
      const auto got = cache.derive(*path);
      ASSERT_EQ(got.has_value(), expected.has_value());
      if (got) {
        EXPECT_EQ(got->public_key, expected->public_key);
        EXPECT_TRUE(got->secret_key.equals(expected->secret_key));
      } else {
        EXPECT_EQ(got.error(), expected.error());
      }
    }
  }
}

}  // namespace
}  // namespace velmorant::bitcoin
