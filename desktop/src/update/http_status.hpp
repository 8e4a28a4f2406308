#pragma once
// Canonical reason phrases of HTTP status codes (HTTP/2 carries none on the wire).
#include <string>
#include <string_view>

namespace velmorant::update {

// The phrase for a status code, or empty for a code without one.
std::string_view reason_phrase(long status);

// "404 Not Found"; the number alone for a code without a phrase.
std::string status_text(long status);

}  // namespace velmorant::update
