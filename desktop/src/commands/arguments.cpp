/*
 * Checks the whole argument text of a command in one scan, then hands out single values by key.
 * The constructor records where each member's value begins and ends without decoding it. The typed
 * readers go through raw(), which finds the member and measures it against the caller's bound, and
 * only then look at the token's type and decode it. Since the scan has already proved the syntax,
 * decode_string, read_unsigned and array_items do not check it again and must be given only tokens
 * that passed it.
 */
#include "commands/arguments.hpp"

#include <charconv>

#include "commands/utf8_scalar.hpp"
#include "common/wipe.hpp"

namespace velmorant::desktop {

namespace {

// Bounds the recursion between value(), object() and array(), so deeply nested input ends in a
// syntax error instead of using up the stack.
constexpr int max_depth = 64;

// One pass over JSON text: checks the syntax and finds where each value ends.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  std::size_t pos() const noexcept { return i_; }
  bool at_end() {
    ws();
    return i_ == s_.size();
  }
  bool peek(char c) {
    ws();
    return i_ < s_.size() && s_[i_] == c;
  }
  bool eat(char c) {
    if (!peek(c)) return false;
    ++i_;
    return true;
  }

  void ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }

  // Skips one value; false on a syntax error.
  bool value(int depth = 0) {
    ws();
    // The test is "greater than", so a value at depth 64 is still accepted and one at 65 is not.
    if (i_ >= s_.size() || depth > max_depth) return false;
    switch (s_[i_]) {
      case '"':
        return string();
      case '{':
        return object(depth);
      case '[':
        return array(depth);
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        // Any other first character lands here too; number() refuses it because it finds no digit.
        return number();
    }
  }

  // Skips a string (escapes are checked for form; surrogate pairing is the decoder's).
  bool string() {
    if (i_ >= s_.size() || s_[i_] != '"') return false;
    ++i_;
    while (i_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      // JSON allows control characters in a string only as escapes.
      if (c < 0x20) return false;
      if (c == '\\') {
        if (++i_ >= s_.size()) return false;
        const char e = s_[i_++];
        if (e == 'u') {
          // Exactly four hex digits must follow, which lets the decoder read them without a bounds
          // check of its own.
          for (int k = 0; k < 4; ++k, ++i_) {
            if (i_ >= s_.size() || !is_hex(s_[i_])) return false;
          }
        } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' &&
                   e != 't') {
          return false;
        }
        continue;
      }
      // ASCII bytes take the short way. For the rest the loop relies on next_scalar to move i_
      // past the sequence, and a false result makes the string invalid.
      if (c < 0x80) {
        ++i_;
      } else if (!next_scalar(s_, i_)) {
        return false;
      }
    }
    return false;
  }

  static bool is_hex(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }

 private:
  // Entered with i_ on the opening brace. After a comma the loop demands another key, so a
  // trailing comma as in {"a":1,} fails.
  bool object(int depth) {
    ++i_;
    if (eat('}')) return true;
    for (;;) {
      // string() does not skip white space itself, unlike eat() and value().
      ws();
      if (!string() || !eat(':') || !value(depth + 1)) return false;
      if (eat('}')) return true;
      if (!eat(',')) return false;
    }
  }
  bool array(int depth) {
    ++i_;
    if (eat(']')) return true;
    for (;;) {
      // After a comma a closing bracket is not a value, so [1,] fails here.
      if (!value(depth + 1)) return false;
      if (eat(']')) return true;
      if (!eat(',')) return false;
    }
  }
  bool literal(std::string_view word) {
    // Only the prefix is compared. In "truex" the word matches, and the caller then fails on the
    // x, where it expects a separator, a closing mark or the end.
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  bool digits() {
    const std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return i_ > start;
  }
  bool number() {
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    if (i_ >= s_.size()) return false;
    // A leading zero stands alone: for "012" the scan stops after the 0, and the caller finds a 1
    // where no value can continue.
    if (s_[i_] == '0') {
      ++i_;
    } else if (!digits()) {
      return false;
    }
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      if (!digits()) return false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!digits()) return false;
    }
    return true;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// Expects a character that is_hex accepts; anything else would give a meaningless number.
unsigned hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

