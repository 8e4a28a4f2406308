#pragma once
// Randomness from the operating system (getentropy). A failure is reported, never ignored.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <system_error>

#include "common/bytes.hpp"
#include "common/secret.hpp"

namespace velmorant::os_random {

// Fills out with OS entropy; any length (drawn in 256-byte pieces).
std::expected<void, std::error_code> fill(std::span<std::uint8_t> out) noexcept;
std::expected<Bytes, std::error_code> bytes(std::size_t n);
std::expected<Secret, std::error_code> secret(std::size_t n);

template <std::size_t N>
std::expected<std::array<std::uint8_t, N>, std::error_code> array() {
  std::array<std::uint8_t, N> out{};
  if (auto r = fill(out); !r) return std::unexpected(r.error());
  return out;
}

}  // namespace velmorant::os_random
