#pragma once
// ECDSA signatures over secp256k1 as Bitcoin writes them: RFC 6979 deterministic nonces
// without extra entropy, low-S, DER encoding.
#include <secp256k1.h>

#include "common/bytes.hpp"
#include "common/hash.hpp"

namespace velmorant::bitcoin {

// Signs a 32-byte digest with a 32-byte secret key. A key libsecp256k1 refuses is a broken
// invariant (callers pass only keys that derivation produced).
Bytes ecdsa_sign_der(const secp256k1_context* ctx, ByteView secret_key32,
                     const hash::Digest32& digest);

// Verifies a DER signature (tests and checks of our own output).
bool ecdsa_verify_der(const secp256k1_context* ctx, ByteView public_key, ByteView der,
                      const hash::Digest32& digest);

}  // namespace velmorant::bitcoin
