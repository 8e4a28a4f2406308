/*
 * Tests the reader that takes single members out of a command's JSON argument text. Each test
 * builds an Arguments from a command name and a text, asks for members by key through the typed
 * readers, and compares the value or the error text. Fixed cases pin what is accepted and refused;
 * the last test holds randomly edited texts against the full JSON parser.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "commands/arguments.hpp"
#include "common/json.hpp"

namespace velmorant::desktop {
namespace {

// Texts decode exactly as a full JSON parser decodes them.
TEST(Arguments, TextsDecodeLikeAJsonParser) {
  // Raw literals keep the escapes for the reader to decode. The UTF-8 entry is an ordinary
  // literal, so that its hex escapes become real bytes before the reader sees them.
  const char* values[] = {
      R"("plain")",
      R"("")",
      R"("quote \" backslash \\ slash \/ controls \b\f\n\r\t")",
      R"("\u0000\u001f\u0041\u00e9\u20ac")",
      R"("\ud83d\ude00 pair")",
      R"("\uD834\uDD1E upper-case hex")",
      "\"raw UTF-8: \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
      R"("Correct-Horse-9")",
  };
  for (const char* value : values) {
    const std::string text = std::string(R"({"k":)") + value + "}";
    Arguments args("cmd", text);
    auto decoded = args.text("k");
    ASSERT_TRUE(decoded) << value << ": " << decoded.error();
    auto expected = json::parse(value);
    ASSERT_TRUE(expected) << value;
    EXPECT_EQ(*decoded, expected->get<std::string>()) << value;
    auto secret = args.secret("k");
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->view(), expected->get<std::string>());
  }
}

TEST(Arguments, RefusedForms) {
  // reason is only the tail of the error; the loop adds the prefix the cases share. Two equal
  // values under one key are still refused, and K does not stand in for k.
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {R"({"k":"\ud800"})", "invalid value: a string with an unpaired surrogate"},
      {R"({"k":"\udc00\ud800"})", "invalid value: a string with an unpaired surrogate"},
      {R"({"k":"\ud800\u0041"})", "invalid value: a string with an unpaired surrogate"},
      {R"({"k":1})", "invalid type: an integer, expected a string"},
      {R"({"k":1.5})", "invalid type: a floating-point number, expected a string"},
      {R"({"k":null})", "invalid type: null, expected a string"},
      {R"({"k":[]})", "invalid type: an array, expected a string"},
      {R"({"k":{}})", "invalid type: an object, expected a string"},
      {R"({"k":true})", "invalid type: a boolean, expected a string"},
      {R"({"k":"a","k":"a"})", "the key is given more than once"},
      {R"({})", "command cmd missing required key k"},
      {R"({"K":"a"})", "command cmd missing required key k"},
      {R"({"k":"a"} x)", "the arguments are not a JSON object"},
      {R"({"k":"a",})", "the arguments are not a JSON object"},
      {R"({"k":'a'})", "the arguments are not a JSON object"},
      {R"({"k":"a	b"})", "the arguments are not a JSON object"},  // a raw tab inside a string
      {"{\"k\":\"\xC3\"}", "the arguments are not a JSON object"},   // truncated UTF-8
      {"{\"k\":\"\xED\xA0\x80\"}", "the arguments are not a JSON object"},  // an encoded surrogate
      {R"("k")", "the arguments are not a JSON object"},
      {"", "the arguments are not a JSON object"},
  };
  for (const auto& c : cases) {
    Arguments args("cmd", c.text);
    auto value = args.text("k");
    ASSERT_FALSE(value) << c.text;
    EXPECT_EQ(value.error(), std::string("invalid args `k` for command `cmd`: ") + c.reason) << c.text;
  }
}

TEST(Arguments, KeysWithEscapesAndOtherMembers) {
  // The escaped key spells k, so keys must be decoded before they are compared. The k inside the
  // nested object must be neither returned nor counted as a second k.
  Arguments args("cmd", R"( { "other" : [1, {"k": 2}], "\u006b" : "found" , "z": null } )");
  ASSERT_TRUE(args.is_object());
  EXPECT_EQ(args.text("k").value(), "found");
  EXPECT_FALSE(args.optional_text("z").value().has_value());
  EXPECT_FALSE(args.optional_text("absent").value().has_value());
}

TEST(Arguments, NumbersAndArrays) {
  Arguments args("cmd", R"({"a":0,"b":65535,"c":-0,"d":[],"e":[0,18446744073709551615],"f":[18446744073709551616],
                           "g":["x","\u00e9"],"h":[1e0]})");
  EXPECT_EQ(args.u16("a").value(), 0);
  EXPECT_EQ(args.u16("b").value(), 65535);
  EXPECT_EQ(args.u16("c").value(), 0);
  EXPECT_TRUE(args.unsigned_array("d").value().empty());
  EXPECT_EQ(args.unsigned_array("e").value(), (std::vector<std::uint64_t>{0, UINT64_MAX}));
  // The last number in e is 2^64 - 1 and fits; the one in f is larger by one and must be refused,
  // not wrapped to 0.
  EXPECT_FALSE(args.unsigned_array("f"));
  auto words = args.secret_array("g");
  ASSERT_TRUE(words);
  ASSERT_EQ(words->size(), 2u);
  EXPECT_EQ((*words)[1].view(), "\xC3\xA9");
  // 1e0 equals 1, but a number written with an exponent is not taken as an integer.
  EXPECT_FALSE(args.unsigned_array("h"));
}

TEST(Arguments, DeepNestingIsRefused) {
  std::string deep = R"({"k":"v","x":)" + std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_FALSE(Arguments("cmd", deep).is_object());
  std::string fine = R"({"k":"v","x":)" + std::string(30, '[') + std::string(30, ']') + "}";
  EXPECT_TRUE(Arguments("cmd", fine).is_object());
}

// Damaged argument texts never crash the reader, and whenever the strict parser takes the
// damaged text as an object without repeated members, both read the same text.
TEST(Arguments, DamagedTextsAgreeWithTheParser) {
  const std::string seed = R"({"walletId":"abc\u00e9\n","password":"Correct-Horse-9","n":[1,2,{"x":null}],"t":true})";
  // The fixed seed and plain remainders give the same edits on every run, so a failing text can be
  // reproduced.
  std::mt19937 rng(1234);
  const char alphabet[] = "{}[]\":,\\u0123456789abcdefABCDEF \t\n-+.eEtrunlfs\xC3\xA9\xF0\x9F";
  for (int round = 0; round < 20000; ++round) {
    std::string text = seed;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      // at can be one past the last character: an insert then appends, while erase and replace
      // have nothing to act on and are skipped.
      const std::size_t at = rng() % (text.size() + 1);
      switch (rng() % 3) {
        case 0:
          if (at < text.size()) text.erase(at, 1);
          break;
        case 1:
          text.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]);
          break;
        default:
          if (at < text.size()) text[at] = alphabet[rng() % (sizeof alphabet - 1)];
      }
    }
    Arguments args("cmd", text);
    auto parsed = json::parse(text);
    // The parser accepts a repeated member but text() refuses one, so such texts are left out of
    // the value comparison. They must still count as objects in the check that follows.
    const bool object = parsed && parsed->is_object() && !json::has_duplicate_member(*parsed);
    if (parsed && parsed->is_object()) {
      EXPECT_TRUE(args.is_object()) << text;
    }
    if (!parsed) {
      EXPECT_FALSE(args.is_object()) << text;
    }
    for (const char* key : {"walletId", "password"}) {
      auto mine = args.text(key);
      if (object && parsed->contains(key) && (*parsed)[key].is_string()) {
        ASSERT_TRUE(mine) << text << ": " << mine.error();
        EXPECT_EQ(*mine, (*parsed)[key].get<std::string>()) << text;
      } else if (object) {
        // The member is gone or no longer a string, for example after an edit inside its name, so
        // the reader must refuse it too.
        EXPECT_FALSE(mine) << text;
      }
    }
  }
}

}  // namespace
}  // namespace velmorant::desktop
