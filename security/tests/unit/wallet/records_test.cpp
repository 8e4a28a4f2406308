/*
 * Checks that wallet records keep their JSON form when written and read back, and how strict the
 * reader is. Sample records go through write_json and then through a helper that parses the text
 * and converts it, and the result is compared with the start. Hand-written JSON covers defaults,
 * unknown keys and refusals. Compile-time checks at the end keep private wallet types from being
 * copied.
 */
#include "wallet/records.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace velmorant {
namespace {

// The fields left unset keep the struct's defaults, which the expected text below relies on. The
// key fields have the length of real base64 keys, but the address and account are placeholders, so
// a successful read shows that the reader does not verify them.
PublicWalletInfo sample_full() {
  PublicWalletInfo info;
  info.wallet_id = "0123456789abcdef0123456789abcdef";
  info.wallet_name = "Daily";
  info.wallet_identity_public_key = std::string(43, 'A') + "=";
  info.transaction_public_key = std::string(43, 'B') + "=";
  info.device_public_key = std::string(43, 'C') + "=";
  info.velmorant_address = "velmo1example";
  info.bitcoin_test_account = "tpubexample";
  info.crypto_suite = std::string(kClassicalSuite);
  return info;
}

// Joins parsing and conversion, so errors from either step arrive as one string that a test can
// search.
std::expected<PublicWalletInfo, std::string> read(const std::string& text) {
  auto v = json::parse(text);
  if (!v) return std::unexpected(v.error());
  return public_wallet_info_from_json(*v);
}

// Compares the whole text, so a change in key order, or leaving out a null field, fails here.
TEST(WalletRecords, FullRecordWritesFifteenKeysInOrderAndReadsBack) {
  const PublicWalletInfo info = sample_full();
  const std::string text = write_json(info);
  EXPECT_EQ(text,
            "{\"wallet_id\":\"0123456789abcdef0123456789abcdef\",\"wallet_name\":\"Daily\","
            "\"wallet_identity_public_key\":\"" + std::string(43, 'A') + "=\","
            "\"transaction_public_key\":\"" + std::string(43, 'B') + "=\","
            "\"device_public_key\":\"" + std::string(43, 'C') + "=\","
            "\"velmorant_address\":\"velmo1example\",\"bitcoin_test_account\":\"tpubexample\","
            "\"protocol_version\":1,\"crypto_suite\":\"VELMORANT-CLASSICAL-v1\",\"backup_verified\":false,"
            "\"wallet_kind\":\"full\",\"capabilities\":{\"can_unlock\":true,\"can_sign\":true,"
            "\"can_authenticate\":true,\"can_bind_server\":true,\"can_withdraw\":true},"
            "\"watch_only_source\":null,\"watch_only_format\":null,\"watch_only_network\":null}");
  auto back = read(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, info);

  PublicWalletInfo watch = info.clone();
  watch.wallet_kind = WalletKind::watch_only;
  watch.capabilities = WalletCapabilities::none();
  watch.watch_only_source = "tb1q";
  watch.watch_only_format = "address";
  watch.watch_only_network = "signet";
  auto watch_back = read(write_json(watch));
  ASSERT_TRUE(watch_back);
  EXPECT_EQ(*watch_back, watch);
  // An empty list must still be written as an array, not as null or empty text.
  EXPECT_EQ(write_json(std::vector<PublicWalletInfo>{}), "[]");
}

// Name, backup flag, kind and capabilities are absent and take their defaults. The record is read
// as full although it has a watch-only source, so the reader does not check one field against the
// other.
TEST(WalletRecords, ReaderDefaults) {
  auto r = read(R"({"wallet_id":"i","wallet_identity_public_key":"","transaction_public_key":"",
    "device_public_key":"","velmorant_address":"","bitcoin_test_account":"","protocol_version":1,
    "crypto_suite":"s","watch_only_source":"src","watch_only_format":null})");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->wallet_name, "Velmorant Wallet");
  EXPECT_FALSE(r->backup_verified);
  EXPECT_EQ(r->wallet_kind, WalletKind::full);
  EXPECT_EQ(r->capabilities, WalletCapabilities::all());
  EXPECT_EQ(r->watch_only_source, "src");
  EXPECT_FALSE(r->watch_only_format.has_value());
}

TEST(WalletRecords, ReaderRefusals) {
  // Holds the other required fields, leaving wallet_id and protocol_version for each row to supply
  // or spoil.
  const std::string base = R"("wallet_identity_public_key":"","transaction_public_key":"",
    "device_public_key":"","velmorant_address":"","bitcoin_test_account":"","crypto_suite":"s")";
  struct Case {
    std::string text;
    bool reads;
    const char* error_part;
  };
  // 256 and -1 lie just outside one unsigned byte, and 1.0 is refused although its value is whole.
  // Unknown keys are ignored, even inside capabilities, but a capabilities object that is present
  // must name all five flags; only when the whole object is absent does the default apply.
  const Case cases[] = {
      {"{\"wallet_id\":\"i\",\"protocol_version\":1," + base + "}", true, ""},
      {"{\"wallet_id\":\"i\",\"protocol_version\":1,\"extra\":[1]," + base + "}", true, ""},
      {"{\"wallet_id\":\"i\",\"protocol_version\":256," + base + "}", false, "protocol_version"},
      {"{\"wallet_id\":\"i\",\"protocol_version\":-1," + base + "}", false, "protocol_version"},
      {"{\"wallet_id\":\"i\",\"protocol_version\":1.0," + base + "}", false, "protocol_version"},
      {"{\"wallet_id\":\"i\",\"protocol_version\":1,\"wallet_kind\":\"Full\"," + base + "}", false, "Full"},
      {"{\"wallet_id\":\"i\",\"wallet_id\":\"j\",\"protocol_version\":1," + base + "}", false, "duplicate"},
      {"{\"protocol_version\":1}", false, "missing field `wallet_id`"},
      {"{\"wallet_id\":\"i\",\"protocol_version\":1,\"capabilities\":{\"can_unlock\":true,"
       "\"can_sign\":true,\"can_authenticate\":true,\"can_bind_server\":true}," + base + "}",
       false, "can_withdraw"},
      {"{\"wallet_id\":\"i\",\"protocol_version\":1,\"capabilities\":{\"can_unlock\":true,"
       "\"can_sign\":true,\"can_authenticate\":true,\"can_bind_server\":true,\"can_withdraw\":false,"
       "\"x\":1}," + base + "}", true, ""},
      {"[\"i\"]", false, "object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read(c.text);
    EXPECT_EQ(r.has_value(), c.reads);
    // The second condition avoids asking for an error when a bad row was read by mistake; the
    // check above has then already failed.
    if (!c.reads && !r) {
      EXPECT_NE(r.error().find(c.error_part), std::string::npos) << r.error();
    }
  }
}

// These fail the build, not a test run, if a change makes the types copyable. Secrets can then be
// duplicated only by an explicit clone, and a move cannot be cut short by an exception.
static_assert(!std::is_copy_constructible_v<PrivateWallet>);
static_assert(!std::is_copy_constructible_v<Wallet>);
static_assert(std::is_nothrow_move_constructible_v<PrivateWallet>);

}  // namespace
}  // namespace velmorant
