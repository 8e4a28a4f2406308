/*
 * Pins the text and JSON forms of the auto-lock policies, alone and as values of a string-keyed
 * map. A single policy goes out to its number, name, seconds and JSON string, and its name is read
 * back to the same value. Near misses must be refused, not normalised. The map tests fix the
 * written key order and the handling of repeated keys and bad values.
 */
#include "rules/auto_lock_policy.hpp"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(AutoLockPolicy, NamesLimitsAndOrder) {
  struct Case {
    AutoLockPolicy policy;
    std::uint8_t index;
    const char* name;
    std::uint64_t seconds;
  };
  for (const Case c : {Case{AutoLockPolicy::Never, 0, "never", 0}, Case{AutoLockPolicy::FifteenMinutes, 1, "15m", 900},
                       Case{AutoLockPolicy::ThirtyMinutes, 2, "30m", 1800}, Case{AutoLockPolicy::OneHour, 3, "1h", 3600}}) {
    EXPECT_EQ(static_cast<std::uint8_t>(c.policy), c.index);
    EXPECT_EQ(auto_lock_policy_name(c.policy), c.name);
    EXPECT_EQ(auto_lock_seconds(c.policy), c.seconds);
    EXPECT_EQ(auto_lock_policy_from_name(c.name), c.policy);
    EXPECT_EQ(json::write(to_json(c.policy)), std::string("\"") + c.name + "\"");
    auto read = auto_lock_policy_from_json(json::Value(c.name));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, c.policy);
  }
  // Never reports 0 seconds above but has no idle limit here; a limit of 0 would count as reached
  // at once.
  EXPECT_EQ(auto_lock_idle_limit(AutoLockPolicy::Never), std::nullopt);
  EXPECT_EQ(kDefaultAutoLockPolicy, AutoLockPolicy::FifteenMinutes);
}

TEST(AutoLockPolicy, ReadingIsExact) {
  for (const char* text : {"15M", "Never", "NEVER", "1H", " 15m", "15m ", "1 h", "15 m", "", "15", "900",
                           "15m\n", "\t30m", "never\u00a0"}) {
    EXPECT_FALSE(auto_lock_policy_from_name(text).has_value()) << text;
    auto r = auto_lock_policy_from_json(json::Value(text));
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_NE(r.error().find("unknown variant"), std::string::npos) << r.error();
  }
  // These all parse as JSON, so the refusal comes from the policy reader, even for 900, the
  // seconds of a real policy.
  for (const char* doc : {"900", "null", "true", "[\"15m\"]", "{}"}) {
    auto v = json::parse(doc);
    ASSERT_TRUE(v.has_value());
    EXPECT_FALSE(auto_lock_policy_from_json(*v).has_value()) << doc;
  }
}

TEST(AutoLockPolicy, MapIsWrittenInAscendingByteOrder) {
  AutoLockMap map;
  EXPECT_EQ(write_auto_lock_map(map), "{}");
  map["ff00"] = AutoLockPolicy::OneHour;
  map["a1"] = AutoLockPolicy::Never;
  map["\xc3\xa9"] = AutoLockPolicy::ThirtyMinutes;  // a byte above 0x7f sorts last
  map["B2"] = AutoLockPolicy::FifteenMinutes;
  map["a\"b"] = AutoLockPolicy::OneHour;
  // Keys sort by their raw bytes, before escaping: the quote in a"b (0x22) precedes the 1 in a1
  // (0x31), while an escaping backslash (0x5c) would follow it. Uppercase B (0x42) precedes a
  // (0x61).
  EXPECT_EQ(write_auto_lock_map(map),
            "{\"B2\":\"15m\",\"a\\\"b\":\"1h\",\"a1\":\"never\",\"ff00\":\"1h\",\"\xc3\xa9\":\"30m\"}");
}

TEST(AutoLockPolicy, MapReadingKeepsTheLaterValueAndRefusesUnknownNames) {
  auto doc = json::parse(R"({"w2":"30m","w1":"15m","w2":"1h"})");
  ASSERT_TRUE(doc.has_value());
  auto map = auto_lock_map_from_json(*doc);
  ASSERT_TRUE(map.has_value()) << map.error();
  ASSERT_EQ(map->size(), 2u);
  EXPECT_EQ(map->at("w2"), AutoLockPolicy::OneHour);
  EXPECT_EQ(write_auto_lock_map(*map), R"({"w1":"15m","w2":"1h"})");

  // One bad value refuses the whole map: the first case fails on w2 although w1 is valid.
  for (const char* bad : {R"({"w1":"15m","w2":"2h"})", R"({"w1":"15M"})", R"({"w1":900})", R"([])", "null"}) {
    auto v = json::parse(bad);
    ASSERT_TRUE(v.has_value());
    EXPECT_FALSE(auto_lock_map_from_json(*v).has_value()) << bad;
  }
}

}  // namespace
}  // namespace velmorant
