/*
 * Pins down a strict JSON layer whose parser keeps repeated members in the tree, leaving later
 * steps to decide what a repeat means. Depending on the caller, a repeat is detected, collapsed to
 * its last value, or reported as an error by the object reader. The tests also fix the limits on
 * text, numbers and nesting, and the compact form the writer gives back.
 */
#include "common/json.hpp"

#include <gtest/gtest.h>

namespace velmorant::json {
namespace {

TEST(Json, ParseKeepsRepeatedMembersInOrder) {
  auto v = parse(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(v) << v.error();
  EXPECT_TRUE(has_duplicate_member(*v));
  const auto all = members_named(*v, "a");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(*all[0], 1);
  EXPECT_EQ(*all[1], 3);
  // The last value wins but sits where the name first appeared, so "a" stays ahead of "b".
  EXPECT_EQ(write(last_wins(*v)), R"({"a":3,"b":2})");
}

TEST(Json, ParseIsStrictAboutTheText) {
  for (const char* bad : {"", "{", "{} {}", "[1,]", "{'a':1}", "01", "1 x", "\"\xC3\"", "{\"a\":1,}",
                          "NaN", "// c\n1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse(bad).has_value());
  }
  EXPECT_TRUE(parse(" \n{\"a\" : [1, 2.5, null, true]} \t").has_value());
}

// Strings are well-formed UTF-8 with paired escapes; numbers keep to the grammar and fit a double.
TEST(Json, StringsAndNumbersAtTheEdges) {
  // The escapes cover a lone high surrogate, a lone low one, and a high one followed by an
  // ordinary character. The raw bytes cover an encoded surrogate, an overlong form, a value past
  // U+10FFFF and a cut-off sequence. A literal tab must be escaped inside a string.
  for (const char* bad : {"\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"\xED\xA0\x80\"",
                          "\"\xC0\xAF\"", "\"\xF4\x90\x80\x80\"", "\"\xE2\x82\"", "\"a\tb\"", "\"\\x\"",
                          "\"\\u12\"", "1e999", "-1e999", "-", "1.", ".5", "+1", "1e", "tru", "nul", "[1 2]"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse(bad).has_value());
  }
  // Overflow and underflow differ: 1e999 is refused above, while 1e-400 is accepted as a float.
  // The 30-digit integer fits no 64-bit type and becomes a float too, and -0 stays an integer.
  const auto v = parse("[\"\\ud83d\\ude00\\u00e9\xE2\x82\xAC\", -0, 1E+2, 1e-400, 123456789012345678901234567890]");
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ((*v)[0].get<std::string>(), "\xF0\x9F\x98\x80\xC3\xA9\xE2\x82\xAC");
  EXPECT_TRUE((*v)[1].is_number_integer());
  EXPECT_EQ((*v)[2].get<double>(), 100.0);
  EXPECT_TRUE((*v)[3].is_number_float());
  EXPECT_TRUE((*v)[4].is_number_float());
}

// Names are told apart by every byte and by their length: equal first eight bytes, a NUL
// byte, and a difference only past the eighth byte.
TEST(Json, DuplicateMembersAreFoundByTheWholeName) {
  struct Case {
    std::string text;
    bool duplicate;
  } cases[] = {
      {R"({"a":1,"b":2})", false},
      {R"({"a":1,"b":2,"a":3})", true},
      {R"({"a":1,"a\u0000":2})", false},
      {R"({"a\u0000":1,"a\u0000":2})", true},
      {R"({"abcdefgh":1,"abcdefghi":2,"abcdefgh\u0000":3})", false},
      {R"({"abcdefgh-long-1":1,"abcdefgh-long-2":2})", false},
      {R"({"abcdefgh-long-1":1,"x":0,"abcdefgh-long-1":2})", true},
      {R"({"":1,"\u0000":2})", false},
      {R"({"":1,"":2})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = parse(c.text);
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ(has_duplicate_member(*v), c.duplicate);
  }
}

TEST(Json, NumbersKeepIntegerAndFloatApart) {
  // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value; one more no longer fits
  // and is read as a float.
  auto v = parse(R"([1, 1.0, -1, 18446744073709551615, 18446744073709551616, 1e2])");
  ASSERT_TRUE(v);
  EXPECT_TRUE((*v)[0].is_number_unsigned());
  EXPECT_TRUE((*v)[1].is_number_float());
  EXPECT_TRUE((*v)[2].is_number_integer());
  EXPECT_TRUE((*v)[3].is_number_unsigned());
  EXPECT_TRUE((*v)[4].is_number_float());
  EXPECT_TRUE((*v)[5].is_number_float());
}

TEST(Json, ObjectReaderReportsTheFirstFailure) {
  struct Case {
    const char* text;
    UnknownKeys unknown;
    const char* error;  // nullptr: reads
  };
  // Skip tolerates an unknown key once, but the same unknown key twice is still an error. A float
  // such as 2.0 fails on type even though its value is whole, while 256 has the right type and
  // fails on range.
  const Case cases[] = {
      {R"({"name":"x","count":2})", UnknownKeys::Refuse, nullptr},
      {R"({"name":"x","count":2,"extra":0})", UnknownKeys::Skip, nullptr},
      {R"({"name":"x","count":2,"extra":0})", UnknownKeys::Refuse, "unknown field `extra` in Rec"},
      {R"({"count":2})", UnknownKeys::Skip, "missing field `name` in Rec"},
      {R"({"name":"x","name":"y","count":2})", UnknownKeys::Skip, "duplicate field `name` in Rec"},
      {R"({"name":"x","count":2,"extra":0,"extra":1})", UnknownKeys::Skip,
       "duplicate field `extra` in Rec"},
      {R"({"name":1,"count":2})", UnknownKeys::Skip, "invalid type for `name`: an integer, expected a string"},
      {R"({"name":"x","count":2.0})", UnknownKeys::Skip,
       "invalid type for `count`: a float, expected an integer from 0 to 255"},
      {R"({"name":"x","count":256})", UnknownKeys::Skip,
       "invalid value for `count`: 256, expected an integer from 0 to 255"},
      {R"(["x",2])", UnknownKeys::Skip, "invalid type: an array, expected Rec as an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = parse(c.text);
    ASSERT_TRUE(v);
    ObjectReader r(*v, "Rec", c.unknown, {"name", "count"});
    // The read calls do not stop the sequence: an error from the name survives the successful read
    // of the count and comes out of finish.
    r.required_string("name");
    r.required_int("count", 0, 255);
    auto err = r.finish();
    if (c.error == nullptr) {
      EXPECT_FALSE(err) << *err;
    } else {
      ASSERT_TRUE(err);
      EXPECT_EQ(*err, c.error);
    }
  }
}

TEST(Json, WriteIsCompactAndKeepsMemberOrder) {
  // "z" goes in before "a", so sorted output would fail here. The slash and the non-ASCII letter
  // are written unescaped.
  Value v = Value::object();
  v["z"] = "é\t\"/";
  v["a"] = Value::array({1, nullptr, false});
  EXPECT_EQ(write(v), "{\"z\":\"é\\t\\\"/\",\"a\":[1,null,false]}");
}

}  // namespace
}  // namespace velmorant::json

namespace velmorant::json {
namespace {

// Builds depth containers inside one another: nested('[', 2) is [[]] and nested('{', 2) is
// {"a":{"a":0}}. The innermost object needs the 0 because a member must have a value, while an
// array may be empty.
std::string nested(char open, std::size_t depth) {
  const std::string head = open == '[' ? "[" : "{\"a\":";
  const char close = open == '[' ? ']' : '}';
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += head;
  text += open == '[' ? "" : "0";
  text.append(depth, close);
  return text;
}

TEST(JsonDepth, NestingBeyondTheBoundIsInvalidInput) {
  for (const char open : {'[', '{'}) {
    EXPECT_TRUE(parse(nested(open, kMaxDepth))) << open;
    const auto deeper = parse(nested(open, kMaxDepth + 1));
    ASSERT_FALSE(deeper) << open;
    EXPECT_EQ(deeper.error(), "nesting deeper than 64 levels");
    // At this depth a parser that recursed without a bound could run out of stack, so the limit
    // has to act during parsing.
    EXPECT_FALSE(parse(nested(open, 100000))) << open;
  }
  // Depth counts open containers, not how many came before.
  std::string siblings = "[";
  // The text opens 2001 containers, yet no more than three are open at once: the outer array and
  // the two of each element.
  for (int i = 0; i < 1000; ++i) siblings += (i ? ",[[]]" : "[[]]");
  EXPECT_TRUE(parse(siblings + "]"));
}

TEST(JsonRepeatedMembers, LaterValueAtTheFirstPositionAtEveryLevel) {
  const auto v = parse(R"({"b":1,"a":{"y":1,"x":2,"y":[{"k":1,"k":2}]},"b":3,"c":null,"a":{"z":0}})");
  ASSERT_TRUE(v);
  // The first "a", with the repeats inside it, disappears as a whole because the later "a"
  // replaces it; values are not merged.
  EXPECT_EQ(write(last_wins(*v)), R"({"b":3,"a":{"z":0},"c":null})");
  const auto inner = parse(R"([{"y":1,"x":2,"y":[{"k":1,"k":2}]}])");
  EXPECT_EQ(write(last_wins(*inner)), R"([{"y":[{"k":2}],"x":2}])");

  // Entries come back sorted by name, not in text order, each with the last value of its name: "a"
  // leads although "b" opens the text.
  const auto members = members_by_name(*v);
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].first, "a");
  EXPECT_EQ(write(*members[0].second), R"({"z":0})");
  EXPECT_EQ(members[1].first, "b");
  EXPECT_EQ(write(*members[1].second), "3");
  EXPECT_EQ(members[2].first, "c");
  EXPECT_TRUE(members_by_name(Value::array()).empty());
}

TEST(JsonRepeatedMembers, ManyMembersOfOneNameKeepTheLast) {
  std::string text = "{";
  // Produces 400,001 members under nine names, so rescanning earlier members for each new one
  // would be very slow. The remainder i % 7 gives n0 to n6.
  for (int i = 0; i < 200000; ++i) text += "\"m\":" + std::to_string(i) + ",\"n" + std::to_string(i % 7) + "\":0,";
  text += "\"z\":true}";
  const auto v = parse(text);
  ASSERT_TRUE(v);
  EXPECT_EQ(write(last_wins(*v)), R"({"m":199999,"n0":0,"n1":0,"n2":0,"n3":0,"n4":0,"n5":0,"n6":0,"z":true})");
  ObjectReader reader(*v, "struct Wide", UnknownKeys::Skip, {"z"});
  // "m" repeats at i = 1, before "n0" does at i = 7, so it is the name reported. The label given
  // to the reader appears in the message unchanged.
  EXPECT_EQ(reader.finish(), std::optional<std::string>("duplicate field `m` in struct Wide"));
}

}  // namespace
}  // namespace velmorant::json
