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

TEST(Json, NumbersKeepIntegerAndFloatApart) {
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
  Value v = Value::object();
  v["z"] = "é\t\"/";
  v["a"] = Value::array({1, nullptr, false});
  EXPECT_EQ(write(v), "{\"z\":\"é\\t\\\"/\",\"a\":[1,null,false]}");
}

}  // namespace
}  // namespace velmorant::json
