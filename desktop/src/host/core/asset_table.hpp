#pragma once
// The front end compiled into the program: each file stored as a Brotli stream, looked up by
// its path on the app origin and decompressed when it is requested.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace velmorant::host {

struct AssetEntry {
  std::string_view path;  // "/index.html", "/assets/app-1a2b3c4d.js", ...
  const std::uint8_t* data;
  std::size_t stored_size;  // bytes of the Brotli stream
  std::size_t served_size;  // bytes once decompressed
};

struct AssetTable {
  std::span<const AssetEntry> entries;  // sorted by path, no repeats
  // "'sha256-<base64>'" of every script asset, for a policy that lists script hashes.
  std::span<const std::string_view> script_hashes;
};

// The table the build generated from the front end (defined in the generated source).
const AssetTable& embedded_assets();

// Exact lookup of a path in the table.
const AssetEntry* find_asset(const AssetTable& table, std::string_view path);

// What a request for `path` is answered with: the exact path, else the path with
// "/index.html" appended, else "/index.html" itself (null only when the table has no index).
const AssetEntry* resolve_asset(const AssetTable& table, std::string_view path);

// The decompressed bytes of one entry; fails when the stream is damaged or its length is not
// the recorded one.
std::expected<std::string, std::string> decompress_asset(const AssetEntry& entry);

// The Content-Type header value for a path, from its extension.
std::string_view content_type_for(std::string_view path);

}  // namespace velmorant::host
