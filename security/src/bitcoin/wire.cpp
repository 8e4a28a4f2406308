/*
 * Reads and writes Bitcoin's little-endian wire fields at a cursor. The reads check the remaining
 * length before touching the data, and compact_size and var_bytes are built on the smaller reads.
 * A failed compound read leaves the cursor past what it had already consumed, so a caller should
 * give up after a nullopt. The writers append to the caller's buffer.
 */
#include "bitcoin/wire.hpp"

namespace velmorant::bitcoin::wire {

std::optional<std::uint8_t> Reader::u8() noexcept {
  if (remaining() < 1) return std::nullopt;
  return data_[pos_++];
}

std::optional<std::uint32_t> Reader::u32le() noexcept {
  if (remaining() < 4) return std::nullopt;
  std::uint32_t v = 0;
  // Starts at the highest-address byte because the wire puts the least significant byte first: 01
  // 02 00 00 reads as 0x0201.
  for (int i = 3; i >= 0; --i) v = v << 8 | data_[pos_ + static_cast<std::size_t>(i)];
  pos_ += 4;
  return v;
}

std::optional<std::uint64_t> Reader::u64le() noexcept {
  if (remaining() < 8) return std::nullopt;
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | data_[pos_ + static_cast<std::size_t>(i)];
  pos_ += 8;
  return v;
}

std::optional<std::uint64_t> Reader::compact_size() noexcept {
  const auto first = u8();
  if (!first) return std::nullopt;
  if (*first < 0xfd) return *first;
  std::uint64_t v = 0;
  std::uint64_t minimum = 0;
  std::size_t width = 0;
  switch (*first) {
    case 0xfd: width = 2; minimum = 0xfd; break;
    case 0xfe: width = 4; minimum = 0x10000; break;
    default: width = 8; minimum = 0x100000000ULL; break;
  }
  if (remaining() < width) return std::nullopt;
  for (std::size_t i = width; i-- > 0;) v = v << 8 | data_[pos_ + i];
  pos_ += width;
  // Refuses a value that a shorter form could hold: fd 05 00 gives 5, below the minimum 0xfd for
  // that prefix.
  if (v < minimum) return std::nullopt;
  return v;
}

std::optional<ByteView> Reader::bytes(std::uint64_t n) noexcept {
  // Compared as 64 bits before the narrowing to size_t, so a huge declared length fails here and
  // cannot wrap pos_.
  if (n > remaining()) return std::nullopt;
  ByteView out = data_.subspan(pos_, static_cast<std::size_t>(n));
  pos_ += static_cast<std::size_t>(n);
  return out;
}

std::optional<ByteView> Reader::var_bytes() noexcept {
  const auto n = compact_size();
  if (!n) return std::nullopt;
  return bytes(*n);
}

void put_u8(Bytes& out, std::uint8_t v) { out.push_back(v); }

void put_u32le(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_u64le(Bytes& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The smallest form that fits is chosen, as Reader::compact_size demands: 252 is one byte fc, 253
// is fd fd 00, 65536 is fe 00 00 01 00.
void put_compact_size(Bytes& out, std::uint64_t v) {
  if (v < 0xfd) {
    out.push_back(static_cast<std::uint8_t>(v));
  } else if (v <= 0xffff) {
    out.push_back(0xfd);
    for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  } else if (v <= 0xffffffffULL) {
    out.push_back(0xfe);
    put_u32le(out, static_cast<std::uint32_t>(v));
  } else {
    out.push_back(0xff);
    put_u64le(out, v);
  }
}

void put_bytes(Bytes& out, ByteView bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void put_var_bytes(Bytes& out, ByteView bytes) {
  put_compact_size(out, bytes.size());
  put_bytes(out, bytes);
}

// The thresholds must stay equal to those of put_compact_size, prefix byte included: 1, 1+2, 1+4
// or 1+8.
std::size_t compact_size_length(std::uint64_t v) noexcept {
  if (v < 0xfd) return 1;
  if (v <= 0xffff) return 3;
  if (v <= 0xffffffffULL) return 5;
  return 9;
}

}  // namespace velmorant::bitcoin::wire
