/*
 * Encrypts and decrypts with AES-256-GCM through OpenSSL's EVP interface. Both directions get a
 * context from start(), which has already taken the key, nonce and associated data, then run the
 * body and handle the tag. Failures come back as nullopt. A nonce must not be used twice with one
 * key, and choosing it is left to the caller.
 */
#include "common/aead.hpp"

#include <openssl/evp.h>

#include <limits>
#include <memory>

namespace velmorant::aead {
namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Returns a null context on any failure. Lengths passed to EVP are int, hence the bound on aad.
CipherCtx start(bool encrypt, ByteView key, ByteView nonce, ByteView aad) {
  CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!ctx || key.size() != kKeySize || nonce.size() != kNonceSize ||
      aad.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return CipherCtx(nullptr, EVP_CIPHER_CTX_free);
  int len = 0;
  // The order matters: the cipher is chosen first, then the nonce length, and the key and nonce
  // are loaded once that length is set. Associated data goes in before any body bytes, with a null
  // output because it is authenticated but not encrypted.
  const bool ok =
      EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
      EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data(), encrypt ? 1 : 0) == 1 &&
      (aad.empty() ||
       EVP_CipherUpdate(ctx.get(), nullptr, &len, aad.data(), static_cast<int>(aad.size())) == 1);
  if (!ok) return CipherCtx(nullptr, EVP_CIPHER_CTX_free);
  return ctx;
}

}  // namespace

std::optional<Bytes> seal(ByteView key, ByteView nonce, ByteView aad, ByteView plaintext) {
  // Leaves room for the tag, so the sealed size still fits in an int and open() accepts it.
  if (plaintext.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) - kTagSize)
    return std::nullopt;
  CipherCtx ctx = start(true, key, nonce, aad);
  if (!ctx) return std::nullopt;
  Bytes out(plaintext.size() + kTagSize);
  int len = 0;
  int total = 0;
  if (!plaintext.empty()) {
    if (EVP_EncryptUpdate(ctx.get(), out.data(), &len, plaintext.data(),
                          static_cast<int>(plaintext.size())) != 1)
      return std::nullopt;
    total = len;
  }
  if (EVP_EncryptFinal_ex(ctx.get(), out.data() + total, &len) != 1) return std::nullopt;
  total += len;
  if (static_cast<std::size_t>(total) != plaintext.size()) return std::nullopt;
  // The tag exists once the final step has run; it goes directly behind the ciphertext.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                          out.data() + total) != 1)
    return std::nullopt;
  return out;
}

std::optional<Secret> open(ByteView key, ByteView nonce, ByteView aad, ByteView sealed) {
  if (sealed.size() < kTagSize ||
      sealed.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return std::nullopt;
  CipherCtx ctx = start(false, key, nonce, aad);
  if (!ctx) return std::nullopt;
  const std::size_t body = sealed.size() - kTagSize;
  // Holds unverified plaintext until the final step succeeds, so no path may return it earlier.
  Secret out(body);
  int len = 0;
  if (body != 0 &&
      EVP_DecryptUpdate(ctx.get(), out.data(), &len, sealed.data(), static_cast<int>(body)) != 1)
    return std::nullopt;
  std::array<std::uint8_t, kTagSize> tag{};
  std::copy(sealed.begin() + static_cast<std::ptrdiff_t>(body), sealed.end(), tag.begin());
  // The expected tag must be set before EVP_DecryptFinal_ex, which does the comparison and fails
  // on a mismatch.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) != 1)
    return std::nullopt;
  // GCM has no trailing block to emit; the scratch buffer gives the final call a valid place to
  // write.
  std::uint8_t final_block[16];
  int final_len = 0;
  if (EVP_DecryptFinal_ex(ctx.get(), final_block, &final_len) != 1) return std::nullopt;
  return out;
}

}  // namespace velmorant::aead