// Decodes a JSON string token (syntax already checked) into out (std::string or Secret),
// appending runs at a time. False for an unpaired surrogate escape.
template <class Out>
bool decode_string(std::string_view token, Out& out) {
  std::size_t i = 1;
  const std::size_t end = token.size() - 1;  // the closing quote
  auto read_u = [&](std::size_t at) {
    unsigned v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 4) | hex_value(token[at + k]);
    return v;
  };
  while (i < end) {
    std::size_t run = i;
    while (run < end && token[run] != '\\') ++run;
    if (run > i) out.append(token.substr(i, run - i));
    i = run;
    if (i >= end) break;
    // There is always a character after the backslash, because the scanner refuses a string that
    // ends inside an escape.
    const char e = token[i + 1];
    i += 2;
    char one = 0;
    switch (e) {
      case 'b': one = '\b'; break;
      case 'f': one = '\f'; break;
      case 'n': one = '\n'; break;
      case 'r': one = '\r'; break;
      case 't': one = '\t'; break;
      case 'u': break;
      default: one = e; break;  // " \ /
    }
    if (e != 'u') {
      out.append(std::string_view(&one, 1));
      continue;
    }
    char32_t cp = read_u(i);
    i += 4;
    // A low half that comes first has no high half to belong to.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // The six characters of the second escape must end before the closing quote; this check
      // comes first so that the reads after it stay inside the token.
      if (i + 6 > end || token[i] != '\\' || token[i + 1] != 'u') return false;
      const char32_t low = read_u(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      i += 6;
    }
    char buf[4];
    const std::size_t n = encode_scalar(cp, buf);
    out.append(std::string_view(buf, n));
    // The output may be a Secret, so the decoded character is not left behind on the stack.
    secure_wipe(buf, sizeof buf);
  }
  return true;
}

// "a string", "an integer", ... of a raw value (for reasons; the value itself is never shown).
std::string_view type_of(std::string_view raw) noexcept {
  // The token must not be empty. A scanned value has at least one character, and the first one is
  // enough to tell its type.
  switch (raw.front()) {
    case '"': return "a string";
    case '{': return "an object";
    case '[': return "an array";
    case 't':
    case 'f': return "a boolean";
    case 'n': return "null";
    // The spelling decides, not the value: 1.0 and 1e3 count as floating-point and are refused
    // where an integer is expected.
    default: return raw.find_first_of(".eE") == std::string_view::npos ? "an integer" : "a floating-point number";
  }
}

std::string invalid_type(std::string_view raw, std::string_view expected) {
  return "invalid type: " + std::string(type_of(raw)) + ", expected " + std::string(expected);
}

// The reason for a value longer than its bound (its length is the only thing shown).
std::string too_long(std::size_t length, std::size_t max_bytes) {
  return "invalid length: " + std::to_string(length) + " bytes of JSON, expected at most " + std::to_string(max_bytes);
}

std::string too_many(std::size_t max_items) {
  return "invalid length: more than " + std::to_string(max_items) + " items, expected at most " +
         std::to_string(max_items);
}

constexpr std::string_view unpaired_surrogate = "invalid value: a string with an unpaired surrogate";

// Reads a non-negative integer token that fits max; the failure's reason otherwise.
std::expected<std::uint64_t, std::string> read_unsigned(std::string_view raw, std::uint64_t max,
                                                        std::string_view expected) {
  if (type_of(raw) != std::string_view("an integer")) return std::unexpected(invalid_type(raw, expected));
  if (raw.front() == '-') {
    // Negative zero is still zero, so it is let through before other negative integers are
    // refused.
    if (raw == "-0") return 0;
    return std::unexpected("invalid value: a negative integer, expected " + std::string(expected));
  }
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
  // Three cases share this reason: a number too large for 64 bits, a token not read to its end,
  // and a value above the caller's maximum, such as 65536 for a u16.
  if (ec != std::errc() || end != raw.data() + raw.size() || v > max) {
    return std::unexpected("invalid value: an integer out of range, expected " + std::string(expected));
  }
  return v;
}

// The items of an array value (its syntax already checked when the arguments were read), in
// order, as views into the text; nullopt as soon as there are more than max_items.
std::optional<std::vector<std::string_view>> array_items(std::string_view array_text, std::size_t max_items) {
  std::vector<std::string_view> items;
  Scanner scan(array_text);
  // The results of eat() and value() are ignored here and below because the same text already
  // passed the constructor's scan.
  scan.eat('[');
  if (scan.eat(']')) return items;
  for (;;) {
    scan.ws();
    const std::size_t begin = scan.pos();
    // The first scan met this item at depth 2, so starting at 1 cannot run into the depth limit
    // now.
    scan.value(1);
    // Tested before the item is added: with a limit of 3, three items pass and the fourth ends the
    // walk, leaving the rest of the array unread.
    if (items.size() == max_items) return std::nullopt;
    items.push_back(array_text.substr(begin, scan.pos() - begin));
    if (scan.eat(']')) return items;
    scan.eat(',');
  }
}

}  // namespace

