/*
 * Packs each path and text pair with Brotli at construction and exposes the result as a
 * host::AssetTable, which stays valid only as long as the TestAssets object that owns the bytes.
 */
#pragma once
// Builds an asset table in memory, compressed as the build does, for tests.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "host/core/asset_table.hpp"

namespace velmorant::test {

class TestAssets {
 public:
  using Files = std::vector<std::pair<std::string, std::string>>;
  explicit TestAssets(Files files) {
    std::sort(files.begin(), files.end());
    for (auto& [path, plain] : files) {
      paths_.push_back(path);
      std::string packed(BrotliEncoderMaxCompressedSize(plain.size()) + 64, '\0');
      // size goes in as the buffer's capacity and comes back as the packed length, by which the
      // resize below drops the unused tail.
      std::size_t size = packed.size();
      BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, plain.size(),
                            reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                            reinterpret_cast<std::uint8_t*>(packed.data()));
      packed.resize(size);
      blobs_.push_back(std::move(packed));
      entries_.push_back(host::AssetEntry{paths_.back(), reinterpret_cast<const std::uint8_t*>(blobs_.back().data()),
                                          blobs_.back().size(), plain.size()});
    }
    table_.entries = entries_;
  }
  TestAssets(const TestAssets&) = delete;
  TestAssets& operator=(const TestAssets&) = delete;
  const host::AssetTable& table() const { return table_; }

 private:
  // Deques, because the entries point into these strings: push_back leaves deque elements in
  // place, while a growing vector would move short strings and the bytes they hold inline.
  std::deque<std::string> paths_;
  std::deque<std::string> blobs_;
  std::vector<host::AssetEntry> entries_;
  host::AssetTable table_;
};

}  // namespace velmorant::test
