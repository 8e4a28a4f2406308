#pragma once
// The file name a download is saved under, from the name the page suggested.
#include <string>
#include <string_view>

namespace velmorant::host {

// The suggestion's last path component with control characters removed; "download" when
// nothing usable is left (empty, "." or ".."). Never a path: no "/" in the result.
std::string download_file_name(std::string_view suggested);

}  // namespace velmorant::host
