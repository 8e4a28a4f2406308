/*
 * Wraps one shared libsecp256k1 context and the two public key operations built on it. The first
 * call of context() creates and blinds the context, and later calls return the same pointer. Bad
 * key bytes are reported in the return value, while a library failure that valid use should not
 * cause goes to broken_invariant.
 */
#include "bitcoin/secp.hpp"

#include "common/random.hpp"
#include "common/wipe.hpp"
#include "error/broken_invariant.hpp"

namespace velmorant::bitcoin::secp {
namespace {

secp256k1_context* make_context() {
  secp256k1_context* ctx = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
  if (ctx == nullptr) broken_invariant("secp256k1 context creation failed");
  // Blinding is a hardening only: without entropy the context still computes correctly,
  // so a failing entropy source leaves it unblinded rather than stopping the program.
  std::array<std::uint8_t, 32> seed{};
  if (os_random::fill(seed)) {
    if (secp256k1_context_randomize(ctx, seed.data()) != 1)
      broken_invariant("secp256k1 context randomization failed");
  }
  // The seed determines the blinding, so it is cleared from the stack as soon as the context has
  // taken it in.
  secure_wipe(seed.data(), seed.size());
  return ctx;
}

}  // namespace

const secp256k1_context* context() {
  // A function-local static is initialized once even when threads race, so randomization, which
  // writes to the context, is finished before another caller gets the pointer.
  static secp256k1_context* const ctx = make_context();
  return ctx;
}

std::optional<CompressedPublicKey> public_key_of(ByteView secret32) {
  if (secret32.size() != 32) return std::nullopt;
  const secp256k1_context* ctx = context();
  // Verification rejects zero and values not below the group order.
  if (secp256k1_ec_seckey_verify(ctx, secret32.data()) != 1) return std::nullopt;
  secp256k1_pubkey pk;
  if (secp256k1_ec_pubkey_create(ctx, &pk, secret32.data()) != 1) return std::nullopt;
  CompressedPublicKey out{};
  std::size_t len = out.size();
  if (secp256k1_ec_pubkey_serialize(ctx, out.data(), &len, &pk, SECP256K1_EC_COMPRESSED) != 1 ||
      len != out.size())
    broken_invariant("secp256k1 serialization failed");
  return out;
}

bool is_compressed_point(ByteView key) {
  if (key.size() != 33 || (key[0] != 0x02 && key[0] != 0x03)) return false;
  secp256k1_pubkey pk;
  return secp256k1_ec_pubkey_parse(context(), &pk, key.data(), key.size()) == 1;
}

}  // namespace velmorant::bitcoin::secp
