/*
 * Checks the steps around a signed authorization: a canonical JSON text with sorted names, a
 * tagged SHA-256 over that text, the expiry read from the same binding, the wall clock in Unix
 * milliseconds, and the loading of the pinned approval key. The hash depends on the canonical
 * bytes, so a change in member order, number form or escaping changes it as well. That is why the
 * canonical form is tested both with fixed cases and against a second, simpler writer.
 */
#include "ipc/signed_message.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>

#include "common/codec.hpp"
#include "common/hash.hpp"

namespace velmorant::ipc {
namespace {

// A parse failure is recorded and gives an empty text, which equals none of the expected outputs.
std::string canon(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << text;
  return v ? canonical_json(*v) : "";
}

TEST(CanonicalJson, OrderingEscapesAndStructure) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Names sort by byte, so "B" (0x42) comes before "a" (0x61), and "ab" falls between "a" and "b".
  // Arrays keep their order. Of repeated members the last one counts.
  const Case cases[] = {
      {R"( { "kind" : "send",
             "amountSats" : 5 } )", R"({"amountSats":5,"kind":"send"})"},
      {R"({"b":{"z":1,"a":[3,1,{"y":null,"x":true}]},"a":false})",
       R"({"a":false,"b":{"a":[3,1,{"x":true,"y":null}],"z":1}})"},
      {R"({"ab":1,"a":2,"B":3,"b":4})", R"({"B":3,"a":2,"ab":1,"b":4})"},
      {R"({"a":1,"a":2})", R"({"a":2})"},
      {"{}", "{}"},
      {"[]", "[]"},
      {"\"tab\\t quote\\\" \xC3\xA9 \\u001f / \x7f\"", "\"tab\\t quote\\\" \xC3\xA9 \\u001f / \x7f\""},
      {R"("\b\f\n\r\u0001")", R"("\b\f\n\r\u0001")"},
  };
  for (const auto& c : cases) EXPECT_EQ(canon(c.in), c.out) << c.in;
}

// The plain form of the canonical text: later members replace earlier ones by linear search,
// then a sort by name. The writer must give the same bytes for any value.
std::string reference_canonical(const json::Value& v) {
  if (v.is_array()) {
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i > 0) out += ',';
      out += reference_canonical(v[i]);
    }
    out += ']';
    return out;
  }
  // Scalars are handed to the writer under test, so this form checks structure and member order;
  // number forms have their own test below.
  if (!v.is_object()) return canonical_json(v);
  std::vector<std::pair<std::string, const json::Value*>> members;
  for (auto it = v.begin(); it != v.end(); ++it) {
    auto found = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == it.key(); });
    // A repeated name keeps its slot and takes the later value. The slot does not matter, because
    // the sort below sets the order. The pointers refer into v, which must outlive them.
    if (found != members.end())
      found->second = &it.value();
    else
      members.emplace_back(it.key(), &it.value());
  }
  // std::string compares its characters as unsigned bytes, so é, which starts with 0xC3, sorts
  // after the ASCII names. Names are unique by now, so there are no ties.
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out = "{";
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) out += ',';
    out += json::write(json::Value(members[i].first));
    out += ':';
    out += reference_canonical(*members[i].second);
  }
  out += '}';
  return out;
}

