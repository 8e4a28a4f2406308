/*
 * Converts between bytes and Base58 text by treating the input as one large number and changing
 * its base, with leading zeros carried separately as '1' characters. The plain and secret variants
 * share encode_into and decode_into, which work in Secret buffers. The check variants add or
 * verify four checksum bytes around that conversion, and decode_check is a copy-out of
 * decode_check_secret.
 */
#include "bitcoin/base58.hpp"

#include <array>
#include <cstring>

#include "common/hash.hpp"
#include "common/wipe.hpp"

namespace velmorant::bitcoin::base58 {
namespace {

constexpr char kAlphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

constexpr std::array<std::int8_t, 128> make_index() {
  std::array<std::int8_t, 128> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 58; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return t;
}
constexpr auto kIndex = make_index();

// Both directions work in a caller-provided scratch buffer so a secret payload can be
// wiped afterwards. Quadratic, which is fine for the short texts Bitcoin uses.
void encode_into(ByteView bytes, Secret& digits, std::string& out) {
  std::size_t zeros = 0;
  while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;
  // log(256) / log(58) < 1.37
  const std::size_t size = (bytes.size() - zeros) * 138 / 100 + 1;
  digits = Secret(size);
  std::uint8_t* b58 = digits.data();
  std::size_t length = 0;
  for (std::size_t i = zeros; i < bytes.size(); ++i) {
    unsigned carry = bytes[i];
    std::size_t j = 0;
    // Multiplies the number so far by 256 and adds the next byte, from the last digit backwards. j
    // < length keeps going through digits already in use even when the carry is 0. Bytes 01 00
    // give digit 1, then 256 = 4 * 58 + 24, written "5R".
    for (std::size_t k = size; (carry != 0 || j < length) && k-- > 0; ++j) {
      carry += 256u * b58[k];
      b58[k] = static_cast<std::uint8_t>(carry % 58);
      carry /= 58;
    }
    length = j;
  }
  std::size_t it = size - length;
  while (it < size && b58[it] == 0) ++it;
  out.reserve(zeros + (size - it));
  // Leading zero bytes do not change the number's value, so each is written as one '1' to survive
  // the round trip.
  out.assign(zeros, '1');
  for (; it < size; ++it) out.push_back(kAlphabet[b58[it]]);
}

bool decode_into(std::string_view text, Secret& out) {
  std::size_t zeros = 0;
  while (zeros < text.size() && text[zeros] == '1') ++zeros;
  // log(58) / log(256) < 0.733
  const std::size_t size = (text.size() - zeros) * 733 / 1000 + 1;
  Secret b256(size);
  std::uint8_t* b = b256.data();
  std::size_t length = 0;
  for (std::size_t i = zeros; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The range test must come first, since kIndex has only 128 entries.
    if (c >= 128 || kIndex[c] < 0) return false;
    unsigned carry = static_cast<unsigned>(kIndex[c]);
    std::size_t j = 0;
    // The reverse step, times 58 plus the digit: "5R" gives 4, then 4 * 58 + 24 = 256, bytes 01
    // 00.
    for (std::size_t k = size; (carry != 0 || j < length) && k-- > 0; ++j) {
      carry += 58u * b[k];
      b[k] = static_cast<std::uint8_t>(carry % 256);
      carry /= 256;
    }
    length = j;
  }
  std::size_t it = size - length;
  while (it < size && b[it] == 0) ++it;
  out = Secret(zeros + (size - it));
  // For a text of only '1' characters there is nothing to copy after the zeros.
  if (size > it) std::memcpy(out.data() + zeros, b + it, size - it);
  return true;
}

std::array<std::uint8_t, 4> checksum(ByteView payload) {
  const auto d = hash::sha256d(payload);
  return {d[0], d[1], d[2], d[3]};
}

}  // namespace

std::string encode(ByteView bytes) {
  Secret scratch;
  std::string out;
  encode_into(bytes, scratch, out);
  return out;
}

std::optional<Bytes> decode(std::string_view text) {
  Secret out;
  if (!decode_into(text, out)) return std::nullopt;
  return Bytes(out.data(), out.data() + out.size());
}

std::string encode_check(ByteView payload) {
  Bytes full(payload.begin(), payload.end());
  const auto sum = checksum(payload);
  full.insert(full.end(), sum.begin(), sum.end());
  return encode(full);
}

std::optional<Bytes> decode_check(std::string_view text) {
  auto payload = decode_check_secret(text);
  if (!payload) return std::nullopt;
  // The result is an ordinary buffer, so private payloads belong in decode_check_secret.
  return Bytes(payload->data(), payload->data() + payload->size());
}

Secret encode_check_secret(ByteView payload) {
  Secret full = Secret::copy_of(payload);
  const auto sum = checksum(payload);
  full.append(sum);
  Secret scratch;
  std::string text;
  encode_into(full.bytes(), scratch, text);
  return Secret::take(text);
}

std::optional<Secret> decode_check_secret(std::string_view text) {
  Secret full;
  // The size test also keeps size() - 4 from wrapping; exactly four bytes means an empty payload.
  if (!decode_into(text, full) || full.size() < 4) return std::nullopt;
  const ByteView payload(full.data(), full.size() - 4);
  const auto sum = checksum(payload);
  if (!constant_time_equal(sum, ByteView(full.data() + payload.size(), 4))) return std::nullopt;
  return Secret::copy_of(payload);
}

}  // namespace velmorant::bitcoin::base58
