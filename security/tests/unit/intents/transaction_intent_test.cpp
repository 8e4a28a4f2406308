/*
 * Checks the two steps that turn JSON into the text to be signed. transaction_intent_from_json
 * judges shape, types and integer widths and reports a detailed message; canonical() then judges
 * the values, answers a refusal with one fixed error, and otherwise renders name=value lines
 * joined by line feeds. base_json supplies an object that passes both steps, and render_with
 * changes one member and runs both. A test of a value rule therefore needs input that still reads
 * without error, while reader tests compare the message itself.
 */
#include "signing/transaction_intent.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json.hpp"

namespace velmorant {
namespace {

// A valid private transfer without the fee exemption pair.
json::Value base_json() {
  // The object is returned by value, so each test edits its own copy.
  auto v = json::parse(R"({
    "protocol_version": 1,
    "network": "velmorant-test",
    "sender_wallet_id": "wal_1",
    "recipient": "rcp_2",
    "amount_sats": "150000",
    "fee_bps": 25,
    "service_fee_sats": "375",
    "fee_rate_gbp_minor_per_btc": "5234100",
    "tier_id": "standard",
    "completion_delay_seconds": 86400,
    "timing_text": "Arrives within 1 day",
    "internal_fee_enabled": true,
    "fee_policy_version": "3",
    "payment_intent_id": "pi_9",
    "nonce": "n-0001",
    "issued_at": "2026-12-16T06:00:00Z",
    "expires_at": "2026-12-16T06:10:00Z"
  })");
  return *v;
}

// What base_json must render to, byte for byte. Three names are shorter than their JSON members:
// protocol, sender and payment_intent. The last line has no line feed.
const std::string kBaseText =
    "protocol=1\n"
    "network=velmorant-test\n"
    "sender=wal_1\n"
    "recipient=rcp_2\n"
    "amount_sats=150000\n"
    "fee_bps=25\n"
    "service_fee_sats=375\n"
    "fee_rate_gbp_minor_per_btc=5234100\n"
    "tier_id=standard\n"
    "completion_delay_seconds=86400\n"
    "timing_text=Arrives within 1 day\n"
    "internal_fee_enabled=true\n"
    "fee_policy_version=3\n"
    "payment_intent=pi_9\n"
    "nonce=n-0001\n"
    "issued_at=2026-12-16T06:00:00Z\n"
    "expires_at=2026-12-16T06:10:00Z";

// A function that returns a value cannot use ASSERT, so a failed read is recorded here and a
// default intent is returned, which lets the caller go on without dereferencing an error.
TransactionIntent read_ok(const json::Value& v) {
  auto intent = transaction_intent_from_json(v);
  EXPECT_TRUE(intent) << intent.error();
  return intent ? *intent : TransactionIntent{};
}

// The text must be valid JSON, so that the error returned comes from the intent reader and not
// from the parser. An unexpected success is recorded and gives an empty string.
std::string read_error(const std::string& text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << text;
  auto intent = transaction_intent_from_json(*v);
  EXPECT_FALSE(intent) << text;
  return intent ? std::string() : intent.error();
}

// Renders the base intent with one member replaced (or removed when `value` is discarded).
Result<std::string> render_with(std::string_view key, json::Value value) {
  json::Value v = base_json();
  // Removal is marked by a discarded value rather than null, because null is itself a value that a
  // test may want to store.
  if (value.is_discarded()) {
    v.erase(std::string(key));
  } else {
    v[std::string(key)] = std::move(value);
  }
  auto intent = transaction_intent_from_json(v);
  // A read failure is a test failure in its own right: callers of this helper are testing
  // canonical(), and a bad type must not pass for a refused value.
  if (!intent) {
    ADD_FAILURE() << intent.error();
    return fail(SecurityError::serialization(intent.error()));
  }
  return intent->canonical();
}

bool accepted(std::string_view key, json::Value value) { return render_with(key, std::move(value)).has_value(); }

void expect_refused(std::string_view key, json::Value value) {
  // The value is copied, not moved, because the failure message below still prints it.
  auto text = render_with(key, value);
  ASSERT_FALSE(text) << key << " = " << json::write(value);
  EXPECT_EQ(text.error(), SecurityError::invalid_signing_request());
  // The message is the same whichever rule refused, and names neither the member nor its value.
  EXPECT_EQ(text.error().message(), "invalid signing request");
}

TEST(TransactionIntentText, SeventeenLinesByteForByte) {
  auto text = read_ok(base_json()).canonical();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, kBaseText);
  // Seventeen lines need sixteen separators; a seventeenth line feed would mean a trailing one.
  EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 16);
  // Rendering again gives the same bytes.
  EXPECT_EQ(*read_ok(base_json()).canonical(), *text);
}

