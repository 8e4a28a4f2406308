/*
 * Turns a request path into a stored file, its decompressed bytes and a content type. Lookup falls
 * back in steps, each a binary search that relies on the table being sorted by path. Nothing is
 * cached, so each decompress_asset call decodes the stream again. The content type depends on the
 * path text alone: when "/settings" falls back to "/index.html", the two paths give different
 * types.
 */
#include "host/core/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace velmorant::host {

const AssetEntry* find_asset(const AssetTable& table, std::string_view path) {
  auto it = std::lower_bound(table.entries.begin(), table.entries.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  // lower_bound gives the first entry not less than path, which may be another file or the end.
  if (it == table.entries.end() || it->path != path) return nullptr;
  return &*it;
}

const AssetEntry* resolve_asset(const AssetTable& table, std::string_view path) {
  if (const AssetEntry* exact = find_asset(table, path)) return exact;
  std::string nested(path);
  // "/help" and "/help/" both become "/help/index.html"; an empty path becomes "/index.html".
  if (nested.empty() || nested.back() != '/') nested.push_back('/');
  nested += "index.html";
  if (const AssetEntry* index = find_asset(table, nested)) return index;
  return find_asset(table, "/index.html");
}

std::expected<std::string, std::string> decompress_asset(const AssetEntry& entry) {
  std::string out(entry.served_size, '\0');
  // Goes in as the buffer's capacity and comes back as the bytes written, so a stream that is too
  // long fails in the decoder and one that is too short fails the length comparison.
  std::size_t decoded = out.size();
  BrotliDecoderResult result = BrotliDecoderDecompress(
      entry.stored_size, entry.data, &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.served_size) {
    return std::unexpected("embedded asset " + std::string(entry.path) + " is damaged");
  }
  return out;
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> types{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".avif", "image/avif"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
  }};
  std::size_t slash = path.rfind('/');
  // Cutting at the last slash first keeps a dot in a folder name from starting an extension:
  // "/v1.2/readme" gets the default type.
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string ext(name.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    for (const auto& [suffix, type] : types) {
      if (ext == suffix) return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace velmorant::host
