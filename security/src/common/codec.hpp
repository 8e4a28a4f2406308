#pragma once
// Strict text encodings of byte strings: standard base64 with padding, URL-safe base64
// without padding, and lowercase hex. Decoders accept only the canonical form:
// no white space, exact padding, zero trailing bits.
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.hpp"
#include "common/secret.hpp"

namespace velmorant::codec {

std::string base64_encode(ByteView bytes);
std::optional<Bytes> base64_decode(std::string_view text);
// Decodes straight into a wiping container (for keys and plaintexts).
std::optional<Secret> base64_decode_secret(std::string_view text);

std::string base64url_encode(ByteView bytes);  // no padding
std::optional<Bytes> base64url_decode(std::string_view text);

std::string hex_encode(ByteView bytes);  // lowercase
// Lowercase hex only; an odd length or any other character fails.
std::optional<Bytes> hex_decode(std::string_view text);
// Accepts upper- and lowercase digits.
std::optional<Bytes> hex_decode_any_case(std::string_view text);

}  // namespace velmorant::codec
