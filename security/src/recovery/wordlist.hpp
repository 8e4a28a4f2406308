#pragma once
// The BIP39 English word list (2048 words, sorted), generated from the published list by
// generate_wordlist.py, which checks its SHA-256.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmorant::recovery {

extern const std::array<std::string_view, 2048> kEnglishWords;

// The index of an exact member of the list (no case folding, no normalisation).
std::optional<std::uint16_t> word_index(std::string_view word) noexcept;

}  // namespace velmorant::recovery