// For key "name" and command "rename" the text starts with "invalid args `name` for command
// `rename`: ".
std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason) {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return out;
}

// Members are collected in a local vector and stored together with object_ only after the whole
// text has passed. An early return therefore exposes no partial list, and the failure is reported
// later, when a value is asked for.
Arguments::Arguments(std::string_view command, std::string_view text) : command_(command), text_(text) {
  Scanner scan(text);
  std::vector<Member> members;
  if (!scan.eat('{')) return;
  if (!scan.eat('}')) {
    for (;;) {
      scan.ws();
      const std::size_t key_begin = scan.pos();
      if (!scan.string()) return;
      std::string key;
      if (!decode_string(text.substr(key_begin, scan.pos() - key_begin), key)) key.clear();
      if (!scan.eat(':')) return;
      scan.ws();
      const std::size_t value_begin = scan.pos();
      // Depth 1, because the arguments object itself is depth 0.
      if (!scan.value(1)) return;
      // Only offsets are kept for the value, so a large argument costs no copy here.
      members.push_back(Member{std::move(key), value_begin, scan.pos()});
      if (scan.eat('}')) break;
      if (!scan.eat(',')) return;
    }
  }
  // Anything but white space after the closing brace makes the whole text invalid, even if each
  // member was well formed.
  if (!scan.at_end()) return;
  object_ = true;
  members_ = std::move(members);
}

std::string Arguments::fail(std::string_view key, std::string_view reason) const {
  return invalid_args_text(command_, key, reason);
}

// All typed readers come through here, so the duplicate check and the size bound apply before any
// decoding. The view it returns is the raw token, still with its quotes and escapes.
Arg<std::string_view> Arguments::raw(std::string_view key, std::size_t max_bytes) const {
  if (!object_) return std::unexpected(fail(key, "the arguments are not a JSON object"));
  const Member* found = nullptr;
  for (const Member& m : members_) {
    if (m.key != key) continue;
    // The loop runs on after the first match to find a repeat. A repeated key is therefore an
    // error only for a command that reads that key.
    if (found != nullptr) return std::unexpected(fail(key, "the key is given more than once"));
    found = &m;
  }
  if (found == nullptr) {
    return std::unexpected(fail(key, "command " + command_ + " missing required key " + std::string(key)));
  }
  const std::size_t length = found->end - found->begin;
  if (length > max_bytes) return std::unexpected(fail(key, too_long(length, max_bytes)));
  return text_.substr(found->begin, length);
}

Arg<std::string> Arguments::text(std::string_view key, std::size_t max_bytes) const {
  auto raw_value = raw(key, max_bytes);
  if (!raw_value) return std::unexpected(std::move(raw_value.error()));
  if (raw_value->front() != '"') return std::unexpected(fail(key, invalid_type(*raw_value, "a string")));
  std::string out;
  if (!decode_string(*raw_value, out)) return std::unexpected(fail(key, unpaired_surrogate));
  return out;
}

// The same steps as text(), but decoded directly into a Secret, so the plain value does not pass
// through a std::string.
Arg<Secret> Arguments::secret(std::string_view key, std::size_t max_bytes) const {
  auto raw_value = raw(key, max_bytes);
  if (!raw_value) return std::unexpected(std::move(raw_value.error()));
  if (raw_value->front() != '"') return std::unexpected(fail(key, invalid_type(*raw_value, "a string")));
  Secret out;
  if (!decode_string(*raw_value, out)) return std::unexpected(fail(key, unpaired_surrogate));
  return out;
}

