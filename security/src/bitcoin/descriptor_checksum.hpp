#pragma once
// The output-descriptor checksum (8 characters after "#").
#include <optional>
#include <string>
#include <string_view>

namespace velmorant::bitcoin {

// The checksum of a descriptor text without its "#..." suffix; nullopt when the text holds a
// character outside the descriptor character set.
std::optional<std::string> descriptor_checksum(std::string_view descriptor);

}  // namespace velmorant::bitcoin
