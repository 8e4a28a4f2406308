#pragma once
// Bitcoin's wire encoding: little-endian integers and compact sizes. The reader accepts only
// the minimal compact-size form, so what it reads writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/bytes.hpp"

namespace velmorant::bitcoin::wire {

class Reader {
 public:
  explicit Reader(ByteView data) noexcept : data_(data) {}

  std::size_t remaining() const noexcept { return data_.size() - pos_; }
  bool at_end() const noexcept { return pos_ == data_.size(); }
  std::size_t position() const noexcept { return pos_; }

  std::optional<std::uint8_t> u8() noexcept;
  std::optional<std::uint32_t> u32le() noexcept;
  std::optional<std::uint64_t> u64le() noexcept;
  // A compact size in its minimal encoding; a longer encoding of a small value fails.
  std::optional<std::uint64_t> compact_size() noexcept;
  // The next n bytes (a view into the input).
  std::optional<ByteView> bytes(std::uint64_t n) noexcept;
  // A compact-size length followed by that many bytes.
  std::optional<ByteView> var_bytes() noexcept;

 private:
  ByteView data_;
  std::size_t pos_ = 0;
};

void put_u8(Bytes& out, std::uint8_t v);
void put_u32le(Bytes& out, std::uint32_t v);
void put_u64le(Bytes& out, std::uint64_t v);
void put_compact_size(Bytes& out, std::uint64_t v);
void put_bytes(Bytes& out, ByteView bytes);
void put_var_bytes(Bytes& out, ByteView bytes);  // length, then the bytes

std::size_t compact_size_length(std::uint64_t v) noexcept;

}  // namespace velmorant::bitcoin::wire
