/*
 * Tests wallet::watch_only, which turns a source text, a format, a network and a name into either
 * a public wallet record or an error. Most tests build a table of Case rows and hand it to run,
 * which imports each row and compares the outcome with the expected reason. Many rows carry
 * several faults at once, so the reason they expect also fixes the order of the checks: network
 * first, size and private markers before the format, name last. The remaining tests call the
 * import directly to inspect the record, its id or the name rules.
 */
#include "wallet/watch_only.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmorant {
namespace {

// Addresses of the 20-byte hash 01..14 (and the 32-byte program 01..20) per network.
const std::string kTestP2pkh = "mfcHP2WMCVLsVZA8yrovmhMgxNFW9r98xw";
const std::string kTestP2sh = "2MsLZ5FqqYpjM1Q1W4X81zMVZTF9gdbhVwd";
const std::string kMainP2pkh = "16L5yRNPTuciSgXGHqYwn9N6NeoKqopAu";
const std::string kMainP2sh = "31nM1WuowNDzocNxPPW9NQWJEtwWpjfcLj";
const std::string kMainP2wpkh = "bc1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5fcj4z3";
const std::string kSignetP2wpkh = "tb1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5r7fxez";
const std::string kSignetP2tr = "tb1pqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5z5tpwxqergd3c8g7rusqe7ea7u";
// The character after the separator 1 encodes the witness version: q is 0, p is 1 and z is 2. This
// is therefore a version 2 program of 32 bytes, and its acceptance shows that versions above
// taproot are let through.
const std::string kSignetV2 = "tb1zqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5z5tpwxqergd3c8g7rusq3rqjsh";
const std::string kRegtestP2wpkh = "bcrt1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5phstwt";
const std::string kRegtestP2wsh = "bcrt1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5z5tpwxqergd3c8g7rusq7snjn6";
// BIP32 test vector 1, master key: as published (xpub) and re-encoded with the test-network
// version (tpub) and with the BIP84 test version (vpub, not a plain extended key).
const std::string kXpub =
    "xpub661MyMwAqRbcFtXgS5sYJABqqG9YLmC4Q1Rdap9gSE8NqtwybGhePY2gZ29ESFjqJoCu1Rupje8YtGqsefD265TMg7usUDFdp6W1EGMcet8";
const std::string kTpub =
    "tpubD6NzVbkrYhZ4XgiXtGrdW5XDAPFCL9h7we1vwNCpn8tGbBcgfVYjXyhWo4E1xkh56hjod1RhGjxbaTLV3X4FyWuejifB9jusQ46QzG87VKp";
// Equal to kTpub except for the last character, q instead of p. The text still looks like a test
// key and only the Base58Check checksum gives it away.
const std::string kTpubBadChecksum =
    "tpubD6NzVbkrYhZ4XgiXtGrdW5XDAPFCL9h7we1vwNCpn8tGbBcgfVYjXyhWo4E1xkh56hjod1RhGjxbaTLV3X4FyWuejifB9jusQ46QzG87VKq";
const std::string kVpub =
    "vpub5SLqN2bLY4WeZJ9SmNJHsyzqVKreTXD4ZnPC22MugDNcjhKX5xNX9QiQWcE4SSRzVWyHWUihpKRT7hckDGNzVc69wSX2JPcfGeNiT5c2XZy";
// BIP32 test vector 1, m/0H, test-network version.
const std::string kTpubChild =
    "tpubD8eQVK4Kdxg3gHrF62jGP7dKVCoYiEB8dFSpuTawkL5YxTus5j5pf83vaKnii4bc6v2NVEy81P2gYrJczYne3QNNwMTS53p5uzDyHvnw2jm";

// The reasons are compared letter by letter, both inside the error value and at the end of its
// message, so a change of wording in the import has to be repeated here.
constexpr const char* kNetworkReason = "network must be regtest or signet";
constexpr const char* kSizeReason = "empty or oversized source";
constexpr const char* kPrivateReason = "private keys and private descriptors are not accepted";
constexpr const char* kAddressReason = "invalid bitcoin address";
constexpr const char* kAddressNetworkReason = "address belongs to another network";
constexpr const char* kXpubReason = "invalid extended public key";
constexpr const char* kMainnetXpubReason = "mainnet xpub is not accepted";
constexpr const char* kAddrReason = "invalid addr descriptor";
constexpr const char* kDescriptorNetworkReason = "descriptor belongs to another network";
constexpr const char* kWpkhReason = "only wpkh(test xpub/0/*) descriptors are supported";
constexpr const char* kFormatReason =
    "format does not match a supported address, test xpub, addr descriptor, or wpkh descriptor";

// One table row, filled by position in braces. The name stands last and has a default, so that
// rows which don't test names can leave it out.
struct Case {
  std::string source;
  std::string format;
  std::string network;
  const char* reason;  // nullptr: accepted
  std::string name = "Tracker";
};

// A failed ASSERT returns from this function, so the rows after it are not run, while a failed
// EXPECT lets the loop go on. The trace prints format, network and source, since the reported line
// is the same for every row.
void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format + " / " + c.network + " / " + c.source);
    auto record = wallet::watch_only(c.source, c.format, c.network, c.name);
    if (c.reason == nullptr) {
      ASSERT_TRUE(record) << record.error().message();
      // The record keeps the trimmed source, so an accepted row must be written without
      // surrounding whitespace. Apart from the trimming the text is kept as given: the upper-case
      // TB1 address has to come back in upper case.
      EXPECT_EQ(record->watch_only_source, c.source);
      continue;
    }
    ASSERT_FALSE(record);
    EXPECT_EQ(record.error(), SecurityError::invalid_watch_only_import(c.reason));
    EXPECT_EQ(record.error().message(), std::string("watch-only import is invalid: ") + c.reason);
  }
}

