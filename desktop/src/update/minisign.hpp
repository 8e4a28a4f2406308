#pragma once
// Minisign public keys and signatures over Ed25519, checked with libsodium.
//
// Public-key file (two lines, each ending in a line feed):
//   untrusted comment: minisign public key <KEY ID, upper-case hex>
//   base64("Ed" || key id (8 bytes) || Ed25519 public key (32 bytes))
// Signature file (four lines):
//   untrusted comment: <anything>
//   base64(algorithm (2 bytes) || key id (8 bytes) || signature (64 bytes))
//   trusted comment: <text>
//   base64(global signature (64 bytes))
// Algorithm "ED" signs the BLAKE2b-512 hash of the file, legacy "Ed" the file itself. The
// global signature covers the signature bytes followed by the trusted comment text, so the
// trusted comment cannot be changed without the key.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.hpp"
#include "update/update_error.hpp"

namespace velmorant::update {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

enum class MinisignAlgorithm { Prehashed, Legacy };

struct MinisignSignature {
  MinisignAlgorithm algorithm = MinisignAlgorithm::Prehashed;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // without the "trusted comment: " prefix
  std::array<std::uint8_t, 64> global_signature{};
};

// The public-key file's text. The comment's key id, when the comment names one in the
// standard form, must match the key's own id.
UpdateResult<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text);
// The build's setting: the standard base64 of the whole public-key file (152 characters).
UpdateResult<MinisignPublicKey> parse_minisign_public_key_base64(std::string_view base64_text);

// The signature file's text (line feeds, a carriage return before them tolerated).
UpdateResult<MinisignSignature> parse_minisign_signature(std::string_view file_text);
// The manifest's form: the standard base64 of the whole signature file.
UpdateResult<MinisignSignature> parse_minisign_signature_base64(std::string_view base64_text);

// The versions named by the trusted comment's tab-separated "version:" items, in order.
std::vector<std::string> trusted_comment_versions(std::string_view trusted_comment);

// Verifies data against the signature with the key: same key id, a valid signature of the
// data (or its BLAKE2b-512 hash), a valid global signature over the trusted comment, and,
// when the trusted comment names a version, every version it names equal to expected_version.
UpdateResult<void> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                   ByteView data, std::string_view expected_version);

}  // namespace velmorant::update
