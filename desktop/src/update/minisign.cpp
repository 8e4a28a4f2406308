/*
 * Reads minisign public keys and signatures and checks a downloaded package against them. The
 * base64 variants unwrap one layer and hand the text to the file parsers, which check line count,
 * prefixes and decoded sizes before copying fields out, so the later steps work on arrays of fixed
 * size. verify_minisign then goes from the key id to the package signature, to the signature over
 * the trusted comment, and last to the versions that comment names; the comment is relied on only
 * once its own signature has held.
 */
#include "update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <vector>

#include "common/codec.hpp"
#include "signing/ed25519.hpp"

namespace velmorant::update {
namespace {

// The space at the end is part of each prefix: a line that stops at the colon is not accepted.
constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
constexpr std::string_view standard_key_comment = "untrusted comment: minisign public key ";

// Splits a file into lines. Every line must end in a line feed (a carriage return before it
// is dropped); nothing may follow the last one.
std::optional<std::vector<std::string_view>> split_lines(std::string_view text, std::size_t count) {
  // The views point into text, which has to outlive them. For "a\r\nb\n" and a count of 2 the
  // lines are "a" and "b", and start ends at 5, the size of the text.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size() && lines.size() < count) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  // Too few lines fail the first test; anything after the last expected line, even an empty line,
  // fails the second.
  if (lines.size() != count || start != text.size()) return std::nullopt;
  return lines;
}

std::string key_id_text(const std::array<std::uint8_t, 8>& id) {
  // Shown as a little-endian 64-bit number.
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  // Starts at the last byte, the most significant one, and writes the high half of each byte
  // first: the bytes 01 02 00 00 00 00 00 00 give "0000000000000201".
  for (int i = 7; i >= 0; --i) {
    out += digits[id[static_cast<std::size_t>(i)] >> 4];
    out += digits[id[static_cast<std::size_t>(i)] & 0xf];
  }
  return out;
}

}  // namespace

UpdateResult<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text) {
  auto lines = split_lines(file_text, 2);
  if (!lines || !(*lines)[0].starts_with(untrusted_prefix)) {
    return update_failure("update public key is not a minisign public-key file");
  }
  auto decoded = codec::base64_decode((*lines)[1]);
  // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key. The size is tested
  // first, so the indexing and the copies below stay in range.
  if (!decoded || decoded->size() != 42 || (*decoded)[0] != 'E' || (*decoded)[1] != 'd') {
    return update_failure("update public key is not a minisign Ed25519 key");
  }
  MinisignPublicKey key;
  std::copy_n(decoded->begin() + 2, 8, key.key_id.begin());
  std::copy_n(decoded->begin() + 10, 32, key.key.begin());
  // The comment is not covered by anything, but a standard one naming another id means the two
  // lines do not belong together. (Some minisign versions drop leading zeros of the id.)
  const std::string_view comment = (*lines)[0];
  if (comment.starts_with(standard_key_comment)) {
    std::string_view shown = comment.substr(standard_key_comment.size());
    const std::string full = key_id_text(key.key_id);
    // Zeros are stripped from both sides, so "0A1B" and "A1B" match. The size test leaves one
    // digit, so an id of zero still compares as "0". expected is a view into full, which must stay
    // alive beside it.
    std::string_view expected = full;
    while (shown.size() > 1 && shown.front() == '0') shown.remove_prefix(1);
    while (expected.size() > 1 && expected.front() == '0') expected.remove_prefix(1);
    if (shown != expected) return update_failure("update public key comment names another key id");
  }
  return key;
}

UpdateResult<MinisignPublicKey> parse_minisign_public_key_base64(std::string_view base64_text) {
  auto decoded = codec::base64_decode(base64_text);
  if (!decoded) return update_failure("update public key is not base64");
  // The decoded buffer lives only until this returns; the parser copies the key out of it, so
  // nothing in the result points back there.
  return parse_minisign_public_key(as_text(*decoded));
}

