/*
 * Wraps OpenSSL's digests, HMAC and PBKDF2. The one-shot functions go through shared helpers that
 * check the output length, while Sha256 keeps a digest context between calls. A library failure
 * does not reach the caller as a result: it ends in crypto_abort, which does not return.
 */
#include "common/hash.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "error/broken_invariant.hpp"

namespace velmorant::hash {
namespace {

[[noreturn]] void crypto_abort(const char* what) {
  // The digest primitives cannot fail on valid input; a failure is a broken invariant.
  broken_invariant(what);
}

template <std::size_t N>
std::array<std::uint8_t, N> digest(const EVP_MD* md, ByteView data) {
  std::array<std::uint8_t, N> out{};
  unsigned int len = 0;
  // N must be the digest size of md, since OpenSSL writes that many bytes into out; the length
  // check confirms the pairing.
  if (EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr) != 1 || len != N)
    crypto_abort("digest failed");
  return out;
}

Secret hmac(const EVP_MD* md, std::size_t n, ByteView key, ByteView data) {
  Secret out(n);
  unsigned int len = 0;
  // An empty view may carry a null pointer. This byte gives HMAC a valid address to go with the
  // zero length.
  static const std::uint8_t kEmpty = 0;
  if (HMAC(md, key.empty() ? &kEmpty : key.data(), static_cast<int>(key.size()),
           data.empty() ? &kEmpty : data.data(), data.size(), out.data(), &len) == nullptr ||
      len != n)
    crypto_abort("hmac failed");
  return out;
}

}  // namespace

Digest32 sha256(ByteView data) { return digest<32>(EVP_sha256(), data); }
Digest32 sha256d(ByteView data) {
  const Digest32 first = sha256(data);
  return sha256(first);
}
Digest64 sha512(ByteView data) { return digest<64>(EVP_sha512(), data); }
Digest20 ripemd160(ByteView data) { return digest<20>(EVP_ripemd160(), data); }
Digest20 hash160(ByteView data) {
  const Digest32 first = sha256(data);
  return ripemd160(first);
}

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
  if (ctx_ == nullptr || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_sha256(), nullptr) != 1)
    crypto_abort("sha256 init failed");
}
Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }
// Returns the object so that calls can be chained; empty pieces leave the hash unchanged.
Sha256& Sha256::update(ByteView data) {
  if (!data.empty() && EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data.data(), data.size()) != 1)
    crypto_abort("sha256 update failed");
  return *this;
}
// Call this once, as the last step: the final call closes the context, and the class has no way to
// start it again.
Digest32 Sha256::finish() {
  Digest32 out{};
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), out.data(), &len) != 1)
    crypto_abort("sha256 final failed");
  return out;
}

Secret hmac_sha256(ByteView key, ByteView data) { return hmac(EVP_sha256(), 32, key, data); }
Secret hmac_sha512(ByteView key, ByteView data) { return hmac(EVP_sha512(), 64, key, data); }

// Sizes and the iteration count are passed to OpenSSL as int, so each must fit in one.
Secret pbkdf2_sha512(ByteView password, ByteView salt, std::uint32_t iterations,
                     std::size_t out_len) {
  Secret out(out_len);
  if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()),
                        static_cast<int>(password.size()), salt.data(),
                        static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha512(),
                        static_cast<int>(out_len), out.data()) != 1)
    crypto_abort("pbkdf2 failed");
  return out;
}

}  // namespace velmorant::hash
