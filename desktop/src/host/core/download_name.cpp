/*
 * Reduces a page-supplied name to one bare component, treating both slash kinds as separators.
 */
#include "host/core/download_name.hpp"

namespace velmorant::host {

std::string download_file_name(std::string_view suggested) {
  if (const auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos)
    suggested = suggested.substr(slash + 1);
  std::string name;
  name.reserve(suggested.size());
  for (const char c : suggested) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) name.push_back(c);
  }
  // Checked after the filter, which can create these cases: ".." plus a tab becomes "download".
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

}  // namespace velmorant::host
