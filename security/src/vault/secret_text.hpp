#pragma once
// Text handling for secrets that must never pass through an unwiped buffer: base64 into
// and out of Secret, a compact JSON string writer, and a reader for one flat JSON object
// whose string members are decoded straight into Secret. Used for the encrypted payloads
// of vault entries and portable backups.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.hpp"
#include "common/secret.hpp"

namespace velmorant::vault::secret_text {

// Standard base64 with padding.
Secret base64_encode(ByteView bytes);
// Canonical standard base64 only (exact padding, zero trailing bits); nullopt otherwise.
std::optional<Secret> base64_decode(std::string_view text);

// Appends text as a JSON string (quotes included), escaped the way the JSON writer of
// this system escapes: \" \\ \b \f \n \r \t, other control characters as \u00xx, all
// else (UTF-8 included) unchanged. False, with nothing appended, when text is not UTF-8.
bool append_json_string(Secret& out, std::string_view text);

// One member of a scanned object. Strings are decoded into `text`; other values are
// checked and skipped, only their kind is kept. `value` is the member's value as it stands
// in the scanned text (a view into it, never a copy), for values that are read further.
struct Member {
  enum class Kind { String, Null, Other };
  Secret name;
  Kind kind = Kind::Other;
  Secret text;
  std::string_view value;
};

// Reads exactly one JSON object (white space around it allowed, nothing else) and
// returns its members in order, repeated names kept. Fails with a short description.
std::expected<std::vector<Member>, std::string> scan_object(std::string_view text);

}  // namespace velmorant::vault::secret_text
