/*
 * Compares byte strings through OpenSSL's CRYPTO_memcmp, whose running time does not depend on the
 * contents.
 */
#include "common/bytes.hpp"

#include <openssl/crypto.h>

namespace velmorant {

bool constant_time_equal(ByteView a, ByteView b) noexcept {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace velmorant
