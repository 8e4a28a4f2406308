#pragma once
// The origin the program's own pages are served from: "velmorant://app".
#include <string_view>

namespace velmorant::host {

inline constexpr std::string_view app_scheme = "velmorant";
inline constexpr std::string_view app_host = "app";
inline constexpr std::string_view app_origin = "velmorant://app";
inline constexpr std::string_view app_index_uri = "velmorant://app/index.html";

// True for a URI on the app origin: exactly "velmorant://app" followed by nothing or by
// "/", "?" or "#". Anything else (other schemes, hosts such as "app.x" or "app@x", user
// info, ports) is foreign.
bool is_app_uri(std::string_view uri);
// True for the address of a blob made by a page of the app origin: "blob:" followed by an
// app-origin URI with a path ("blob:velmorant://app/<id>").
bool is_app_blob_uri(std::string_view uri);

}  // namespace velmorant::host