TEST(TransactionIntentText, ExemptionPairSitsAfterFeeBps) {
  json::Value v = base_json();
  v["fee_exemption_revision"] = "42";
  v["fee_exempt"] = false;
  // Switched off so that the false spelling of this member is covered as well as the true one.
  v["internal_fee_enabled"] = false;
  auto text = read_ok(v).canonical();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "protocol=1\n"
            "network=velmorant-test\n"
            "sender=wal_1\n"
            "recipient=rcp_2\n"
            "amount_sats=150000\n"
            "fee_bps=25\n"
            "fee_exemption_revision=42\n"
            "fee_exempt=false\n"
            "service_fee_sats=375\n"
            "fee_rate_gbp_minor_per_btc=5234100\n"
            "tier_id=standard\n"
            "completion_delay_seconds=86400\n"
            "timing_text=Arrives within 1 day\n"
            "internal_fee_enabled=false\n"
            "fee_policy_version=3\n"
            "payment_intent=pi_9\n"
            "nonce=n-0001\n"
            "issued_at=2026-12-16T06:00:00Z\n"
            "expires_at=2026-12-16T06:10:00Z");
  v["fee_exempt"] = true;
  auto exempt = read_ok(v).canonical();
  ASSERT_TRUE(exempt);
  EXPECT_NE(exempt->find("\nfee_bps=25\nfee_exemption_revision=42\nfee_exempt=true\nservice_fee_sats=375\n"),
            std::string::npos);
  // The pair adds two lines to the base text's seventeen, which makes nineteen lines and 16 + 2 =
  // 18 line feeds.
  EXPECT_EQ(std::count(exempt->begin(), exempt->end(), '\n'), 18);
}

TEST(TransactionIntentText, NullExemptionPairIsAbsent) {
  json::Value v = base_json();
  // An explicit null reads as an empty optional, so it gives the same bytes, and therefore the
  // same signature, as leaving the member out.
  v["fee_exemption_revision"] = nullptr;
  v["fee_exempt"] = nullptr;
  const TransactionIntent intent = read_ok(v);
  EXPECT_FALSE(intent.fee_exemption_revision);
  EXPECT_FALSE(intent.fee_exempt);
  EXPECT_EQ(*intent.canonical(), kBaseText);
}

TEST(TransactionIntentText, HalfAnExemptionPairIsRefused) {
  struct Case {
    json::Value revision;
    json::Value exempt;
  };
  // Stands for a member left out of the object, as opposed to nullptr, which stores an explicit
  // null.
  const json::Value absent(json::Value::value_t::discarded);
  // Presence is what counts, not truth: a lone false or a lone "0" is still half a pair. The
  // missing half is tried both as an omitted member and as null.
  const std::vector<Case> cases = {
      {json::Value("42"), absent},       {json::Value("42"), json::Value(nullptr)},
      {absent, json::Value(true)},       {json::Value(nullptr), json::Value(false)},
      {json::Value("0"), absent},        {absent, json::Value(false)},
  };
  for (const auto& c : cases) {
    json::Value v = base_json();
    if (!c.revision.is_discarded()) v["fee_exemption_revision"] = c.revision;
    if (!c.exempt.is_discarded()) v["fee_exempt"] = c.exempt;
    SCOPED_TRACE(json::write(v));
    // read_ok must succeed here: the reader lets half a pair through, and canonical() is the step
    // that refuses it.
    auto text = read_ok(v).canonical();
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), SecurityError::invalid_signing_request());
  }
}

