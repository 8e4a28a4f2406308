/*
 * Checks the parts of the updater that work on text alone, without a server or files: version
 * parsing and ordering, platform keys, manifest reading, endpoint expansion and the JSON given
 * back to the caller. They follow the order of an update check: an endpoint is expanded, its
 * manifest is read, the platform keys choose an artifact, and its version is compared with the
 * running one. The tests share no state and can run in any order. Much of their weight lies on
 * refused input, since a manifest comes from the network.
 */
#include <gtest/gtest.h>

#include "update/manifest.hpp"
#include "update/platform.hpp"
#include "update/semver.hpp"
#include "update/trusted_update.hpp"

namespace velmorant::update {
namespace {

// Reduces a comparison to -1, 0 or 1 so that a table can hold the expected value. EXPECT_TRUE does
// not end the function, so the check after it keeps an unparsed version from being dereferenced,
// and 99 matches no expected result.
int order(std::string_view a, std::string_view b) {
  auto va = parse_semver(a);
  auto vb = parse_semver(b);
  EXPECT_TRUE(va && vb) << a << " / " << b;
  if (!va || !vb) return 99;
  const auto c = compare(*va, *vb);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

TEST(SemVer, Ordering) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Numbers compare by value, so 1.0.10 is above 1.0.9 and beta.2 below beta.11. A numeric
  // pre-release identifier is below a textual one, and a longer list is above its own prefix. The
  // last row uses the two largest 64-bit major numbers, which a signed or floating-point
  // comparison would get wrong.
  const Case cases[] = {
      {"1.0.73", "1.0.73", 0},
      {"1.0.72", "1.0.73", -1},
      {"1.0.74", "1.0.73", 1},
      {"1.1.0", "1.0.99", 1},
      {"2.0.0", "1.99.99", 1},
      {"1.0.10", "1.0.9", 1},
      {"1.0.74-rc.1", "1.0.73", 1},
      {"1.0.74-rc.1", "1.0.74", -1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
      {"1.0.0-alpha.beta", "1.0.0-beta", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-rc.1", "1.0.0", -1},
      // Build parts count: none before any, then identifier by identifier.
      {"1.0.73+build.1", "1.0.73", 1},
      {"1.0.73+build.2", "1.0.73+build.10", -1},
      {"1.0.73+a", "1.0.73+b", -1},
      {"1.0.73-rc.1+z", "1.0.73", -1},
      {"18446744073709551615.0.0", "18446744073709551614.9.9", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(order(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(SemVer, RefusesWhatIsNotAVersion) {
  // 18446744073709551616 is two to the 64th, one more than an unsigned 64-bit number can hold, and
  // must be refused instead of wrapping round to zero. The others miss a part, have one too many,
  // or break the rules on leading zeros, empty identifiers and permitted characters.
  for (const char* text : {"", "1", "1.0", "1.0.0.0", "v1.0.0", " 1.0.0", "1.0.0 ", "01.0.0", "1.00.0",
                           "1.0.0-", "1.0.0-01", "1.0.0-a..b", "1.0.0+", "1.0.0+a_b", "1.0.-1",
                           "18446744073709551616.0.0", "1.0.0-é"}) {
    EXPECT_FALSE(parse_semver(text)) << text;
  }
  // Leading zeros are refused in a numeric pre-release identifier such as 01 but allowed in the
  // build part, which is why 007 is kept as text.
  auto v = parse_semver("1.2.3-rc.1+build.007");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 2u);
  EXPECT_EQ(v->patch, 3u);
  EXPECT_EQ(v->pre, (std::vector<std::string>{"rc", "1"}));
  EXPECT_EQ(v->build, (std::vector<std::string>{"build", "007"}));
}

// The more specific key, with the bundle type, comes first, because the first key found in a
// manifest wins.
TEST(Platform, KeysInLookupOrder) {
  EXPECT_EQ(platform_keys({"linux", "x86_64", "tar"}), (std::vector<std::string>{"linux-x86_64-tar", "linux-x86_64"}));
  EXPECT_EQ(platform_keys({"linux", "aarch64", "tar"}),
            (std::vector<std::string>{"linux-aarch64-tar", "linux-aarch64"}));
  const PlatformTarget running = running_platform();
  EXPECT_EQ(running.os, "linux");
  EXPECT_EQ(running.bundle_type, "tar");
#if defined(__x86_64__)
  EXPECT_EQ(running.arch, "x86_64");
#elif defined(__aarch64__)
  EXPECT_EQ(running.arch, "aarch64");
#endif
}

TEST(Manifest, PicksTheBundleKeyThenThePlainKey) {
  const std::vector<std::string> keys{"linux-x86_64-tar", "linux-x86_64"};
  // The plain key stands first in this manifest, so choosing the tar entry shows that the order of
  // keys decides, not the order in the file.
  auto both = read_manifest(R"({"version":"1.0.74","platforms":{
      "linux-x86_64":{"url":"https://h/plain","signature":"p"},
      "linux-x86_64-tar":{"url":"https://h/tar","signature":"t"},
      "darwin-x86_64":{"url":"https://h/mac","signature":"m"}}})");
  ASSERT_TRUE(both) << both.error().message;
  EXPECT_EQ(select_artifact(*both, keys)->url, "https://h/tar");

  auto plain = read_manifest(R"({"version":"1.0.74","platforms":{
      "linux-x86_64":{"url":"https://h/plain","signature":"p"}}})");
  ASSERT_TRUE(plain);
  EXPECT_EQ(select_artifact(*plain, keys)->url, "https://h/plain");
  EXPECT_EQ(select_artifact(*plain, keys)->signature, "p");

  auto other = read_manifest(R"({"version":"1.0.74","platforms":{
      "darwin-x86_64":{"url":"https://h/mac","signature":"m"}},"url":"https://h/top","signature":"s"})");
  ASSERT_TRUE(other);
  EXPECT_FALSE(select_artifact(*other, keys)) << "a top-level url does not stand in for a missing platform";

  // Without a platforms member, the top-level url and signature serve whichever platform is
  // asking.
  auto top = read_manifest(R"({"version":"1.0.74","url":"https://h/top","signature":"s","pub_date":"2026-01-01T00:00:00Z"})");
  ASSERT_TRUE(top) << top.error().message;
  EXPECT_EQ(select_artifact(*top, keys)->url, "https://h/top");
  EXPECT_EQ(top->pub_date, "2026-01-01T00:00:00Z");
}

// A missing member and an explicit null both give no notes, while a value of another type is
// refused below. The unknown member "extra" is ignored, so a manifest can gain fields without
// breaking installed programs.
TEST(Manifest, NotesAreOptional) {
  auto without = read_manifest(R"({"version":"1.0.74","url":"https://h/x","signature":"s"})");
  ASSERT_TRUE(without);
  EXPECT_FALSE(without->notes);
  auto null_notes = read_manifest(R"({"version":"1.0.74","notes":null,"url":"https://h/x","signature":"s"})");
  ASSERT_TRUE(null_notes);
  EXPECT_FALSE(null_notes->notes);
  auto with = read_manifest(R"({"version":"1.0.74","notes":"Fixes.\nMore.","url":"https://h/x","signature":"s","extra":1})");
  ASSERT_TRUE(with);
  EXPECT_EQ(with->notes, "Fixes.\nMore.");
  EXPECT_EQ(with->version, "1.0.74");
}

TEST(Manifest, RefusesMalformedManifests) {
  // A repeated member is refused both at the top and inside platforms: readers that kept the first
  // or the last one would disagree about what is offered. A broken platform entry fails the whole
  // manifest at reading, before an artifact is selected.
  for (const char* text : {
           "",
           "[]",
           R"({"version":"1.0.74"})",
           R"({"url":"https://h/x","signature":"s"})",
           R"({"version":"1.0","url":"https://h/x","signature":"s"})",
           R"({"version":174,"url":"https://h/x","signature":"s"})",
           R"({"version":"1.0.74","url":"https://h/x"})",
           R"({"version":"1.0.74","notes":5,"url":"https://h/x","signature":"s"})",
           R"({"version":"1.0.74","version":"9.0.0","url":"https://h/x","signature":"s"})",
           R"({"version":"1.0.74","platforms":[]})",
           R"({"version":"1.0.74","platforms":{"linux-x86_64":{"url":"https://h/x"}}})",
           R"({"version":"1.0.74","platforms":{"linux-x86_64":"https://h/x"}})",
           R"({"version":"1.0.74","platforms":{"linux-x86_64":{"url":"https://h/a","signature":"s"},
               "linux-x86_64":{"url":"https://h/b","signature":"s"}}})",
           R"({"version":"1.0.74","url":"https://h/x","signature":"s"} trailing)",
       }) {
    EXPECT_FALSE(read_manifest(text)) << text;
  }
}

TEST(Endpoint, PlaceholdersTakeTheRunningValues) {
  UpdaterEnvironment env;
  env.current_version = "1.0.73";
  env.platform = PlatformTarget{"linux", "x86_64", "tar"};
  EXPECT_EQ(expand_endpoint("https://h/updates/latest.json", env), "https://h/updates/latest.json");
  EXPECT_EQ(expand_endpoint("https://h/{{target}}/{{arch}}/{{current_version}}?b={{bundle_type}}", env),
            "https://h/linux/x86_64/1.0.73?b=tar");
  // Braces may arrive percent-encoded, in upper or lower case hex digits, and still form a
  // placeholder. An unknown name and one without its closing braces stay as they were written.
  EXPECT_EQ(expand_endpoint("https://h/%7B%7Btarget%7D%7D-%7b%7barch%7d%7d/{{other}}/{{arch}", env),
            "https://h/linux-x86_64/{{other}}/{{arch}");
}

// The caller gets a fixed member order, and notes is present even when it is null. No offer at all
// is the bare word null, so the two cases stay distinct.
TEST(TrustedUpdateInfo, WritesTheCompactObject) {
  EXPECT_EQ(to_json(TrustedUpdateInfo{"1.0.74", "Fixes \"quoted\""}), R"({"version":"1.0.74","notes":"Fixes \"quoted\""})");
  EXPECT_EQ(to_json(TrustedUpdateInfo{"1.0.74", std::nullopt}), R"({"version":"1.0.74","notes":null})");
  EXPECT_EQ(to_json(std::optional<TrustedUpdateInfo>{}), "null");
}

}  // namespace
}  // namespace velmorant::update
