/*
 * Computes the eight-character checksum of an output descriptor by feeding symbol values into a
 * 40-bit polynomial remainder and reading it out five bits at a time.
 */
#include "bitcoin/descriptor_checksum.hpp"

#include <cstdint>

namespace velmorant::bitcoin {
namespace {

// Order matters: the position within a row of 32 and the row number are hashed separately.
constexpr std::string_view kInputCharset =
    "0123456789()[],'/*abcdefgh@:$%{}"
    "IJKLMNOPQRSTUVWXYZ&+-.;<=>?!^_|~"
    "ijklmnopqrstuvwxyzABCDEFGH`#\"\\ ";
constexpr std::string_view kChecksumCharset = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";

std::uint64_t poly_mod(std::uint64_t c, int val) {
  const std::uint8_t c0 = static_cast<std::uint8_t>(c >> 35);
  c = ((c & 0x7ffffffffULL) << 5) ^ static_cast<std::uint64_t>(val);
  if (c0 & 1) c ^= 0xf5dee51989ULL;
  if (c0 & 2) c ^= 0xa9fdca3312ULL;
  if (c0 & 4) c ^= 0x1bab10e32dULL;
  if (c0 & 8) c ^= 0x3706b1677aULL;
  if (c0 & 16) c ^= 0x644d626ffdULL;
  return c;
}

}  // namespace

std::optional<std::string> descriptor_checksum(std::string_view descriptor) {
  std::uint64_t c = 1;
  int cls = 0;
  int clscount = 0;
  for (char ch : descriptor) {
    const auto pos = kInputCharset.find(ch);
    if (pos == std::string_view::npos) return std::nullopt;
    c = poly_mod(c, static_cast<int>(pos & 31));
    // Three row numbers pack into one base-3 symbol: rows 0, 2, 1 give 0*9 + 2*3 + 1 = 7.
    cls = cls * 3 + static_cast<int>(pos >> 5);
    if (++clscount == 3) {
      c = poly_mod(c, cls);
      cls = 0;
      clscount = 0;
    }
  }
  // One or two leftover row numbers still count.
  if (clscount > 0) c = poly_mod(c, cls);
  for (int j = 0; j < 8; ++j) c = poly_mod(c, 0);
  c ^= 1;
  std::string out(8, ' ');
  for (int j = 0; j < 8; ++j) out[static_cast<std::size_t>(j)] = kChecksumCharset[(c >> (5 * (7 - j))) & 31];
  return out;
}

}  // namespace velmorant::bitcoin
