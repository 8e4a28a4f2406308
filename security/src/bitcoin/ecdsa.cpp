/*
 * Signs digests and verifies DER signatures through the caller's libsecp256k1 context. Signing
 * treats a refusal as a broken invariant, whereas verification answers false for unparsable input
 * just as for a wrong signature.
 */
#include "bitcoin/ecdsa.hpp"

#include "error/broken_invariant.hpp"

namespace velmorant::bitcoin {

Bytes ecdsa_sign_der(const secp256k1_context* ctx, ByteView secret_key32,
                     const hash::Digest32& digest) {
  if (secret_key32.size() != 32) broken_invariant("signing key must be 32 bytes");
  secp256k1_ecdsa_signature sig;
  // A null nonce function is libsecp256k1's RFC 6979 default; no extra entropy.
  if (!secp256k1_ecdsa_sign(ctx, &sig, digest.data(), secret_key32.data(), nullptr, nullptr))
    broken_invariant("ECDSA signing refused a derived key");
  // Room for the longest DER form, 6 framing bytes and two 33-byte integers; len enters as the
  // capacity and returns as the length actually used.
  Bytes der(72);
  std::size_t len = der.size();
  if (!secp256k1_ecdsa_signature_serialize_der(ctx, der.data(), &len, &sig))
    broken_invariant("DER encoding of a signature failed");
  der.resize(len);
  return der;
}

bool ecdsa_verify_der(const secp256k1_context* ctx, ByteView public_key, ByteView der,
                      const hash::Digest32& digest) {
  secp256k1_pubkey pk;
  secp256k1_ecdsa_signature sig;
  if (!secp256k1_ec_pubkey_parse(ctx, &pk, public_key.data(), public_key.size())) return false;
  if (!secp256k1_ecdsa_signature_parse_der(ctx, &sig, der.data(), der.size())) return false;
  return secp256k1_ecdsa_verify(ctx, &sig, digest.data(), &pk) == 1;
}

}  // namespace velmorant::bitcoin
