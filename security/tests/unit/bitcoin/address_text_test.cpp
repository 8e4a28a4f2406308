#include "bitcoin/address_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velmorant::bitcoin {
namespace {

TEST(AddressText, StandardFormOfEveryKind) {
  // received text, standard text
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"16L5yRNPTuciSgXGHqYwn9N6NeoKqopAu", "16L5yRNPTuciSgXGHqYwn9N6NeoKqopAu"},
      {"31nM1WuowNDzocNxPPW9NQWJEtwWpjfcLj", "31nM1WuowNDzocNxPPW9NQWJEtwWpjfcLj"},
      {"mfcHP2WMCVLsVZA8yrovmhMgxNFW9r98xw", "mfcHP2WMCVLsVZA8yrovmhMgxNFW9r98xw"},
      {"2MsLZ5FqqYpjM1Q1W4X81zMVZTF9gdbhVwd", "2MsLZ5FqqYpjM1Q1W4X81zMVZTF9gdbhVwd"},
      {"bcrt1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5phstwt", "bcrt1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5phstwt"},
      {"tb1pqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5z5tpwxqergd3c8g7rusqe7ea7u",
       "tb1pqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5z5tpwxqergd3c8g7rusqe7ea7u"},
      {"BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4", "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4"},
      {"BC1SW50QGDZ25J", "bc1sw50qgdz25j"},
  };
  for (const auto& [received, standard] : cases) {
    SCOPED_TRACE(received);
    const auto address = parse_address(received);
    ASSERT_TRUE(address);
    EXPECT_EQ(address_to_string(*address), standard);
  }
}

}  // namespace
}  // namespace velmorant::bitcoin