// An absent key and an explicit null both give an empty optional. An empty string is a value and
// is returned as one, while a wrong type, a repeated key or an oversized value is still an error.
Arg<std::optional<std::string>> Arguments::optional_text(std::string_view key, std::size_t max_bytes) const {
  if (!object_) return std::optional<std::string>{};
  bool present = false;
  // Presence is looked up separately because raw() reports a missing key as a failure, which could
  // not be told from the other failures by type.
  for (const Member& m : members_) present = present || m.key == key;
  if (!present) return std::optional<std::string>{};
  auto raw_value = raw(key, max_bytes);
  if (!raw_value) return std::unexpected(std::move(raw_value.error()));
  if (*raw_value == "null") return std::optional<std::string>{};
  // text() looks the member up again and adds the string check and the decoding.
  auto value = text(key, max_bytes);
  if (!value) return std::unexpected(std::move(value.error()));
  return std::optional<std::string>(std::move(*value));
}

Arg<std::uint16_t> Arguments::u16(std::string_view key, std::size_t max_bytes) const {
  auto raw_value = raw(key, max_bytes);
  if (!raw_value) return std::unexpected(std::move(raw_value.error()));
  // The maximum passed here is what makes the narrowing cast below lossless.
  auto v = read_unsigned(*raw_value, UINT16_MAX, "u16");
  if (!v) return std::unexpected(fail(key, v.error()));
  return static_cast<std::uint16_t>(*v);
}

Arg<std::vector<std::uint64_t>> Arguments::unsigned_array(std::string_view key, std::size_t max_bytes,
                                                          std::size_t max_items) const {
  auto raw_value = raw(key, max_bytes);
  if (!raw_value) return std::unexpected(std::move(raw_value.error()));
  if (raw_value->front() != '[') {
    return std::unexpected(fail(key, invalid_type(*raw_value, "an array of non-negative integers")));
  }
  // The byte bound was checked by raw() and the item count is checked here, both before any number
  // is converted.
  const auto items = array_items(*raw_value, max_items);
  if (!items) return std::unexpected(fail(key, too_many(max_items)));
  std::vector<std::uint64_t> out;
  for (const std::string_view item : *items) {
    auto v = read_unsigned(item, UINT64_MAX, "a non-negative integer");
    // One bad item fails the whole array; no partial list is returned.
    if (!v) return std::unexpected(fail(key, v.error()));
    out.push_back(*v);
  }
  return out;
}

Arg<std::vector<Secret>> Arguments::secret_array(std::string_view key, std::size_t max_bytes,
                                                 std::size_t max_items) const {
  auto raw_value = raw(key, max_bytes);
  if (!raw_value) return std::unexpected(std::move(raw_value.error()));
  if (raw_value->front() != '[') return std::unexpected(fail(key, invalid_type(*raw_value, "an array of strings")));
  const auto items = array_items(*raw_value, max_items);
  if (!items) return std::unexpected(fail(key, too_many(max_items)));
  std::vector<Secret> out;
  for (const std::string_view item : *items) {
    // Items are checked one by one, since the scan accepts arrays of mixed types.
    if (item.front() != '"') return std::unexpected(fail(key, invalid_type(item, "a string")));
    Secret word;
    if (!decode_string(item, word)) return std::unexpected(fail(key, unpaired_surrogate));
    // Moved rather than copied, so the word is handed on without asking for a second copy.
    out.push_back(std::move(word));
  }
  return out;
}

Arg<AutoLockPolicy> Arguments::auto_lock_policy(std::string_view key, std::size_t max_bytes) const {
  constexpr std::string_view expected = "one of \"never\", \"15m\", \"30m\", \"1h\"";
  auto raw_value = raw(key, max_bytes);
  if (!raw_value) return std::unexpected(std::move(raw_value.error()));
  if (raw_value->front() != '"') return std::unexpected(fail(key, invalid_type(*raw_value, expected)));
  std::string name;
  if (!decode_string(*raw_value, name)) return std::unexpected(fail(key, unpaired_surrogate));
  auto policy = auto_lock_policy_from_name(name);
  if (!policy) return std::unexpected(fail(key, "invalid value: an unknown policy name, expected " + std::string(expected)));
  return *policy;
}

Arg<json::Value> Arguments::document(std::string_view key, std::size_t max_bytes) const {
  auto raw_value = raw(key, max_bytes);
  if (!raw_value) return std::unexpected(std::move(raw_value.error()));
  // The parser sees only this member's slice of the text, and only after raw() has accepted its
  // size. Its own error becomes the reason under this key.
  auto value = json::parse(*raw_value);
  if (!value) return std::unexpected(fail(key, value.error()));
  return std::move(*value);
}

}  // namespace velmorant::desktop
