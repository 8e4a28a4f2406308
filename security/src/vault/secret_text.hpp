#pragma once
// Text handling for secrets that must never pass through an unwiped buffer: base64 into
// and out of Secret, a compact JSON string writer, and a reader for one flat JSON object
// whose string members are decoded straight into Secret. Used for the encrypted payloads
// of vault entries and portable backups; the Cursor serves the contact book's readers.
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

// A position in a JSON text, for record readers that decode strings straight into Secret
// and stop at the first token they do not expect: nothing is built that the record does not
// keep, whatever the text holds.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : in_(text) {}

  // The next character after white space (which is skipped), or -1 at the end.
  int peek();
  // Consumes the character when it comes next (after white space).
  bool eat(char c);
  // Reads a JSON string (after white space), decoded into out (appended); false, with the
  // position unspecified, when the next token is not a valid string.
  bool string(Secret& out);
  // Consumes the word (true, false, null) when it comes next (after white space).
  bool literal(std::string_view word);
  // True when only white space is left.
  bool at_end();
  std::size_t position() const noexcept { return pos_; }

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
};

}  // namespace velmorant::vault::secret_text
