/*
 * Checks asset lookup, unpacking and content types. The lookup and unpacking tests share one small
 * table built once by assets(), the case without an index builds its own, and the last test walks
 * the table embedded in the program. resolve_asset applies the fallbacks, find_asset takes only an
 * exact path, and decompress_asset turns an entry into its text or an error.
 */
#include <gtest/gtest.h>

#include <set>

#include "host/core/asset_table.hpp"
#include "support/test_assets.hpp"

namespace velmorant::host {
namespace {

const test::TestAssets& assets() {
  static const test::TestAssets a(test::TestAssets::Files{
      {"/index.html", "<!doctype html><p>root</p>"},
      {"/docs/index.html", "<p>docs</p>"},
      {"/assets/app-12345678.js", "console.log(1)"},
      {"/favicon.svg", "<svg/>"},
  });
  return a;
}

TEST(AssetTable, ResolvesExactThenNestedIndexThenRootIndex) {
  struct Case {
    const char* request;
    const char* served;
  } cases[] = {
      {"/index.html", "/index.html"},
      {"/assets/app-12345678.js", "/assets/app-12345678.js"},
      {"/favicon.svg", "/favicon.svg"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/settings", "/index.html"},
      {"/settings/security", "/index.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/docs/missing", "/index.html"},
      {"/Index.html", "/index.html"},  // case-sensitive: not found, falls back to the index
      {"/assets/", "/index.html"},
  };
  for (const Case& c : cases) {
    const AssetEntry* e = resolve_asset(assets().table(), c.request);
    ASSERT_NE(e, nullptr) << c.request;
    EXPECT_EQ(e->path, c.served) << c.request;
  }
  // The same path resolves to the root page above, so the fallback belongs to resolve_asset alone.
  EXPECT_EQ(find_asset(assets().table(), "/settings"), nullptr);
}

TEST(AssetTable, NoIndexMeansNothingToServe) {
  test::TestAssets bare(test::TestAssets::Files{{"/a.js", "x"}});
  // With no root index the last fallback has no entry to give, and the result is null.
  EXPECT_EQ(resolve_asset(bare.table(), "/b"), nullptr);
  EXPECT_EQ(resolve_asset(bare.table(), "/a.js")->path, "/a.js");
}

TEST(AssetTable, DecompressesToTheRecordedBytes) {
  const AssetEntry* e = find_asset(assets().table(), "/docs/index.html");
  ASSERT_NE(e, nullptr);
  auto body = decompress_asset(*e);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(*body, "<p>docs</p>");
}

TEST(AssetTable, DamagedOrMisrecordedEntriesFail) {
  const AssetEntry* e = find_asset(assets().table(), "/index.html");
  AssetEntry wrong_size = *e;
  wrong_size.served_size += 1;
  EXPECT_FALSE(decompress_asset(wrong_size).has_value());
  // The page is 26 bytes long: the first try recorded 27, this one records 25, so a mismatch in
  // either direction is an error and not a cut or padded body.
  wrong_size.served_size -= 2;
  EXPECT_FALSE(decompress_asset(wrong_size).has_value());
  std::string garbage = "not a brotli stream at all";
  AssetEntry damaged{"/x", reinterpret_cast<const std::uint8_t*>(garbage.data()), garbage.size(), 10};
  auto result = decompress_asset(damaged);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "embedded asset /x is damaged");
}

// The ending counts regardless of capitals, as .PNG shows, and only within the last path segment:
// the dot in /dir.js/file belongs to a folder. An ending that is unknown or absent gets
// application/octet-stream.
TEST(AssetTable, ContentTypesFollowTheExtension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-DO9lv-we.js", "text/javascript; charset=utf-8"},
      {"/assets/style-E1PVql9P.css", "text/css; charset=utf-8"},
      {"/favicon.svg", "image/svg+xml"},
      {"/assets/logo.PNG", "image/png"},
      {"/robots.txt", "text/plain; charset=utf-8"},
      {"/font.woff2", "font/woff2"},
      {"/data.json", "application/json"},
      {"/noextension", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
      {"/archive.tar.gz", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

TEST(EmbeddedAssets, TableIsSortedCompleteAndIntact) {
  const AssetTable& table = embedded_assets();
  ASSERT_FALSE(table.entries.empty());
  EXPECT_NE(find_asset(table, "/index.html"), nullptr);
  std::size_t scripts = 0;
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    const AssetEntry& e = table.entries[i];
    if (i > 0) {
      // Strictly less, so a path listed twice fails as well as one out of order.
      EXPECT_LT(table.entries[i - 1].path, e.path);
    }
    EXPECT_TRUE(e.path.starts_with("/")) << e.path;
    auto body = decompress_asset(e);
    ASSERT_TRUE(body.has_value()) << e.path;
    EXPECT_EQ(body->size(), e.served_size);
    if (e.path.ends_with(".js")) ++scripts;
  }
  EXPECT_EQ(table.script_hashes.size(), scripts);
  for (std::string_view h : table.script_hashes) {
    // Eight characters for 'sha256- with its opening quote, 44 of Base64 for a 32-byte digest and
    // the closing quote make 53.
    EXPECT_EQ(h.size(), 53u) << h;
    EXPECT_TRUE(h.starts_with("'sha256-") && h.ends_with("'")) << h;
  }
}

}  // namespace
}  // namespace velmorant::host
