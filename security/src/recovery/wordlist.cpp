/*
 * Maps a word to its index in the sorted list by binary search, giving nullopt when it is not a
 * member.
 */
#include "recovery/wordlist.hpp"

#include <algorithm>

namespace velmorant::recovery {

std::optional<std::uint16_t> word_index(std::string_view word) noexcept {
  const auto it = std::lower_bound(kEnglishWords.begin(), kEnglishWords.end(), word);
  if (it == kEnglishWords.end() || *it != word) return std::nullopt;
  return static_cast<std::uint16_t>(it - kEnglishWords.begin());
}

}  // namespace velmorant::recovery