TEST(TransactionIntentText, DecimalTexts) {
  // One followed by 99 zeros is far beyond a 64-bit integer, which has at most 20 digits.
  // Accepting it means the decimal rule works on the text and converts nothing.
  const std::string hundred_digits = "1" + std::string(99, '0');
  // A number may have one spelling only. If "1" and "01" both passed, the same amount could be
  // signed as two different texts. The last entry is a digit in Unicode but not an ASCII one.
  const std::vector<std::string> never = {"", "00", "01", "+1", "-1", " 1", "1 ", "1.0", "1e3",
                                          "0x1", "1,000", "\xEF\xBC\x91" /* fullwidth one */};
  for (const char* key : {"amount_sats", "fee_rate_gbp_minor_per_btc", "fee_policy_version"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(accepted(key, "1"));
    EXPECT_TRUE(accepted(key, "9"));
    EXPECT_TRUE(accepted(key, hundred_digits));
    // Zero is refused for these three members but accepted for service_fee_sats below, so the two
    // groups need separate rules.
    expect_refused(key, "0");
    for (const auto& bad : never) expect_refused(key, bad);
  }
  EXPECT_TRUE(accepted("service_fee_sats", "0"));
  EXPECT_TRUE(accepted("service_fee_sats", "10"));
  EXPECT_TRUE(accepted("service_fee_sats", hundred_digits));
  for (const auto& bad : never) expect_refused("service_fee_sats", bad);

  // A present exemption revision is a positive decimal too.
  for (const auto& [revision, ok] : std::vector<std::pair<std::string, bool>>{
           {"1", true}, {hundred_digits, true}, {"0", false}, {"007", false}, {"", false}, {"-3", false}}) {
    json::Value v = base_json();
    v["fee_exemption_revision"] = revision;
    v["fee_exempt"] = true;
    SCOPED_TRACE(revision);
    // The refused revisions still read without error, because the reader asks just for a string;
    // the outcome depends on canonical() alone.
    EXPECT_EQ(read_ok(v).canonical().has_value(), ok);
  }
}

TEST(TransactionIntentText, IntegerLimits) {
  EXPECT_TRUE(accepted("fee_bps", 0));
  // The limit is inclusive. 65535 further down is the largest value a u16 holds, so it still
  // passes the reader and must be refused by the value rule.
  EXPECT_TRUE(accepted("fee_bps", 10000));
  expect_refused("fee_bps", 10001);
  expect_refused("fee_bps", 65535);
  EXPECT_TRUE(accepted("completion_delay_seconds", 0));
  // Thirty days: 30 * 86400 = 2592000, again inclusive. 4294967295 is the u32 maximum, which reads
  // but is refused.
  EXPECT_TRUE(accepted("completion_delay_seconds", 2592000));
  expect_refused("completion_delay_seconds", 2592001);
  expect_refused("completion_delay_seconds", 4294967295u);
  expect_refused("protocol_version", 0);
  expect_refused("protocol_version", 2);
  // The u8 maximum, so the reader accepts it and the version rule has to refuse it.
  expect_refused("protocol_version", 255);

  auto text = render_with("fee_bps", 10000);
  ASSERT_TRUE(text);
  // The line feeds on both sides make the match cover a whole line; without the last one,
  // "fee_bps=100000" would match too.
  EXPECT_NE(text->find("\nfee_bps=10000\n"), std::string::npos);
  text = render_with("completion_delay_seconds", 0);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\ncompletion_delay_seconds=0\n"), std::string::npos);
}

TEST(TransactionIntentText, LabelLengthsCountBytes) {
  std::string two_byte_60;
  // Each é takes two bytes, so 60 of them fill the limit of 120 bytes exactly. One more makes 122
  // bytes and is refused, though it is only 61 characters.
  for (int i = 0; i < 60; ++i) two_byte_60 += "\xC3\xA9";  // é
  for (const char* key : {"tier_id", "timing_text"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(accepted(key, "x"));
    EXPECT_TRUE(accepted(key, std::string(120, 'a')));
    EXPECT_TRUE(accepted(key, two_byte_60));
    expect_refused(key, std::string(121, 'a'));
    expect_refused(key, two_byte_60 + "\xC3\xA9");
    expect_refused(key, "");
  }
  auto text = render_with("timing_text", two_byte_60);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\ntiming_text=" + two_byte_60 + "\n"), std::string::npos);
}

TEST(TransactionIntentText, NetworkIsExactlyTheTestName) {
  // The comparison neither trims nor folds case: a blank at either end or one capital letter is
  // enough for a refusal.
  for (const char* bad : {"velmorant-mainnet", "VELMORANT-TEST", "Velmorant-test", "velmorant-test ",
                          " velmorant-test", "velmorant-signet", "", "test"}) {
    SCOPED_TRACE(bad);
    expect_refused("network", bad);
  }
}

TEST(TransactionIntentText, FreeTextsAreWrittenAsReceived) {
  // No rule applies to these texts: they are written unchanged, blanks and all.
  json::Value v = base_json();
  v["sender_wallet_id"] = " spaced id ";
  // The \x63 is the letter c. Written plainly after \xA9 it would be taken as one more digit of
  // that hex escape.
  v["recipient"] = "R\xC3\xA9\x63ipient=x";
  // An empty nonce is accepted and leaves "nonce=" with nothing after it, followed directly by the
  // next line.
  v["nonce"] = "";
  auto text = read_ok(v).canonical();
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\nsender= spaced id \nrecipient=R\xC3\xA9\x63ipient=x\n"), std::string::npos);
  EXPECT_NE(text->find("\nnonce=\nissued_at="), std::string::npos);
}

TEST(TransactionIntentText, RulesApplyInOrderAndLeaveTheIntentAlone) {
  json::Value v = base_json();
  v["network"] = "velmorant-mainnet";
  v["amount_sats"] = "0";
  // Reading succeeds although both the network and the amount break a rule; neither value is
  // judged until canonical() runs.
  const TransactionIntent intent = read_ok(v);
  const TransactionIntent copy = intent;
  EXPECT_FALSE(intent.canonical());
  EXPECT_EQ(intent, copy);
}

TEST(TransactionIntentReader, UnknownKeysAreSkippedUnseen) {
  json::Value v = base_json();
  v["memo"] = json::Value::array({1, 2});
  v["AMOUNT_SATS"] = 5;  // keys match exactly
  // append_member adds a second member of the same name, where assigning through v["extra"] would
  // replace the first.
  json::append_member(v, "extra", nullptr);
  json::append_member(v, "extra", "twice");  // not ours: its repetition is not looked at
  EXPECT_EQ(*read_ok(v).canonical(), kBaseText);
}

TEST(TransactionIntentReader, ArrayFormHoldsTheValuesInFieldOrder) {
  // Values are matched by position alone. The exemption pair sits at indexes 8 and 9, after the
  // fee rate, although the rendered text puts it straight after fee_bps. The nulls there mean that
  // the pair is absent.
  auto v = json::parse(R"([1, "velmorant-test", "wal_1", "rcp_2", "150000", 25, "375", "5234100",
    null, null, "standard", 86400, "Arrives within 1 day", true, "3", "pi_9", "n-0001",
    "2026-12-16T06:00:00Z", "2026-12-16T06:10:00Z"])");
  ASSERT_TRUE(v);
  const TransactionIntent from_array = read_ok(*v);
  EXPECT_EQ(from_array, read_ok(base_json()));
  EXPECT_EQ(*from_array.canonical(), kBaseText);

  (*v)[8] = "9";
  (*v)[9] = true;
  const TransactionIntent exempt = read_ok(*v);
  EXPECT_EQ(exempt.fee_exemption_revision, "9");
  EXPECT_EQ(exempt.fee_exempt, true);

  json::Value short_array = *v;
  // All 19 positions must be filled, even the optional ones, so dropping the last value leaves 18
  // and is an error rather than a missing default.
  short_array.erase(short_array.size() - 1);
  EXPECT_EQ(read_error(json::write(short_array)),
            "invalid length 18, expected struct TransactionIntent with 19 elements");
  EXPECT_EQ(read_error("[]"), "invalid length 0, expected struct TransactionIntent with 19 elements");
  json::Value long_array = *v;
  long_array.push_back("more");
  EXPECT_EQ(read_error(json::write(long_array)), "invalid length 20, expected fewer elements in array");
  json::Value null_required = *v;
  // Index 2 is the sender, a required text. Null is accepted at the optional positions 8 and 9 but
  // not here.
  null_required[2] = nullptr;
  EXPECT_EQ(read_error(json::write(null_required)), "invalid type: null, expected a string");
}

TEST(TransactionIntentReader, Failures) {
  struct Case {
    std::string key;
    json::Value value;
    std::string error;
  };
  // The messages separate a wrong type from a value that does not fit: "25" is the wrong type for
  // fee_bps, while 65536 is an integer one above the u16 maximum. A floating 25.0 is refused
  // although it is whole.
  const std::vector<Case> cases = {
      {"amount_sats", 150000, "invalid type: integer `150000`, expected a string"},
      {"fee_bps", "25", "invalid type: string \"25\", expected u16"},
      {"fee_bps", 25.0, "invalid type: floating point `25.0`, expected u16"},
      {"fee_bps", 65536, "invalid value: integer `65536`, expected u16"},
      {"protocol_version", -1, "invalid value: integer `-1`, expected u8"},
      {"protocol_version", 256, "invalid value: integer `256`, expected u8"},
      {"completion_delay_seconds", 4294967296, "invalid value: integer `4294967296`, expected u32"},
      {"internal_fee_enabled", "true", "invalid type: string \"true\", expected a boolean"},
      {"internal_fee_enabled", 1, "invalid type: integer `1`, expected a boolean"},
      {"fee_exempt", "false", "invalid type: string \"false\", expected a boolean"},
      {"fee_exemption_revision", 42, "invalid type: integer `42`, expected a string"},
      {"nonce", nullptr, "invalid type: null, expected a string"},
      {"tier_id", json::Value::object(), "invalid type: map, expected a string"},
  };
  for (const auto& c : cases) {
    json::Value v = base_json();
    v[c.key] = c.value;
    SCOPED_TRACE(c.key);
    auto intent = transaction_intent_from_json(v);
    ASSERT_FALSE(intent);
    EXPECT_EQ(intent.error(), c.error);
  }

  // Covers the first field, one from the middle and the last.
  for (const char* key : {"protocol_version", "internal_fee_enabled", "expires_at"}) {
    json::Value v = base_json();
    v.erase(key);
    auto intent = transaction_intent_from_json(v);
    ASSERT_FALSE(intent);
    EXPECT_EQ(intent.error(), "missing field `" + std::string(key) + "`");
  }

  json::Value twice = base_json();
  // Repetition is an error even when both values agree, and below even when both are null: the
  // repeated name decides, not the content.
  json::append_member(twice, "amount_sats", "150000");
  EXPECT_EQ(transaction_intent_from_json(twice).error(), "duplicate field `amount_sats`");
  json::Value optional_twice = base_json();
  json::append_member(optional_twice, "fee_exempt", nullptr);
  json::append_member(optional_twice, "fee_exempt", nullptr);
  EXPECT_EQ(transaction_intent_from_json(optional_twice).error(), "duplicate field `fee_exempt`");

  // A value that is neither object nor array is refused as a whole, before any field is looked at.
  EXPECT_EQ(read_error("\"intent\""), "invalid type: string \"intent\", expected struct TransactionIntent");
  EXPECT_EQ(read_error("null"), "invalid type: null, expected struct TransactionIntent");
  EXPECT_EQ(read_error("7"), "invalid type: integer `7`, expected struct TransactionIntent");
}

// A control character in any text field is refused: with a line feed two different intents
// would render one text (and share one signature).
TEST(TransactionIntentText, ControlCharactersInTextFieldsAreRefused) {
  // The text members that base_json holds. fee_exemption_revision is not among them and needs its
  // pair, so it is tried separately below.
  const char* const keys[] = {"network", "sender_wallet_id", "recipient", "amount_sats", "service_fee_sats",
                              "fee_rate_gbp_minor_per_btc", "tier_id", "timing_text", "fee_policy_version",
                              "payment_intent_id", "nonce", "issued_at", "expires_at"};
  // The zero byte needs the counted constructor, because a "\0" literal would convert to an empty
  // string. 0x1f is the last of the low control range and 0x7f stands alone above the printable
  // ASCII characters.
  const std::string controls[] = {std::string(1, '\0'), "\t", "\n", "\r", "\x1f", "\x7f"};
  const json::Value base = base_json();
  for (const char* key : keys) {
    for (const std::string& control : controls) {
      SCOPED_TRACE(std::string(key) + " with byte " + std::to_string(static_cast<unsigned char>(control[0])));
      const std::string value = base[key].get<std::string>();
      // The control goes at both ends, so a rule that trimmed or looked at one end would be
      // caught.
      expect_refused(key, value + control);
      expect_refused(key, control + value);
    }
  }
  json::Value exempt = base;
  exempt["fee_exempt"] = true;
  exempt["fee_exemption_revision"] = "4\n";
  EXPECT_FALSE(read_ok(exempt).canonical());

  // The two intents that rendered one text before.
  json::Value first = base, second = base;
  // Without the rule, both intents would render "payment_intent=P-1\nnonce=N-1\nnonce=M-1": the
  // first smuggles a nonce line into the payment intent, the second carries it in the nonce.
  first["payment_intent_id"] = "P-1\nnonce=N-1";
  first["nonce"] = "M-1";
  second["payment_intent_id"] = "P-1";
  second["nonce"] = "N-1\nnonce=M-1";
  EXPECT_EQ(read_ok(first).canonical().error(), SecurityError::invalid_signing_request());
  EXPECT_EQ(read_ok(second).canonical().error(), SecurityError::invalid_signing_request());
  // Here the line feed would put a second amount_sats line ahead of the real one.
  expect_refused("recipient", "velmo1recipient\namount_sats=1");

  // Text outside the control range stays as it is.
  EXPECT_TRUE(accepted("timing_text", "Arrives within 1 day \xC2\x80 \xE2\x80\xA8 ok"));
}

}  // namespace
}  // namespace velmorant
