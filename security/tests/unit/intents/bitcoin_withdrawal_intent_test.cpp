/*
 * Tests the two steps from a withdrawal intent in JSON to the text that stands for it. The reader
 * checks the shape of the JSON, such as types, missing or repeated fields and integer width, and
 * reports a string. Then canonical() checks the values and writes a tag line and one line per
 * field, or answers with invalid_signing_request. Most tests start from one valid signet intent
 * and change a single field, so a refusal can be traced to that field.
 */
#include "signing/bitcoin_withdrawal_intent.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json.hpp"

namespace velmorant {
namespace {

// Addresses of the 20-byte hash 01..14 and the 32-byte program 01..20 on each network.
constexpr const char* kMainP2pkh = "16L5yRNPTuciSgXGHqYwn9N6NeoKqopAu";
constexpr const char* kMainP2sh = "31nM1WuowNDzocNxPPW9NQWJEtwWpjfcLj";
constexpr const char* kTestP2pkh = "mfcHP2WMCVLsVZA8yrovmhMgxNFW9r98xw";
constexpr const char* kTestP2sh = "2MsLZ5FqqYpjM1Q1W4X81zMVZTF9gdbhVwd";
constexpr const char* kMainP2wpkh = "bc1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5fcj4z3";
constexpr const char* kMainP2tr = "bc1pqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5z5tpwxqergd3c8g7rusqwk0jyn";
constexpr const char* kSignetP2wpkh = "tb1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5r7fxez";
constexpr const char* kSignetP2wsh = "tb1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5z5tpwxqergd3c8g7rusqnfe5xq";
constexpr const char* kSignetP2tr = "tb1pqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5z5tpwxqergd3c8g7rusqe7ea7u";
constexpr const char* kSignetV1Short = "tb1pqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5auwp3t";  // 20-byte v1
constexpr const char* kSignetV2 = "tb1zqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5z5tpwxqergd3c8g7rusq3rqjsh";
constexpr const char* kRegtestP2wpkh = "bcrt1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5phstwt";
constexpr const char* kRegtestP2wsh = "bcrt1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5z5tpwxqergd3c8g7rusq7snjn6";
constexpr const char* kRegtestP2tr = "bcrt1pqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5z5tpwxqergd3c8g7rusq58nmtx";
constexpr const char* kRegtestV2 = "bcrt1zqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5z5tpwxqergd3c8g7rusqu6259d";

// Members stand in the order of the positional form, which the array test relies on when it copies
// the values one by one. Network and recipient are filled in afterwards and keep their places. The
// two must fit each other for the intent to render.
json::Value base_json(const char* network = "velmorant-signet", const char* recipient = kSignetP2wpkh) {
  json::Value v = *json::parse(R"({
    "protocol_version": 1,
    "network": "",
    "sender_wallet_id": "wal_1",
    "recipient": "",
    "amount_sats": "250000",
    "fee_bps": 50,
    "payment_intent_id": "pi_7",
    "nonce": "n-42",
    "issued_at": "2026-12-16T06:00:00Z",
    "expires_at": "2026-12-16T06:10:00Z",
    "quote_id": "q_3",
    "tier_id": "pooled-standard",
    "policy_version": "11",
    "service_fee_sats": "1250",
    "network_fee_sats": "310",
    "service_fee_cap_gbp_minor": "500",
    "fee_rate_gbp_minor_per_btc": "5234100"
  })");
  v["network"] = network;
  v["recipient"] = recipient;
  return v;
}

// A failed read marks the test as failed but still returns an empty intent, so the caller goes on.
// The error is read only when there is one, because the message is built on failure.
BitcoinWithdrawalIntent read_ok(const json::Value& v) {
  auto intent = bitcoin_withdrawal_intent_from_json(v);
  EXPECT_TRUE(intent) << intent.error();
  return intent ? *intent : BitcoinWithdrawalIntent{};
}

// Expects the read to succeed, so a missing value here means that canonical() refused it. Tests of
// reader errors call the reader directly.
Result<std::string> render(const json::Value& v) { return read_ok(v).canonical(); }

// Changes one field of the valid intent and leaves the others as they are.
Result<std::string> render_with(std::string_view key, json::Value value) {
  json::Value v = base_json();
  v[std::string(key)] = std::move(value);
  return render(v);
}

// The assertion leaves just this helper, not the calling test, so a loop in the caller goes on
// with its next value.
void expect_refused(const json::Value& v) {
  auto text = render(v);
  ASSERT_FALSE(text) << json::write(v);
  EXPECT_EQ(text.error(), SecurityError::invalid_signing_request());
}

TEST(BitcoinWithdrawalIntentText, EighteenLinesByteForByte) {
  auto text = render(base_json());
  ASSERT_TRUE(text);
  // Some labels are shorter than the JSON names: protocol_version becomes protocol,
  // sender_wallet_id becomes sender and payment_intent_id becomes payment_intent. The last line
  // has no newline, and adding one would change the text.
  EXPECT_EQ(*text,
            "VELMORANT-BITCOIN-SIGNET-WITHDRAWAL-v1\n"
            "protocol=1\n"
            "network=velmorant-signet\n"
            "sender=wal_1\n"
            "recipient=tb1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5r7fxez\n"
            "amount_sats=250000\n"
            "fee_bps=50\n"
            "payment_intent=pi_7\n"
            "nonce=n-42\n"
            "issued_at=2026-12-16T06:00:00Z\n"
            "expires_at=2026-12-16T06:10:00Z\n"
            "quote_id=q_3\n"
            "tier_id=pooled-standard\n"
            "policy_version=11\n"
            "service_fee_sats=1250\n"
            "network_fee_sats=310\n"
            "service_fee_cap_gbp_minor=500\n"
            "fee_rate_gbp_minor_per_btc=5234100");
  // Rendering the same intent again must give the same bytes.
  EXPECT_EQ(*render(base_json()), *text);
}

TEST(BitcoinWithdrawalIntentText, TagLineNamesTheNetwork) {
  struct Case {
    const char* network;
    const char* recipient;
    const char* first_lines;
  };
  const std::vector<Case> cases = {
      {"velmorant-mainnet", kMainP2wpkh, "VELMORANT-BITCOIN-MAINNET-WITHDRAWAL-v1\nprotocol=1\nnetwork=velmorant-mainnet\n"},
      {"velmorant-signet", kSignetP2tr, "VELMORANT-BITCOIN-SIGNET-WITHDRAWAL-v1\nprotocol=1\nnetwork=velmorant-signet\n"},
      {"velmorant-regtest", kRegtestP2wpkh, "VELMORANT-BITCOIN-REGTEST-WITHDRAWAL-v1\nprotocol=1\nnetwork=velmorant-regtest\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.network);
    auto text = render(base_json(c.network, c.recipient));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->starts_with(c.first_lines));
    // Eighteen lines need 17 newlines, since the last line is not ended by one.
    EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 17);
    // The newlines on both sides make this match a whole line and not part of another value.
    EXPECT_NE(text->find(std::string("\nrecipient=") + c.recipient + "\n"), std::string::npos);
  }
}

