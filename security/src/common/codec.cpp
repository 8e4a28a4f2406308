/*
 * Converts bytes to and from base64 and hex. Both base64 alphabets share encode() and decode(),
 * selected by a libsodium variant, and a decoded text is encoded again and compared with the
 * input, so one byte string has one accepted text. Hex shares one decoder whose flag admits
 * uppercase digits.
 */
#include "common/codec.hpp"

#include <sodium.h>

#include "common/wipe.hpp"

namespace velmorant::codec {
namespace {

std::string encode(ByteView bytes, int variant) {
  // The length from libsodium includes the terminating NUL, so it is at least 1 even for empty
  // input and the later len - 1 cannot underflow.
  const std::size_t len = sodium_base64_encoded_len(bytes.size(), variant);
  std::string out(len, '\0');
  sodium_bin2base64(out.data(), len, bytes.data(), bytes.size(), variant);
  out.resize(len - 1);  // drop the terminating NUL
  return out;
}

// Decodes into out (sized by the caller); returns the decoded length or nullopt.
// The text must be consumed whole, and must be the canonical encoding of what it decodes to.
std::optional<std::size_t> decode_into(std::string_view text, int variant, std::uint8_t* out,
                                       std::size_t cap) {
  std::size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out, cap, text.data(), text.size(), nullptr, &len, &end, variant) != 0)
    return std::nullopt;
  // With an end pointer given, libsodium can stop at a foreign character and still report success;
  // this check turns such a partial read into a failure.
  if (end != text.data() + text.size()) return std::nullopt;
  // The re-encoding may hold secret material: wipe it before it is freed.
  std::string again = encode(ByteView(out, len), variant);
  const bool canonical = again == text;
  wipe_string(again);
  if (!canonical) return std::nullopt;
  return len;
}

template <class Out>
std::optional<Out> decode(std::string_view text, int variant) {
  // An upper bound for padded and unpadded text: 4 characters give room for 6 bytes where 3 are
  // needed, and 3 characters give room for 3 where 2 are needed.
  Out out(text.size() / 4 * 3 + 3);
  auto len = decode_into(text, variant, out.data(), out.size());
  if (!len) return std::nullopt;
  // The Secret buffer is larger than the result, so the decoded bytes are copied into a second
  // Secret of the exact length.
  if constexpr (std::is_same_v<Out, Secret>) {
    Secret exact = Secret::copy_of(ByteView(out.data(), *len));
    return exact;
  } else {
    out.resize(*len);
    return out;
  }
}

// Returns -1 for a character that is not an accepted digit, which the caller tests before
// combining the halves.
int hex_value(char c, bool allow_upper) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (allow_upper && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Bytes> hex_decode_impl(std::string_view text, bool allow_upper) {
  if (text.size() % 2 != 0) return std::nullopt;
  Bytes out(text.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = hex_value(text[2 * i], allow_upper);
    const int lo = hex_value(text[2 * i + 1], allow_upper);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The first digit is the high half: "a7" gives 10 << 4 | 7, which is 0xa7.
    out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return out;
}

}  // namespace

std::string base64_encode(ByteView bytes) { return encode(bytes, sodium_base64_VARIANT_ORIGINAL); }

std::optional<Bytes> base64_decode(std::string_view text) {
  return decode<Bytes>(text, sodium_base64_VARIANT_ORIGINAL);
}

std::optional<Secret> base64_decode_secret(std::string_view text) {
  return decode<Secret>(text, sodium_base64_VARIANT_ORIGINAL);
}

std::string base64url_encode(ByteView bytes) {
  return encode(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::optional<Bytes> base64url_decode(std::string_view text) {
  return decode<Bytes>(text, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::string hex_encode(ByteView bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0f]);
  }
  return out;
}

std::optional<Bytes> hex_decode(std::string_view text) { return hex_decode_impl(text, false); }

std::optional<Bytes> hex_decode_any_case(std::string_view text) {
  return hex_decode_impl(text, true);
}

}  // namespace velmorant::codec
