/*
 * Makes Ed25519 keys from seeds, signs with them, and verifies signatures by a strict rule through
 * libsodium or a standard one through OpenSSL. Misuse or failure while making a key or signing
 * goes to broken_invariant, whereas the verifiers return false for a wrong length, a library
 * failure or a bad signature alike. verify_standard relies on is_curve_point to decode the key
 * first. Neither verifier calls is_strong_public_key, so that test has to be asked for separately.
 */
#include "signing/ed25519.hpp"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <cstring>
#include <memory>

#include "common/sodium_ready.hpp"
#include "error/broken_invariant.hpp"

namespace velmorant::ed25519 {

SigningKey SigningKey::from_seed(ByteView seed32) {
  if (seed32.size() != 32) broken_invariant("ed25519 seed must be 32 bytes");
  if (!sodium_ready()) broken_invariant("libsodium failed to initialise");
  SigningKey key;
  // The buffer needs its full size before the next call, which writes 64 bytes into it: the seed,
  // then the public key. seed() relies on that layout when it returns the first 32 bytes.
  key.secret_ = Secret(crypto_sign_SECRETKEYBYTES);
  if (crypto_sign_seed_keypair(key.public_.data(), key.secret_.data(), seed32.data()) != 0)
    broken_invariant("ed25519 key generation failed");
  return key;
}

SigningKey::SigningKey(SigningKey&&) noexcept = default;
SigningKey& SigningKey::operator=(SigningKey&&) noexcept = default;
SigningKey::~SigningKey() = default;

Signature SigningKey::sign(ByteView message) const {
  // libsodium reads 64 secret bytes whatever the buffer holds, so a key whose secret no longer has
  // that size must be stopped here.
  if (secret_.size() != crypto_sign_SECRETKEYBYTES) broken_invariant("ed25519 key was moved from");
  Signature sig{};
  if (crypto_sign_detached(sig.data(), nullptr, message.data(), message.size(), secret_.data()) != 0)
    broken_invariant("ed25519 signing failed");
  return sig;
}

bool verify_strict(ByteView public_key, ByteView message, ByteView signature) noexcept {
  if (public_key.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES)
    return false;
  if (!sodium_ready()) return false;
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                     public_key.data()) == 0;
}

namespace {

// p = 2^255 - 19 and d = -121665/121666 mod p.
struct Field {
  BIGNUM* p;
  BIGNUM* d;
  BN_CTX* ctx;
  Field() : p(BN_new()), d(BN_new()), ctx(BN_CTX_new()) {
    BN_hex2bn(&p, "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed");
    BN_hex2bn(&d, "52036cee2b6ffe738cc740797779e89800700a4d4141d8ab75eb4dca135978a3");
  }
  ~Field() {
    BN_free(p);
    BN_free(d);
    BN_CTX_free(ctx);
  }
};

}  // namespace

bool is_curve_point(ByteView key) noexcept {
  // RFC 8032 5.1.3: y < p, then x^2 = (y^2 - 1) / (d y^2 + 1) must have a root, and
  // x = 0 with the sign bit set is refused.
  if (key.size() != 32) return false;
  std::uint8_t le[32];
  std::memcpy(le, key.data(), 32);
  // The encoding is little-endian, so byte 31 is the highest. Its top bit is the sign of x and not
  // part of y, so it is saved and then cleared before y is read.
  const bool sign = (le[31] & 0x80) != 0;
  le[31] &= 0x7f;
  Field f;
  BIGNUM* y = BN_lebin2bn(le, 32, nullptr);
  BIGNUM* y2 = BN_new();
  BIGNUM* u = BN_new();
  BIGNUM* v = BN_new();
  BIGNUM* x2 = BN_new();
  BIGNUM* e = BN_new();
  BIGNUM* one = BN_new();
  bool ok = false;
  // The chain stops at the first failed call or broken rule and leaves ok false. y = p is already
  // refused, since only reduced values count. u is y^2 - 1; v is d y^2 + 1 and is then replaced by
  // its inverse, so x2 becomes their quotient.
  if (y && y2 && u && v && x2 && e && one && BN_one(one) && BN_cmp(y, f.p) < 0 &&
      BN_mod_sqr(y2, y, f.p, f.ctx) && BN_mod_sub(u, y2, one, f.p, f.ctx) &&
      BN_mod_mul(v, f.d, y2, f.p, f.ctx) && BN_mod_add(v, v, one, f.p, f.ctx) &&
      BN_mod_inverse(v, v, f.p, f.ctx) && BN_mod_mul(x2, u, v, f.p, f.ctx)) {
    // This happens for y = 1 and y = p - 1. Zero is its own negative, so there is no second root
    // for a set sign bit to select.
    if (BN_is_zero(x2)) {
      ok = !sign;
    } else {
      // Euler's criterion: x2^((p-1)/2) == 1.
      BN_copy(e, f.p);
      // p is odd, so p - 1 is even and the shift halves it exactly. Only the existence of a root
      // matters here; x itself is never computed.
      BN_sub_word(e, 1);
      BN_rshift1(e, e);
      BIGNUM* r = BN_new();
      ok = r && BN_mod_exp(r, x2, e, f.p, f.ctx) && BN_is_one(r);
      BN_free(r);
    }
  }
  BN_free(y);
  BN_free(y2);
  BN_free(u);
  BN_free(v);
  BN_free(x2);
  BN_free(e);
  BN_free(one);
  return ok;
}

bool is_strong_public_key(ByteView public_key) noexcept {
  if (public_key.size() != 32 || !sodium_ready()) return false;
  return crypto_core_ed25519_is_valid_point(public_key.data()) == 1;
}

bool verify_standard(ByteView public_key, ByteView message, ByteView signature) noexcept {
  if (public_key.size() != 32 || signature.size() != 64) return false;
  // Small-order points pass this test, so a key that verify_strict refuses can still be accepted
  // here.
  if (!is_curve_point(public_key)) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), 32), EVP_PKEY_free);
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  // An empty view may carry a null pointer, so the address of a real byte is passed with length 0
  // instead.
  static const std::uint8_t kEmpty = 0;
  return EVP_DigestVerify(ctx.get(), signature.data(), 64, message.empty() ? &kEmpty : message.data(),
                          message.size()) == 1;
}

}  // namespace velmorant::ed25519