TEST(BitcoinWithdrawalIntentText, NetworkNames) {
  // Names are compared exactly: short forms, upper case and a trailing blank do not count. The
  // recipient is valid for signet, so it gives no reason of its own to refuse the near misses of
  // the signet name.
  for (const char* bad : {"velmorant-test", "mainnet", "signet", "regtest", "VELMORANT-SIGNET", "velmorant-testnet",
                          "velmorant-signet ", ""}) {
    SCOPED_TRACE(bad);
    expect_refused(base_json(bad, kSignetP2wpkh));
  }
}

TEST(BitcoinWithdrawalIntentText, RecipientMustSuitTheNetwork) {
  struct Case {
    const char* network;
    std::string recipient;
    bool accepted;
  };
  // Signet and regtest share the test-kind Base58 addresses, so just the bech32 prefix tells these
  // two apart. That is why kTestP2pkh passes on both while kSignetP2wpkh fails on regtest.
  const std::vector<Case> cases = {
      // mainnet: main-kind Base58 and "bc"
      {"velmorant-mainnet", kMainP2pkh, true},
      {"velmorant-mainnet", kMainP2sh, true},
      {"velmorant-mainnet", kMainP2wpkh, true},
      {"velmorant-mainnet", kMainP2tr, true},
      {"velmorant-mainnet", "bc1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqzk5jj0", true},
      {"velmorant-mainnet", kTestP2pkh, false},
      {"velmorant-mainnet", kSignetP2wpkh, false},
      {"velmorant-mainnet", kRegtestP2wpkh, false},
      // signet: test-kind Base58 and "tb"
      {"velmorant-signet", kTestP2pkh, true},
      {"velmorant-signet", kTestP2sh, true},
      {"velmorant-signet", kSignetP2wpkh, true},
      {"velmorant-signet", kSignetP2wsh, true},
      {"velmorant-signet", kSignetP2tr, true},
      {"velmorant-signet", "tb1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3q0sl5k7", true},
      {"velmorant-signet", kMainP2pkh, false},
      {"velmorant-signet", kMainP2sh, false},
      {"velmorant-signet", kMainP2wpkh, false},
      {"velmorant-signet", kRegtestP2wpkh, false},
      // regtest: test-kind Base58 and "bcrt"
      {"velmorant-regtest", kTestP2pkh, true},
      {"velmorant-regtest", kTestP2sh, true},
      {"velmorant-regtest", kRegtestP2wpkh, true},
      {"velmorant-regtest", kRegtestP2wsh, true},
      {"velmorant-regtest", kRegtestP2tr, true},
      {"velmorant-regtest", kSignetP2wpkh, false},
      {"velmorant-regtest", kMainP2pkh, false},
      // witness programs outside P2WPKH, P2WSH and P2TR
      {"velmorant-signet", kSignetV2, false},
      {"velmorant-regtest", kRegtestV2, false},
      {"velmorant-signet", kSignetV1Short, false},
      {"velmorant-mainnet", "bc1zw508d6qejxtdg4y5r3zarvaryvaxxpcs", false},
      // standard text form only: upper case, mixed case, blanks
      {"velmorant-signet", "TB1QQYPQXPQ9QCRSSZG2PVXQ6RS0ZQG3YYC5R7FXEZ", false},
      {"velmorant-signet", "tb1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5R7FXEZ", false},
      {"velmorant-signet", std::string(" ") + kSignetP2wpkh, false},
      {"velmorant-signet", std::string(kSignetP2wpkh) + "\n", false},
      {"velmorant-signet", std::string(" ") + kTestP2pkh, false},
      // malformed: checksums, wrong encoding, other coins, nothing
      {"velmorant-signet", "tb1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5r7fxea", false},
      {"velmorant-signet", "tb1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5kze2uq", false},  // v0 in bech32m
      {"velmorant-signet", "tb1z0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqglt7rf", false},
      {"velmorant-signet", "mfcHP2WMCVLsVZA8yrovmhMgxNFW9r98xx", false},
      {"velmorant-mainnet", "LKKHMBjCU89fyFNgSRprDoD8Jb25N8uWvd", false},
      {"velmorant-mainnet", "ltc1qqypqxpq9qcrsszg2pvxq6rs0zqg3yyc5dyg36p", false},
      {"velmorant-signet", "", false},
      {"velmorant-signet", "not an address", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.network) + " " + c.recipient);
    auto text = render(base_json(c.network, c.recipient.c_str()));
    EXPECT_EQ(text.has_value(), c.accepted);
    if (!text) {
      EXPECT_EQ(text.error(), SecurityError::invalid_signing_request());
    }
  }
}