// Signet and regtest share the Base58 version bytes, so kTestP2pkh and kTestP2sh pass on both,
// whereas the bech32 prefixes tb and bcrt tie an address to one of them. A valid address of
// another Bitcoin network gets its own reason; a broken checksum or a prefix foreign to Bitcoin,
// such as ltc, counts as no address. The format is taken at its word: an extended key or an addr()
// descriptor passed as "address" is rejected, not reinterpreted.
TEST(WatchOnlyImport, Addresses) {
  run({
      {kTestP2pkh, "address", "signet", nullptr},
      {kTestP2pkh, "address", "regtest", nullptr},
      {kTestP2sh, "address", "signet", nullptr},
      {kTestP2sh, "address", "regtest", nullptr},
      {kSignetP2wpkh, "address", "signet", nullptr},
      {kSignetP2tr, "address", "signet", nullptr},
      {kSignetV2, "address", "signet", nullptr},
      {"TB1QQYPQXPQ9QCRSSZG2PVXQ6RS0ZQG3YYC5R7FXEZ", "address", "signet", nullptr},
      {kRegtestP2wpkh, "address", "regtest", nullptr},
      {kRegtestP2wsh, "address", "regtest", nullptr},
      // another network
      {kSignetP2wpkh, "address", "regtest", kAddressNetworkReason},
      {kRegtestP2wpkh, "address", "signet", kAddressNetworkReason},
      {kMainP2wpkh, "address", "signet", kAddressNetworkReason},
      {kMainP2pkh, "address", "signet", kAddressNetworkReason},
      {kMainP2sh, "address", "regtest", kAddressNetworkReason},
      // not an address
      {"tb1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5r7fxea", "address", "signet", kAddressReason},  // checksum
      {"tb1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5kze2uq", "address", "signet", kAddressReason},  // v0 in bech32m
      {"tb1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5R7FXEZ", "address", "signet", kAddressReason},  // mixed case
      {"mfcHP2WMCVLsVZA8yrovmhMgxNFW9r98xx", "address", "signet", kAddressReason},          // checksum
      {"ltc1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5dyg36p", "address", "signet", kAddressReason},
      {"LKKHMBjCU89fyFNgSRprDoD8Jb25N8uWvd", "address", "regtest", kAddressReason},
      {kTpub, "address", "signet", kAddressReason},
      {"addr(" + kSignetP2wpkh + ")", "address", "signet", kAddressReason},
      {kSignetP2wpkh + " " + kSignetP2wpkh, "address", "signet", kAddressReason},
  });
}

