/*
 * Builds JSON by appending to one buffer, with two flags placing the commas. Nesting is not
 * tracked, so the caller must pair opening and closing calls and write a key before each object
 * member's value. Invalid UTF-8 is only noted when met, and withholds the whole text at the end.
 */
#include "vault/json_text_writer.hpp"

#include <string>

#include "common/unicode.hpp"

namespace velmorant::json_text {

void Writer::value_start() {
  // In {"a":1,"b":2} the value 1 follows its key without a comma, and then leaves need_comma_ set,
  // so key "b" gets one.
  if (after_key_) {
    after_key_ = false;
  } else if (need_comma_) {
    out_.push_back(',');
  }
  need_comma_ = true;
}

void Writer::punct(char c) {
  value_start();
  out_.push_back(c);
  need_comma_ = false;
}

void Writer::close(char c) {
  out_.push_back(c);
  // A closed container, even an empty one, is a finished value of its parent, so a following
  // sibling needs a comma.
  need_comma_ = true;
}

void Writer::key(std::string_view name) {
  string(name);
  out_.push_back(':');
  after_key_ = true;
}

void Writer::string(std::string_view value) {
  value_start();
  if (!unicode::is_valid_utf8(value)) ok_ = false;
  static constexpr char kHex[] = "0123456789abcdef";
  out_.push_back('"');
  std::size_t run = 0;  // start of the pending unescaped bytes
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Unsigned, because a negative char from a multi-byte UTF-8 sequence would pass the
    // control-character test below.
    const auto c = static_cast<unsigned char>(value[i]);
    char esc[6];
    std::size_t n = 0;
    switch (c) {
      case '"': esc[0] = '\\'; esc[1] = '"'; n = 2; break;
      case '\\': esc[0] = '\\'; esc[1] = '\\'; n = 2; break;
      case '\b': esc[0] = '\\'; esc[1] = 'b'; n = 2; break;
      case '\f': esc[0] = '\\'; esc[1] = 'f'; n = 2; break;
      case '\n': esc[0] = '\\'; esc[1] = 'n'; n = 2; break;
      case '\r': esc[0] = '\\'; esc[1] = 'r'; n = 2; break;
      case '\t': esc[0] = '\\'; esc[1] = 't'; n = 2; break;
      default:
        if (c < 0x20) {
          esc[0] = '\\'; esc[1] = 'u'; esc[2] = '0'; esc[3] = '0';
          esc[4] = kHex[c >> 4]; esc[5] = kHex[c & 0x0F];
          n = 6;
        }
    }
    // Unescaped bytes stay in the pending run and are copied together at the next escape or at the
    // end.
    if (n == 0) continue;
    out_.append(value.substr(run, i - run));
    out_.append(std::string_view(esc, n));
    run = i + 1;
  }
  out_.append(value.substr(run));
  out_.push_back('"');
}

void Writer::null() {
  value_start();
  out_.append(std::string_view("null"));
}

void Writer::boolean(bool value) {
  value_start();
  out_.append(value ? std::string_view("true") : std::string_view("false"));
}

void Writer::number(std::int64_t value) {
  value_start();
  out_.append(std::to_string(value));
}

void Writer::number(std::uint64_t value) {
  value_start();
  out_.append(std::to_string(value));
}

std::optional<Secret> Writer::finish() && {
  if (!ok_) return std::nullopt;
  return std::move(out_);
}

}  // namespace velmorant::json_text