TEST(BitcoinWithdrawalIntentText, FeeAmountAndVersionLimits) {
  EXPECT_TRUE(render_with("fee_bps", 1));
  EXPECT_TRUE(render_with("fee_bps", 1000));
  EXPECT_FALSE(render_with("fee_bps", 0));
  EXPECT_FALSE(render_with("fee_bps", 1001));
  // 65535 still fits the 16-bit field, so the reader lets it through and canonical() has to refuse
  // it. A value such as 70000 fails earlier, in the reader.
  EXPECT_FALSE(render_with("fee_bps", 65535));
  EXPECT_NE(render_with("fee_bps", 1000)->find("\nfee_bps=1000\n"), std::string::npos);

  EXPECT_TRUE(render_with("amount_sats", "1"));
  // An amount of 100 digits is accepted, far more than a 64-bit integer holds, so the amount has
  // to be checked as text and not converted to such a number.
  EXPECT_TRUE(render_with("amount_sats", "1" + std::string(99, '0')));
  // The amount must be plain digits without sign, blank, point or leading zero, and must not be
  // zero. This leaves one spelling for each amount.
  for (const char* bad : {"0", "00", "01", "+1", "-1", "", "1.5", " 1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(render_with("amount_sats", bad));
  }
  EXPECT_FALSE(render_with("protocol_version", 0));
  EXPECT_FALSE(render_with("protocol_version", 2));
}

TEST(BitcoinWithdrawalIntentText, OtherFieldsAreWrittenAsReceived) {
  // Only the five rules above are checked; the rest is the service's to judge.
  json::Value v = base_json();
  // The same "00" is refused as an amount, but the fee fields are copied without a look at their
  // form.
  v["service_fee_sats"] = "00";
  v["network_fee_sats"] = "";
  v["policy_version"] = "v 2";
  auto text = render(v);
  ASSERT_TRUE(text);
  // The searched text runs over neighbouring lines, so it checks their order as well as the
  // values.
  EXPECT_NE(text->find("\npolicy_version=v 2\nservice_fee_sats=00\nnetwork_fee_sats=\nservice_fee_cap_gbp_minor="),
            std::string::npos);
}

TEST(BitcoinWithdrawalIntentReader, ObjectAndArrayForms) {
  json::Value extra = base_json();
  extra["memo"] = "ignored";
  // Names are case-sensitive: this is an unknown member, ignored in spite of its number, and not a
  // second recipient.
  extra["Recipient"] = 7;
  EXPECT_EQ(*render(extra), *render(base_json()));

  const json::Value base = base_json();
  json::Value array = json::Value::array();
  // The array form has no names, so each value is read by its position. This works because the
  // object is walked in the order in which it was written.
  for (auto it = base.begin(); it != base.end(); ++it) array.push_back(it.value());
  EXPECT_EQ(read_ok(array), read_ok(base_json()));

  json::Value short_array = array;
  // Removes the last of the 17 elements. Too few and too many elements give different messages, so
  // both sides are tried.
  short_array.erase(16);
  EXPECT_EQ(bitcoin_withdrawal_intent_from_json(short_array).error(),
            "invalid length 16, expected struct BitcoinWithdrawalIntent with 17 elements");
  json::Value long_array = array;
  long_array.push_back(nullptr);
  EXPECT_EQ(bitcoin_withdrawal_intent_from_json(long_array).error(),
            "invalid length 18, expected fewer elements in array");
  EXPECT_EQ(bitcoin_withdrawal_intent_from_json(json::Value(true)).error(),
            "invalid type: boolean `true`, expected struct BitcoinWithdrawalIntent");
}

TEST(BitcoinWithdrawalIntentReader, EveryFieldRequiredAndNeverNull) {
  const json::Value base = base_json();
  for (auto it = base.begin(); it != base.end(); ++it) {
    SCOPED_TRACE(it.key());
    // Starts from a fresh copy for each field, so exactly one is missing or null at a time.
    json::Value missing = base_json();
    missing.erase(it.key());
    EXPECT_EQ(bitcoin_withdrawal_intent_from_json(missing).error(), "missing field `" + it.key() + "`");
    json::Value null_value = base_json();
    null_value[it.key()] = nullptr;
    EXPECT_FALSE(bitcoin_withdrawal_intent_from_json(null_value));
  }
  json::Value twice = base_json();
  // Assigning by key would overwrite the member, so the second one is appended. It is refused
  // although both values are the same, and neither one wins.
  json::append_member(twice, "recipient", kSignetP2wpkh);
  EXPECT_EQ(bitcoin_withdrawal_intent_from_json(twice).error(), "duplicate field `recipient`");
  json::Value numeric = base_json();
  // A number is not turned into text, even where its digits would make a valid amount.
  numeric["amount_sats"] = 250000;
  EXPECT_EQ(bitcoin_withdrawal_intent_from_json(numeric).error(),
            "invalid type: integer `250000`, expected a string");
  json::Value big_fee = base_json();
  big_fee["fee_bps"] = 70000;
  EXPECT_EQ(bitcoin_withdrawal_intent_from_json(big_fee).error(), "invalid value: integer `70000`, expected u16");
}

// A control character in any text field is refused: each line must hold one value.
TEST(BitcoinWithdrawalIntentText, ControlCharactersInTextFieldsAreRefused) {
  // The two fields left out, protocol_version and fee_bps, are integers and cannot hold a control
  // character.
  const char* const keys[] = {"network", "sender_wallet_id", "recipient", "amount_sats", "payment_intent_id",
                              "nonce", "issued_at", "expires_at", "quote_id", "tier_id", "policy_version",
                              "service_fee_sats", "network_fee_sats", "service_fee_cap_gbp_minor",
                              "fee_rate_gbp_minor_per_btc"};
  // The zero byte is built with a count, because a string made from the literal "\0" would end at
  // once and be empty. The set has both ends of the refused range, 0x00 and 0x1f, and also 0x7f.
  const std::string controls[] = {std::string(1, '\0'), "\t", "\n", "\r", "\x1f", "\x7f"};
  for (const char* key : keys) {
    for (const std::string& control : controls) {
      SCOPED_TRACE(std::string(key) + " with byte " + std::to_string(static_cast<unsigned char>(control[0])));
      const std::string value = base_json()[key].get<std::string>();
      auto text = render_with(key, value + control);
      ASSERT_FALSE(text);
      EXPECT_EQ(text.error(), SecurityError::invalid_signing_request());
      // The byte is tried before the value as well as after it, so a check of one end alone would
      // not pass.
      EXPECT_FALSE(render_with(key, control + value));
    }
  }
  // Written out as it stands, this value would add a line that reads like the nonce field, and the
  // text would no longer match one intent.
  EXPECT_FALSE(render_with("payment_intent_id", "pi_7\nnonce=n-1"));
  // The two bytes are the UTF-8 form of U+0080. Bytes from 0x80 up are allowed, so text outside
  // ASCII passes.
  EXPECT_TRUE(render_with("quote_id", "q_3 \xC2\x80"));
}

}  // namespace
}  // namespace velmorant