TEST(WatchOnlyImport, ExtendedPublicKeys) {
  run({
      {kTpub, "xpub", "signet", nullptr},
      {kTpub, "xpub", "regtest", nullptr},
      {kTpubChild, "xpub", "regtest", nullptr},
      {kXpub, "xpub", "signet", kMainnetXpubReason},
      {kXpub, "xpub", "regtest", kMainnetXpubReason},
      {kTpubBadChecksum, "xpub", "signet", kXpubReason},
      {kVpub, "xpub", "signet", kXpubReason},
      {kTpub + "/0/*", "xpub", "signet", kXpubReason},
      {kTestP2pkh, "xpub", "signet", kXpubReason},
      {"tpub", "xpub", "signet", kXpubReason},
  });
}

TEST(WatchOnlyImport, Descriptors) {
  run({
      {"addr(" + kSignetP2wpkh + ")", "descriptor", "signet", nullptr},
      {"addr(" + kTestP2pkh + ")", "descriptor", "regtest", nullptr},
      {"addr(" + kRegtestP2wpkh + ")", "descriptor", "regtest", nullptr},
      {"wpkh(" + kTpub + "/0/*)", "descriptor", "signet", nullptr},
      {"wpkh(" + kTpub + "/0/*)", "descriptor", "regtest", nullptr},
      {"wpkh(" + kTpubChild + "/84'/1'/0'/0/*)", "descriptor", "signet", nullptr},
      {"wpkh(" + kTpub + "/anything at all/0/*)", "descriptor", "signet", nullptr},
      // addr()
      {"addr(" + kRegtestP2wpkh + ")", "descriptor", "signet", kDescriptorNetworkReason},
      {"addr(" + kMainP2pkh + ")", "descriptor", "regtest", kDescriptorNetworkReason},
      {"addr()", "descriptor", "signet", kAddrReason},
      {"addr(" + kSignetP2wpkh.substr(0, 30) + ")", "descriptor", "signet", kAddrReason},
      {"addr( " + kSignetP2wpkh + ")", "descriptor", "signet", kAddrReason},
      // wpkh()
      {"wpkh(" + kTpub + "/1/*)", "descriptor", "signet", kWpkhReason},
      {"wpkh(" + kTpub + ")", "descriptor", "signet", kWpkhReason},
      {"wpkh(" + kTpub + "/0/1)", "descriptor", "signet", kWpkhReason},
      {"wpkh(" + kTpub + "/0/*')", "descriptor", "signet", kWpkhReason},
      {"wpkh([d34db33f/84'/1'/0']" + kTpub + "/0/*)", "descriptor", "signet", kWpkhReason},
      {"wpkh(" + kTpubBadChecksum + "/0/*)", "descriptor", "signet", kWpkhReason},
      {"wpkh(" + kVpub + "/0/*)", "descriptor", "signet", kWpkhReason},
      {"wpkh()", "descriptor", "signet", kWpkhReason},
      {"wpkh(" + kXpub + "/0/*)", "descriptor", "signet", kMainnetXpubReason},
      {"wpkh(" + kXpub + "/1/*)", "descriptor", "signet", kWpkhReason},
      // the path text is not examined, but a record holds UTF-8 text only
      {"wpkh(" + kTpub + "/\xFF/0/*)", "descriptor", "signet", kFormatReason},
      // other shapes
      {"wpkh(" + kTpub + "/0/*)#8fhd9pwu", "descriptor", "signet", kFormatReason},
      {"sh(wpkh(" + kTpub + "/0/*))", "descriptor", "signet", kFormatReason},
      {"tr(" + kTpub + "/0/*)", "descriptor", "signet", kFormatReason},
      {"pkh(" + kTpub + "/0/*)", "descriptor", "signet", kFormatReason},
      {"WPKH(" + kTpub + "/0/*)", "descriptor", "signet", kFormatReason},
      {"addr(" + kSignetP2wpkh, "descriptor", "signet", kFormatReason},
      {kSignetP2wpkh, "descriptor", "signet", kFormatReason},
      {kTpub, "descriptor", "signet", kFormatReason},
      {"addr", "descriptor", "signet", kFormatReason},
      {"a", "descriptor", "signet", kFormatReason},
  });
}