UpdateResult<MinisignSignature> parse_minisign_signature(std::string_view file_text) {
  auto lines = split_lines(file_text, 4);
  if (!lines || !(*lines)[0].starts_with(untrusted_prefix) || !(*lines)[2].starts_with(trusted_prefix)) {
    return update_failure("update signature is not a minisign signature file");
  }
  auto sig = codec::base64_decode((*lines)[1]);
  // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature. The second letter
  // picks what was signed: 'D' a hash of the data, 'd' the data itself.
  if (!sig || sig->size() != 74 || (*sig)[0] != 'E' || ((*sig)[1] != 'D' && (*sig)[1] != 'd')) {
    return update_failure("update signature is not a minisign Ed25519 signature");
  }
  auto global = codec::base64_decode((*lines)[3]);
  if (!global || global->size() != 64) {
    return update_failure("update signature has no valid global signature");
  }
  MinisignSignature out;
  out.algorithm = (*sig)[1] == 'D' ? MinisignAlgorithm::Prehashed : MinisignAlgorithm::Legacy;
  std::copy_n(sig->begin() + 2, 8, out.key_id.begin());
  std::copy_n(sig->begin() + 10, 64, out.signature.begin());
  // Kept as written after the prefix, because these bytes are part of the message the global
  // signature covers; trimming them would make verification fail.
  out.trusted_comment = std::string((*lines)[2].substr(trusted_prefix.size()));
  std::copy_n(global->begin(), 64, out.global_signature.begin());
  return out;
}

UpdateResult<MinisignSignature> parse_minisign_signature_base64(std::string_view base64_text) {
  auto decoded = codec::base64_decode(base64_text);
  if (!decoded) return update_failure("update signature is not base64");
  return parse_minisign_signature(as_text(*decoded));
}

// The comment is a list of items separated by tabs, and an item counts only when it begins with
// "version:". From "file:x" tab "version:1.2.3" the result is {"1.2.3"}. Repeated items are all
// returned, so the caller can compare each.
std::vector<std::string> trusted_comment_versions(std::string_view trusted_comment) {
  constexpr std::string_view item = "version:";
  std::vector<std::string> versions;
  std::size_t start = 0;
  // start may equal the size, for an empty comment or after a closing tab; the last part is then
  // empty and the loop ends.
  while (start <= trusted_comment.size()) {
    const std::size_t tab = trusted_comment.find('\t', start);
    const std::string_view part =
        trusted_comment.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (part.starts_with(item)) versions.emplace_back(part.substr(item.size()));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return versions;
}

UpdateResult<void> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                   ByteView data, std::string_view expected_version) {
  // Compared first so that a signature from another key gets a message naming both ids, not a
  // plain mismatch. The id only selects the key; the proof is the signature check below.
  if (!constant_time_equal(key.key_id, signature.key_id)) {
    return update_failure("update signature was made with another key (key id " +
                          key_id_text(signature.key_id) + ", expected " + key_id_text(key.key_id) + ")");
  }
  bool valid = false;
  if (signature.algorithm == MinisignAlgorithm::Prehashed) {
    // The prehashed form signs the 64-byte BLAKE2b hash of the package, computed without a key.
    // Another digest length would give a different hash and no signature would match.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    valid = ed25519::verify_strict(key.key, digest, signature.signature);
  } else {
    valid = ed25519::verify_strict(key.key, data, signature.signature);
  }
  if (!valid) return update_failure("update signature does not match the downloaded package");

  // The global signature covers the 64 signature bytes followed by the comment text, in that
  // order. This ties the comment to this one signature, so it cannot be moved to another
  // package's.
  Bytes global_message(signature.signature.begin(), signature.signature.end());
  const ByteView comment = as_bytes(signature.trusted_comment);
  global_message.insert(global_message.end(), comment.begin(), comment.end());
  if (!ed25519::verify_strict(key.key, global_message, signature.global_signature)) {
    return update_failure("update signature's trusted comment is not signed by the update key");
  }
  // Ties the signed package to the version on offer, so a correctly signed package of another
  // named version is refused. The comparison is by exact text: "1.2.0" and "v1.2.0" differ.
  for (const std::string& version : trusted_comment_versions(signature.trusted_comment)) {
    if (version != expected_version) {
      return update_failure("update signature names version " + version + ", the manifest offers " +
                            std::string(expected_version));
    }
  }
  return {};
}

}  // namespace velmorant::update
