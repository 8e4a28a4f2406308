#pragma once
// Base58 and Base58Check (the Bitcoin alphabet). Decoders are strict: only alphabet
// characters, no white space, and Base58Check needs its 4-byte double-SHA-256 checksum.
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.hpp"
#include "common/secret.hpp"

namespace velmorant::bitcoin::base58 {

std::string encode(ByteView bytes);
std::optional<Bytes> decode(std::string_view text);

// payload || first 4 bytes of SHA-256d(payload), Base58-encoded.
std::string encode_check(ByteView payload);
// The payload without its checksum; nullopt on any character outside the alphabet,
// a text shorter than the checksum or a wrong checksum.
std::optional<Bytes> decode_check(std::string_view text);

// The same for payloads that hold a secret (extended private keys): every intermediate
// buffer is wiped, and the result lives in a wiping container.
Secret encode_check_secret(ByteView payload);
std::optional<Secret> decode_check_secret(std::string_view text);

}  // namespace velmorant::bitcoin::base58