TEST(WatchOnlyImport, FormatNamesAreExact) {
  // The source is a valid signet address, so the format name is the only thing that can fail.
  // Names are neither trimmed nor case-folded, unlike the source, which is trimmed.
  std::vector<Case> cases;
  for (const char* format : {"Address", "address ", " address", "XPUB", "xpub ", "Descriptor", "", "tpub", "addr"})
    cases.push_back({kTestP2pkh, format, "signet", kFormatReason});
  run(cases);
}

TEST(WatchOnlyImport, NetworkIsCheckedFirst) {
  // Even an empty source, a bad format and an empty name are not looked at yet.
  std::vector<Case> cases;
  // The network name has to match exactly as well, without trimming or case folding. The testnet
  // names are refused even though testnet addresses look the same as signet ones.
  for (const char* network : {"mainnet", "Signet", "REGTEST", " signet", "signet ", "testnet", "testnet4", ""})
    cases.push_back({"", "nonsense", network, kNetworkReason, ""});
  run(cases);
}

TEST(WatchOnlyImport, SourceSizeAfterTrimming) {
  // 4096 bytes after trimming pass the size test (and then fail as an address); 4097 do not.
  const std::string fits(4096, 'a');
  const std::string too_long(4097, 'a');
  // U+3000, three bytes in UTF-8. Together with the no-break space C2 A0 below it shows that
  // trimming covers Unicode whitespace and not just ASCII.
  const std::string ideographic_space = "\xE3\x80\x80";
  run({
      {"", "address", "signet", kSizeReason},
      {"   ", "address", "signet", kSizeReason},
      {" \t\r\n" + ideographic_space + "\xC2\xA0", "xpub", "regtest", kSizeReason},
      {too_long, "address", "signet", kSizeReason},
      {too_long, "nonsense", "signet", kSizeReason},
      {fits, "address", "signet", kAddressReason},
  });
  // The raw text has 2 + 4096 + 3 = 4101 bytes, more than the limit, yet it must get as far as the
  // address check. Measuring before trimming would give the size reason instead.
  auto padded = wallet::watch_only(" \t" + fits + ideographic_space, "address", "signet", "Tracker");
  ASSERT_FALSE(padded);
  EXPECT_EQ(padded.error(), SecurityError::invalid_watch_only_import(kAddressReason));
}

// The markers are searched as plain text in any letter case, before the format is looked at:
// "privacy" with the format "nonsense" is reported as private. No valid key is needed, so a
// cut-off tprv is enough, and a marker hidden in a path or behind the closing parenthesis counts
// too.
TEST(WatchOnlyImport, PrivateMarkersAnywhereAnyFormat) {
  run({
      {"xprv9s21ZrQH143K3QTDL4LXw2F7HEK3wJUD2nW2nRk4stbPy6cq3jPPqjiChkVvvNKmPGJxWUtg6LnF5kejMRNNU3TGtRBeJgk33yuGBxrMPHi",
       "xpub", "signet", kPrivateReason},
      {"tprv8ZgxMBicQKsPd", "xpub", "regtest", kPrivateReason},
      {"wpkh(TPRV8ZgxMBicQKsPd/0/*)", "descriptor", "signet", kPrivateReason},
      {"wpkh(" + kTpub + "/0/*)xPrV", "descriptor", "signet", kPrivateReason},
      {"wpkh(" + kTpub + "/PrIv/0/*)", "descriptor", "signet", kPrivateReason},
      {"addr(prv(" + kSignetP2wpkh + "))", "descriptor", "signet", kPrivateReason},
      {"PRV(x)", "descriptor", "signet", kPrivateReason},
      {kSignetP2wpkh + "priv", "address", "signet", kPrivateReason},
      {"privacy", "nonsense", "signet", kPrivateReason},
      // "prv" without a parenthesis is no marker
      {"wpkh(" + kTpub + "/prv/0/*)", "descriptor", "signet", nullptr},
  });
}

