// Run at configure time for each service key: exit 0 for a strong Ed25519 public key (a
// canonical point of the prime-order subgroup, not of small order), 1 for a weak one.
#include <sodium.h>

#include <cstring>

int main(int argc, char** argv) {
  if (sodium_init() < 0 || argc != 2 || std::strlen(argv[1]) != 64) return 2;
  unsigned char key[32];
  std::size_t len = 0;
  if (sodium_hex2bin(key, sizeof key, argv[1], 64, nullptr, &len, nullptr) != 0 || len != sizeof key) return 2;
  return crypto_core_ed25519_is_valid_point(key) == 1 ? 0 : 1;
}
