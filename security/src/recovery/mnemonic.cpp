/*
 * Converts between recovery phrases, their entropy and the wallet seed, following BIP-39. Parsing
 * and generation both fill a Mnemonic with two parallel buffers: the words joined by single
 * spaces, and each word's list index as two big-endian bytes. Entropy is rebuilt from the indices,
 * while the seed is derived from the text, so the two buffers must describe the same words in the
 * same order. Key material is kept in Secret buffers, and small leftovers such as digests are
 * wiped by hand.
 */
#include "recovery/mnemonic.hpp"

#include <utf8proc.h>

#include <array>
#include <cstring>

#include "common/hash.hpp"
#include "common/unicode.hpp"
#include "common/wipe.hpp"
#include "error/broken_invariant.hpp"
#include "recovery/wordlist.hpp"

namespace velmorant::recovery {
namespace {

// Both constants are fixed by BIP-39; another value would derive a different seed, and so
// different keys, from the same phrase.
constexpr std::uint32_t kSeedIterations = 2048;
constexpr std::string_view kSaltPrefix = "mnemonic";

// Decodes one UTF-8 scalar value at text[pos]; returns its length, 0 when invalid.
std::size_t next_code_point(std::string_view text, std::size_t pos, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len = 0;
  char32_t min = 0;
  if ((b0 & 0xe0) == 0xc0) {
    len = 2, cp = b0 & 0x1f, min = 0x80;
  } else if ((b0 & 0xf0) == 0xe0) {
    len = 3, cp = b0 & 0x0f, min = 0x800;
  } else if ((b0 & 0xf8) == 0xf0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (pos + len > text.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if ((b & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3f);
  }
  // The minimum refuses overlong forms: the bytes C0 80 decode to 0, below the 0x80 a two-byte
  // form must reach. Surrogates and values above 0x10ffff are refused as well.
  if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return len;
}

// Number of checksum bits for a word count: words * 11 = ENT + ENT / 32.
std::size_t entropy_bytes_for(std::size_t words) { return words * 11 * 32 / 33 / 8; }

std::uint8_t checksum_byte(ByteView entropy) {
  auto d = hash::sha256(entropy);
  const std::uint8_t first = d[0];
  // The digest is derived from the entropy, so it is wiped once its first byte is taken.
  secure_wipe(d.data(), d.size());
  return first;
}

}  // namespace

// The parsers fill a phrase's buffers through this accessor.
struct MnemonicBuilder {
  static Mnemonic make() { return Mnemonic(); }
  static Secret& text(Mnemonic& m) { return m.text_; }
  static Secret& indices(Mnemonic& m) { return m.indices_; }
};

std::string_view Mnemonic::word(std::size_t i) const {
  if (i >= word_count()) broken_invariant("word index out of range");
  const std::size_t index = (std::size_t{indices_.data()[2 * i]} << 8) | indices_.data()[2 * i + 1];
  return kEnglishWords[index];
}

// Packs the 11-bit indices end to end, highest bit first, and keeps only the entropy bytes in
// front of the checksum. Twelve words give 132 bits, of which the first 128, or 16 bytes, are
// returned.
Secret Mnemonic::entropy() const {
  const std::size_t n = word_count();
  const std::size_t ent = entropy_bytes_for(n);
  Secret bits(33);  // at most 24 * 11 = 264 bits
  std::size_t bitpos = 0;
  for (std::size_t w = 0; w < n; ++w) {
    const unsigned index = (unsigned{indices_.data()[2 * w]} << 8) | indices_.data()[2 * w + 1];
    for (int b = 10; b >= 0; --b, ++bitpos)
      if ((index >> b) & 1u) bits.data()[bitpos / 8] |= static_cast<std::uint8_t>(0x80u >> (bitpos % 8));
  }
  return Secret::copy_of(ByteView(bits.data(), ent));
}

// Stretches the phrase into 64 bytes with PBKDF2-HMAC-SHA512. The stored text has single spaces,
// so the spacing the user typed does not affect the seed. An empty passphrase leaves the prefix
// alone as salt; one that cannot be normalised gives nullopt.
std::optional<Secret> Mnemonic::seed(std::string_view passphrase) const {
  auto normalized = nfkd(passphrase);
  if (!normalized) return std::nullopt;
  Secret salt = Secret::copy_of(kSaltPrefix);
  salt.append(normalized->bytes());
  return hash::pbkdf2_sha512(text_.bytes(), salt.bytes(), kSeedIterations, 64);
}

// Accepts 12, 15, 18, 21 or 24 listed words with a matching checksum, separated by any amount of
// white space; validate_phrase narrows the lengths further.
std::optional<Mnemonic> parse_phrase(std::string_view phrase) {
  Mnemonic m = MnemonicBuilder::make();
  Secret& text = MnemonicBuilder::text(m);
  Secret& indices = MnemonicBuilder::indices(m);
  // Split at White_Space without copying words into unwiped buffers.
  std::size_t pos = 0;
  std::size_t count = 0;
  while (pos < phrase.size()) {
    char32_t cp = 0;
    std::size_t len = next_code_point(phrase, pos, cp);
    if (len == 0) return std::nullopt;
    if (unicode::is_white_space(cp)) {
      pos += len;
      continue;
    }
    const std::size_t start = pos;
    while (pos < phrase.size()) {
      len = next_code_point(phrase, pos, cp);
      // Malformed UTF-8 inside a word refuses the whole phrase.
      if (len == 0) return std::nullopt;
      if (unicode::is_white_space(cp)) break;
      pos += len;
    }
    const std::string_view word = phrase.substr(start, pos - start);
    const auto index = word_index(word);
    if (!index) return std::nullopt;
    // Stops at the 25th word, which keeps the later bit packing within its 33-byte buffer.
    if (++count > 24) return std::nullopt;
    if (!text.empty()) text.push_back(' ');
    text.append(word);
    const std::uint8_t be[2] = {static_cast<std::uint8_t>(*index >> 8), static_cast<std::uint8_t>(*index)};
    indices.append(ByteView(be, 2));
  }
  // Must come before the checksum step, which reads the last index and would reach before the
  // buffer with no words.
  if (count < 12 || count % 3 != 0) return std::nullopt;
  // Checksum: the bits after the entropy are the top bits of SHA-256(entropy).
  const std::size_t checksum_bits = count * 11 / 33;
  Secret entropy = m.entropy();
  const unsigned last = (unsigned{indices.data()[2 * (count - 1)]} << 8) | indices.data()[2 * (count - 1) + 1];
  // The checksum is the low end of the last index: 4 bits for 12 words, 8 bits for 24. For 12
  // words the mask is 15 and the digest byte is shifted right by 4.
  const unsigned given = last & ((1u << checksum_bits) - 1);
  const unsigned expected = checksum_byte(entropy.bytes()) >> (8 - checksum_bits);
  if (given != expected) return std::nullopt;
  return m;
}

// The reverse of entropy(): appends the checksum and cuts the bits into 11-bit word indices. Sizes
// of 16, 20, 24, 28 and 32 bytes are accepted.
std::optional<Mnemonic> phrase_from_entropy(ByteView entropy) {
  const std::size_t n = entropy.size();
  if (n < 16 || n > 32 || n % 4 != 0) return std::nullopt;
  // Each 32 bits of entropy bring one checksum bit: 16 bytes give (128 + 4) / 11 = 12 words, 32
  // bytes give (256 + 8) / 11 = 24.
  const std::size_t words = (n * 8 + n / 4) / 11;
  Secret bits(33);
  std::memcpy(bits.data(), entropy.data(), n);
  // The whole digest byte is stored, but the loop reads only as many of its top bits as the word
  // count needs.
  bits.data()[n] = checksum_byte(entropy);
  Mnemonic m = MnemonicBuilder::make();
  Secret& text = MnemonicBuilder::text(m);
  Secret& indices = MnemonicBuilder::indices(m);
  for (std::size_t w = 0; w < words; ++w) {
    unsigned index = 0;
    for (std::size_t b = 0; b < 11; ++b) {
      const std::size_t bitpos = w * 11 + b;
      // Takes bits highest first, the same order in which entropy() puts them back.
      index = (index << 1) | ((bits.data()[bitpos / 8] >> (7 - bitpos % 8)) & 1u);
    }
    if (!text.empty()) text.push_back(' ');
    text.append(kEnglishWords[index]);
    const std::uint8_t be[2] = {static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
    indices.append(ByteView(be, 2));
  }
  return m;
}

Result<Mnemonic> validate_phrase(std::string_view phrase) {
  auto m = parse_phrase(phrase);
  if (!m) return fail(SecurityError::invalid_recovery_phrase());
  const std::size_t n = m->word_count();
  // Phrases of 15 and 21 words parse correctly but are refused here.
  if (n != 12 && n != 18 && n != 24) return fail(SecurityError::invalid_recovery_phrase());
  return std::move(*m);
}

std::optional<Secret> nfkd(std::string_view text) {
  // Empty text returns early as an empty result, which is a success and not an error.
  if (text.empty()) return Secret();
  const auto* in = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  const auto in_len = static_cast<utf8proc_ssize_t>(text.size());
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT);
  // Code points go to a wiping buffer; grow it when the decomposition is longer.
  std::size_t capacity = text.size() + 8;
  Secret points;
  utf8proc_ssize_t count = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    points = Secret(capacity * sizeof(utf8proc_int32_t));
    // When the buffer is too small, utf8proc returns the number of code points it needs, and the
    // next attempt uses that as its capacity.
    count = utf8proc_decompose(in, in_len, reinterpret_cast<utf8proc_int32_t*>(points.data()),
                               static_cast<utf8proc_ssize_t>(capacity), options);
    if (count < 0) return std::nullopt;
    if (static_cast<std::size_t>(count) <= capacity) break;
    capacity = static_cast<std::size_t>(count);
  }
  // Guards the loop below, which would read past the buffer if count were larger than its
  // capacity.
  if (static_cast<std::size_t>(count) > capacity) broken_invariant("NFKD did not settle");
  Secret out;
  const auto* cps = reinterpret_cast<const utf8proc_int32_t*>(points.data());
  std::array<utf8proc_uint8_t, 4> buf{};
  for (utf8proc_ssize_t i = 0; i < count; ++i) {
    const utf8proc_ssize_t n = utf8proc_encode_char(cps[i], buf.data());
    out.append(ByteView(buf.data(), static_cast<std::size_t>(n)));
  }
  // The small buffer still holds bytes of the last character of what may be a passphrase.
  secure_wipe(buf.data(), buf.size());
  return out;
}

}  // namespace velmorant::recovery
