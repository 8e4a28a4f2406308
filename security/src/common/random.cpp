/*
 * Draws bytes from getentropy into a caller's buffer or a freshly sized one, and hands back the
 * system error code in place of the buffer when a draw fails.
 */
#include "common/random.hpp"

#include <unistd.h>

#include <cerrno>

namespace velmorant::os_random {

std::expected<void, std::error_code> fill(std::span<std::uint8_t> out) noexcept {
  std::size_t done = 0;
  while (done < out.size()) {
    // getentropy refuses more than 256 bytes per call, so 600 bytes are drawn as 256, 256 and 88.
    const std::size_t n = std::min<std::size_t>(256, out.size() - done);
    if (::getentropy(out.data() + done, n) != 0)
      return std::unexpected(std::error_code(errno, std::system_category()));
    done += n;
  }
  return {};
}

std::expected<Bytes, std::error_code> bytes(std::size_t n) {
  Bytes out(n);
  if (auto r = fill(out); !r) return std::unexpected(r.error());
  return out;
}

std::expected<Secret, std::error_code> secret(std::size_t n) {
  Secret out(n);
  if (auto r = fill(out.bytes()); !r) return std::unexpected(r.error());
  return out;
}

}  // namespace velmorant::os_random