TEST(CanonicalJson, RepeatedMembersGiveTheSameBytesAsThePlainForm) {
  // The seed is fixed, and the standard defines this generator's output, so a failing text comes
  // up again on the next run.
  std::mt19937 rng(7);
  // These are pieces of JSON source, so the parser decodes the escapes. The last name holds a zero
  // byte after the a and must stay distinct from plain "a".
  const std::string names[] = {"a", "b", "ab", "B", "", "\\u00e9", "a\\u0000"};
  // Random objects with names drawn from a few, so most repeat, nested three levels.
  const std::function<std::string(int)> value = [&](int depth) -> std::string {
    const unsigned pick = rng() % 4;
    // Depth 0 always gives a number, which ends the recursion.
    if (depth == 0 || pick == 0) return std::to_string(rng() % 100);
    std::string out;
    if (pick == 1) {
      out += '[';
      out += value(depth - 1);
      out += ',';
      out += value(depth - 1);
      out += ']';
      return out;
    }
    out += '{';
    // Objects get 0 to 11 members from seven names, so from eight members on at least one name
    // must repeat.
    const unsigned n = rng() % 12;
    for (unsigned i = 0; i < n; ++i) {
      if (i > 0) out += ',';
      out += '"';
      out += names[rng() % std::size(names)];
      out += "\":";
      out += value(depth - 1);
    }
    out += '}';
    return out;
  };
  for (int i = 0; i < 300; ++i) {
    const std::string text = value(3);
    const auto v = json::parse(text);
    ASSERT_TRUE(v) << text;
    EXPECT_EQ(canonical_json(*v), reference_canonical(*v)) << text;
  }
}

TEST(CanonicalJson, NumberForms) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Integers and floating values stay distinct: 1 and 1.0 give different texts, and -0 becomes 0.
  // Plain notation holds from 0.00001 up to 1e15, while 0.0000015 and 1e16 take an exponent. The
  // largest unsigned 64-bit integer is kept exactly; 100000000000000000000 does not fit and
  // becomes the floating 1e+20.
  const Case cases[] = {
      {"1", "1"},
      {"1.0", "1.0"},
      {"-1", "-1"},
      {"0", "0"},
      {"-0", "0"},
      {"0.0", "0.0"},
      {"1e2", "100.0"},
      {"0.00015", "0.00015"},
      {"0.00001", "0.00001"},
      {"0.0000015", "1.5e-6"},
      {"1e15", "1000000000000000.0"},
      {"1e16", "1e+16"},
      {"1.5e9", "1500000000.0"},
      {"-2.5", "-2.5"},
      {"0.1", "0.1"},
      {"123.456", "123.456"},
      {"18446744073709551615", "18446744073709551615"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"100000000000000000000", "1e+20"},
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
      {"5e-324", "5e-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(canon(c.in), c.out) << c.in;
}

TEST(BindingHash, IsOverTheTaggedCanonicalText) {
  // The hashed text is written out by hand: the tag line, then the members in sorted order. Both
  // inputs below differ from it in order or blanks and must still give this hash.
  const std::string expected = codec::hex_encode(hash::sha256(
      as_bytes("VELMORANT-BITCOIN-SEND-AUTH-BINDING-v1\n{\"amountSats\":5,\"kind\":\"send\"}")));
  auto a = authorization_binding_hash(R"({"kind":"send","amountSats":5})");
  auto b = authorization_binding_hash(" {\n\"amountSats\" : 5 ,\"kind\":\"send\"}\n");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, expected);
  EXPECT_EQ(*b, expected);
  // Anything after a complete value is refused, as are an empty and an unfinished text.
  for (const char* bad : {R"({"kind":"send"} x)", "", "{", R"({"a":1}{})"}) {
    auto r = authorization_binding_hash(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().message(), "invalid signing request");
  }
}