TEST(WatchOnlyImport, RecordOfAnAcceptedImport) {
  auto record = wallet::watch_only("  " + kSignetP2wpkh + "\n", "address", "signet", "  Cold storage ");
  ASSERT_TRUE(record) << record.error().message();
  // The id is 32 hex digits and is pinned literally, so that any change in how it is derived shows
  // up here.
  EXPECT_EQ(record->wallet_id, "d8c62d092e7fbb96add7be30e3b11e07");
  EXPECT_EQ(record->wallet_name, "Cold storage");
  // A watch-only record has no keys of its own, so these fields stay empty, and the watched
  // address goes into bitcoin_test_account.
  EXPECT_EQ(record->wallet_identity_public_key, "");
  EXPECT_EQ(record->transaction_public_key, "");
  EXPECT_EQ(record->device_public_key, "");
  EXPECT_EQ(record->velmorant_address, "");
  EXPECT_EQ(record->bitcoin_test_account, kSignetP2wpkh);
  EXPECT_EQ(record->protocol_version, 1);
  EXPECT_EQ(record->crypto_suite, "VELMORANT-WATCH-ONLY-v1");
  EXPECT_TRUE(record->backup_verified);
  EXPECT_EQ(record->wallet_kind, WalletKind::watch_only);
  EXPECT_EQ(record->capabilities, WalletCapabilities::none());
  EXPECT_EQ(record->watch_only_source, kSignetP2wpkh);
  EXPECT_EQ(record->watch_only_format, "address");
  EXPECT_EQ(record->watch_only_network, "signet");

  // The record reads back from its JSON form unchanged.
  auto back = public_wallet_info_from_json(to_json(*record));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, *record);
}

TEST(WatchOnlyImport, IdDependsOnNetworkAndTrimmedSource) {
  struct IdCase {
    std::string source;
    const char* format;
    const char* network;
    const char* id;
  };
  // The first two rows differ only in the network and must get different ids. The second and third
  // differ only in outer whitespace and must get the same one, so importing a padded copy again
  // yields the same wallet id.
  const std::vector<IdCase> cases = {
      {kTestP2pkh, "address", "signet", "899feac86bd013cfef745fdebf7aa6f4"},
      {kTestP2pkh, "address", "regtest", "f82ccae825fa763ad8660c1cd6db7901"},
      {"\t" + kTestP2pkh + "  ", "address", "regtest", "f82ccae825fa763ad8660c1cd6db7901"},
      {kTpub, "xpub", "regtest", "2d37396235333bdcd6c67f034cec3afc"},
      {"wpkh(" + kTpub + "/0/*)", "descriptor", "signet", "6b01bfdab33c2580053c5374b040f9a2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto record = wallet::watch_only(c.source, c.format, c.network, "Tracker");
    ASSERT_TRUE(record) << record.error().message();
    EXPECT_EQ(record->wallet_id, c.id);
  }
}

TEST(WatchOnlyImport, NameIsCheckedLast) {
  for (const char* name : {"", "   ", "\xE3\x80\x80"}) {
    auto record = wallet::watch_only(kTestP2pkh, "address", "signet", name);
    ASSERT_FALSE(record);
    // A bad name gives a different kind of error from the other rejections, without the watch-only
    // prefix in its message, which is why this test doesn't go through run.
    EXPECT_EQ(record.error(), SecurityError::invalid_signing_request());
    EXPECT_EQ(record.error().message(), "invalid signing request");
  }
  std::string long_name;
  // Each round adds one character of two bytes, so 65 characters make 130 bytes, which is too
  // long. The 64 characters left after the cut below take 128 bytes and pass, which rules out a
  // limit of 64 bytes.
  for (int i = 0; i < 65; ++i) long_name += "\xC3\xA9";
  EXPECT_FALSE(wallet::watch_only(kTestP2pkh, "address", "signet", long_name));
  // The new length must be even: an odd one would split the last character and leave invalid
  // UTF-8.
  long_name.resize(128);  // 64 two-byte characters
  auto ok = wallet::watch_only(kTestP2pkh, "address", "signet", long_name);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->wallet_name, long_name);

  // A bad source is reported before a bad name.
  auto both = wallet::watch_only(kMainP2pkh, "address", "signet", "   ");
  ASSERT_FALSE(both);
  EXPECT_EQ(both.error(), SecurityError::invalid_watch_only_import(kAddressNetworkReason));
}

}  // namespace
}  // namespace velmorant
