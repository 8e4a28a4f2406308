#pragma once
// BIP39 recovery phrases over the English word list: parsing with checksum, phrases from
// entropy, and the 64-byte seed. A parsed phrase lives only in wiping containers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/bytes.hpp"
#include "common/secret.hpp"
#include "error/security_error.hpp"

namespace velmorant::recovery {

// A parsed BIP39 phrase: its words and its canonical text (the words joined by single
// blanks). Move-only; wiped when released.
class Mnemonic {
 public:
  Mnemonic(Mnemonic&&) noexcept = default;
  Mnemonic& operator=(Mnemonic&&) noexcept = default;
  Mnemonic(const Mnemonic&) = delete;
  Mnemonic& operator=(const Mnemonic&) = delete;

  std::size_t word_count() const noexcept { return indices_.size() / 2; }
  // The i-th word (a view of the static word list).
  std::string_view word(std::size_t i) const;
  // The canonical text; a view of this object's wiped buffer.
  std::string_view text() const noexcept { return text_.view(); }
  Secret canonical_text() const { return text_.clone(); }
  // The entropy the phrase encodes (16 to 32 bytes).
  Secret entropy() const;
  // The BIP39 seed: PBKDF2-HMAC-SHA512 with 2048 iterations, password the canonical text,
  // salt "mnemonic" followed by the passphrase in Unicode NFKD. The passphrase is used as
  // given otherwise (not trimmed). nullopt only when the passphrase is not valid UTF-8.
  std::optional<Secret> seed(std::string_view passphrase) const;

 private:
  friend struct MnemonicBuilder;
  Mnemonic() = default;
  Secret text_;
  Secret indices_;  // 2 bytes per word, big-endian
};

// Parses a phrase as BIP39 does: words separated by runs of Unicode White_Space, each an
// exact member of the English list (no case folding, no normalisation), 12, 15, 18, 21 or
// 24 words, and a valid checksum.
std::optional<Mnemonic> parse_phrase(std::string_view phrase);

// The phrase of 16, 20, 24, 28 or 32 bytes of entropy; nullopt for another length.
std::optional<Mnemonic> phrase_from_entropy(ByteView entropy);

// A wallet's recovery phrase: the BIP39 parse above, accepting 12, 18 or 24 words only.
// Every failure is InvalidRecoveryPhrase.
Result<Mnemonic> validate_phrase(std::string_view phrase);

// Unicode NFKD of valid UTF-8 text into a wiping container (every intermediate buffer is
// wiped too); nullopt for invalid UTF-8.
std::optional<Secret> nfkd(std::string_view text);

}  // namespace velmorant::recovery