TEST(BindingExpiry, SecondsOrRfc3339) {
  struct Case {
    const char* binding;
    std::optional<std::int64_t> ms;
  };
  // Integers are seconds and get multiplied by 1000; 10000000000 is the highest accepted, and a
  // floating number is refused even when whole. Date texts need an offset: 23:13:20+01:00 is
  // 22:13:20Z, so both give 1700000000000. Fractions are cut to milliseconds, so .9999 adds 999.
  // February 29 passes in 2024 but not in 2023.
  const Case cases[] = {
      {R"({"expiresAt":10000000000})", 10000000000000},
      {R"({"expiresAt":10000000001})", std::nullopt},
      {R"({"expiresAt":0})", 0},
      {R"({"expiresAt":-1})", std::nullopt},
      {R"({"expiresAt":1.5e9})", std::nullopt},
      {R"({"expiresAt":1700000000.0})", std::nullopt},
      {R"({"expiresAt":"2023-11-14T22:13:20Z"})", 1700000000000},
      {R"({"expiresAt":"2023-11-14T22:13:20.9999Z"})", 1700000000999},
      {R"({"expiresAt":"2023-11-14T23:13:20+01:00"})", 1700000000000},
      {R"({"expiresAt":"2023-11-14T21:13:20.5-01:00"})", 1700000000500},
      {R"({"expiresAt":"2023-11-14T22:13:20"})", std::nullopt},
      {R"({"expiresAt":"2023-02-29T00:00:00Z"})", std::nullopt},
      {R"({"expiresAt":"2024-02-29T00:00:00Z"})", 1709164800000},
      {R"({"expiresAt":"not a date"})", std::nullopt},
      {R"({"expiresAt":null})", std::nullopt},
      {R"({"other":1})", std::nullopt},
      {R"([1])", std::nullopt},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.binding);
    ASSERT_TRUE(v) << c.binding;
    EXPECT_EQ(binding_expiry_unix_ms(*v), c.ms) << c.binding;
  }
}

TEST(WallClock, UnixMillisecondsTruncateAndRefuseBefore1970) {
  using namespace std::chrono;
  // The extra 999 microseconds would round up to 124, so getting 123 shows that the clock cuts
  // off.
  const system_clock::time_point t{milliseconds(1700000000123) + microseconds(999)};
  EXPECT_EQ(*now_unix_ms(t), 1700000000123);
  // A time before the epoch is an error and not a negative number.
  auto before = now_unix_ms(system_clock::time_point{} - seconds(1));
  ASSERT_FALSE(before);
  EXPECT_EQ(before.error().message(), "invalid signing request");
  // Without an argument the current time is used, which must lie after November 2023.
  EXPECT_GT(*now_unix_ms(), 1700000000000);
}

// RFC 8032, test 1.
constexpr std::string_view kRealKey = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";

TEST(PinnedKey, DecodesHexOfEitherCase) {
  const std::string key(kRealKey);
  EXPECT_TRUE(load_pinned_approval_key(key));
  std::string upper = key;
  // The cast to unsigned char is needed because toupper is undefined for negative values. Digits
  // pass through unchanged.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(load_pinned_approval_key(upper));
  // No key at all has its own error. An empty string below counts as a key that is present but
  // malformed.
  EXPECT_EQ(load_pinned_approval_key(std::nullopt).error(), kPinnedKeyMissing);
  // An odd number of digits, one byte too many, and the right length with two characters that are
  // not hex.
  for (const std::string& bad : {std::string(63, 'a'), std::string(66, 'a'), std::string(62, 'a') + "zz",
                                std::string()}) {
    EXPECT_EQ(load_pinned_approval_key(bad).error(), kPinnedKeyMalformed) << bad;
  }
}

// A key that is not a point, or a point of small order, would let anyone make a signature
// that standard verification accepts: it is refused like a malformed text.
TEST(PinnedKey, WeakKeysAreRefusedAtLoad) {
  // These texts are made of hex digits throughout, so the refusal has to come from examining the
  // decoded point and not from the format check.
  const std::string weak[] = {
      std::string(64, '0'),                                                 // order 4
      "01" + std::string(62, '0'),                                          // the neutral element
      "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",   // order 2
      "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",   // order 8
      "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",   // order 8
      std::string(64, 'a'),                                                 // not a point
      std::string(64, 'f'),                                                 // not canonical
  };
  for (const std::string& key : weak) EXPECT_EQ(load_pinned_approval_key(key).error(), kPinnedKeyMalformed) << key;
}

}  // namespace
}  // namespace velmorant::ipc
