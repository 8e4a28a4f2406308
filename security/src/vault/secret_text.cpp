/*
 * Moves secret text between plain bytes, base64 and JSON, building decoded results in Secret
 * objects. The JSON reader is one cursor, pos_, moving forward over the input. object() walks the
 * members of the outer object, decodes names and string values through string(), and hands other
 * values to skip_value(), which only checks them. Reader and writer share utf8_sequence(), so both
 * apply the same rule for valid UTF-8. The parsing helpers report failure by a false or negative
 * result, and object() turns that into a message with the byte offset reached.
 */
#include "vault/secret_text.hpp"

#include <sodium.h>

#include <cstdint>

namespace velmorant::vault::secret_text {
namespace {

// Shared by encoder and decoder: base64_decode re-encodes its result and compares texts, which
// works only if both use the same alphabet and padding.
constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;

// Length of the well-formed UTF-8 sequence starting at text[i], or 0.
std::size_t utf8_sequence(std::string_view text, std::size_t i) {
  // Reading past the end gives 0x100, a value no real byte has, so a sequence cut off by the end
  // of the text fails the range checks below without separate length tests.
  const auto byte = [&](std::size_t k) -> unsigned {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0x100u;
  };
  const unsigned b0 = byte(i);
  if (b0 < 0x80) return 1;
  const auto cont = [&](std::size_t k) { return (byte(k) & 0xC0u) == 0x80u && byte(k) < 0x100u; };
  // C0 and C1 are left out because they could only start overlong two-byte forms of ASCII
  // characters.
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    const unsigned b1 = byte(i + 1);
    // The second byte carries the special cases. After E0 it must be at least A0, or the character
    // would fit in two bytes; after ED it must be at most 9F, since ED A0 and up would encode the
    // surrogates D800 to DFFF.
    const bool ok1 = b0 == 0xE0   ? (b1 >= 0xA0 && b1 <= 0xBF)
                     : b0 == 0xED ? (b1 >= 0x80 && b1 <= 0x9F)
                                  : (b1 >= 0x80 && b1 <= 0xBF);
    return ok1 && cont(i + 2) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    const unsigned b1 = byte(i + 1);
    // The same idea for four bytes: F0 needs at least 90 to rule out overlong forms, and F4 at
    // most 8F to stay within U+10FFFF. Lead bytes from F5 up are rejected altogether.
    const bool ok1 = b0 == 0xF0   ? (b1 >= 0x90 && b1 <= 0xBF)
                     : b0 == 0xF4 ? (b1 >= 0x80 && b1 <= 0x8F)
                                  : (b1 >= 0x80 && b1 <= 0xBF);
    return ok1 && cont(i + 2) && cont(i + 3) ? 4 : 0;
  }
  return 0;
}

// Encodes one code point. It expects cp to be at most 0x10FFFF and not a surrogate, which string()
// ensures before calling. For example 0x20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(Secret& out, std::uint32_t cp) {
  char buf[4];
  std::size_t n = 0;
  if (cp < 0x80) {
    buf[n++] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    buf[n++] = static_cast<char>(0xC0 | (cp >> 6));
    buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    buf[n++] = static_cast<char>(0xE0 | (cp >> 12));
    buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    buf[n++] = static_cast<char>(0xF0 | (cp >> 18));
    buf[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  out.append(std::string_view(buf, n));
  // buf held a piece of the decoded secret, so it is wiped before the stack space is reused.
  sodium_memzero(buf, sizeof buf);
}

class Scanner {
 public:
  explicit Scanner(std::string_view in) : in_(in) {}

  std::expected<std::vector<Member>, std::string> object() {
    std::vector<Member> members;
    ws();
    // Each return below leaves pos_ where parsing stopped, and where() puts that offset in the
    // message.
    if (!eat('{')) return std::unexpected(where("expected an object"));
    ws();
    if (!eat('}')) {
      for (;;) {
        ws();
        Member m;
        if (!string(&m.name)) return std::unexpected(where("expected a member name"));
        ws();
        if (!eat(':')) return std::unexpected(where("expected ':'"));
        ws();
        // Marks the first byte of the value after white space, so that m.value covers exactly the
        // value; for a string that includes its quotes.
        const std::size_t start = pos_;
        if (peek() == '"') {
          m.kind = Member::Kind::String;
          if (!string(&m.text)) return std::unexpected(where("invalid string"));
        } else {
          // The first letter is enough to choose the kind, because skip_value() then insists on
          // the full word null and fails on anything else.
          m.kind = peek() == 'n' ? Member::Kind::Null : Member::Kind::Other;
          if (!skip_value()) return std::unexpected(where("invalid value"));
        }
        m.value = in_.substr(start, pos_ - start);
        members.push_back(std::move(m));
        ws();
        // After a comma the loop demands another name, so a trailing comma as in {"a":1,} fails at
        // the closing brace.
        if (eat(',')) continue;
        if (eat('}')) break;
        return std::unexpected(where("expected ',' or '}'"));
      }
    }
    ws();
    if (pos_ != in_.size()) return std::unexpected(where("unexpected text after the object"));
    return members;
  }

 private:
  // The cast keeps bytes from 0x80 up positive, so that -1 can mean end of input and nothing else.
  int peek() const { return pos_ < in_.size() ? static_cast<unsigned char>(in_[pos_]) : -1; }
  bool eat(char c) {
    if (peek() != static_cast<unsigned char>(c)) return false;
    ++pos_;
    return true;
  }
  void ws() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') ++pos_;
  }
  // Builds messages from a fixed phrase and an offset only, so no part of the scanned text gets
  // into them.
  std::string where(std::string_view what) const {
    return std::string(what) + " at byte " + std::to_string(pos_);
  }

  // Reads exactly four hex digits of either case and returns 0 to 0xFFFF, or -1 on a bad digit or
  // too little input. For example 20ac gives 0x20AC.
  int hex4() {
    if (pos_ + 4 > in_.size()) return -1;
    int v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = in_[pos_++];
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return -1;
      v = v * 16 + d;
    }
    return v;
  }

  // A JSON string; decoded into out when out is not null.
  bool string(Secret* out) {
    if (!eat('"')) return false;
    for (;;) {
      const int c = peek();
      // Covers both the end of input (-1) and raw control characters, which JSON allows in strings
      // only as escapes.
      if (c < 0 || c < 0x20) return false;
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c == '\\') {
        ++pos_;
        // At the end of input e is -1 and ends in the default case, so nothing is read beyond the
        // text.
        const int e = peek();
        ++pos_;
        char plain = 0;
        switch (e) {
          case '"': plain = '"'; break;
          case '\\': plain = '\\'; break;
          case '/': plain = '/'; break;
          case 'b': plain = '\b'; break;
          case 'f': plain = '\f'; break;
          case 'n': plain = '\n'; break;
          case 'r': plain = '\r'; break;
          case 't': plain = '\t'; break;
          case 'u': {
            const int hi = hex4();
            if (hi < 0) return false;
            std::uint32_t cp = static_cast<std::uint32_t>(hi);
            // A low surrogate is valid only as the second half of a pair, so one that comes first
            // is an error.
            if (hi >= 0xDC00 && hi <= 0xDFFF) return false;
            if (hi >= 0xD800 && hi <= 0xDBFF) {
              if (!eat('\\') || !eat('u')) return false;
              const int lo = hex4();
              if (lo < 0xDC00 || lo > 0xDFFF) return false;
              cp = 0x10000 + ((static_cast<std::uint32_t>(hi) - 0xD800) << 10) +
                   (static_cast<std::uint32_t>(lo) - 0xDC00);
            }
            if (out != nullptr) append_utf8(*out, cp);
            continue;
          }
          default: return false;
        }
        if (out != nullptr) out->push_back(plain);
        continue;
      }
      // Unescaped text is checked and copied one whole character at a time, so malformed UTF-8
      // fails even when out is null and the string is merely skipped.
      const std::size_t n = utf8_sequence(in_, pos_);
      if (n == 0) return false;
      if (out != nullptr) out->append(in_.substr(pos_, n));
      pos_ += n;
    }
  }

  bool digits() {
    const std::size_t start = pos_;
    while (peek() >= '0' && peek() <= '9') ++pos_;
    return pos_ > start;
  }

  bool number() {
    eat('-');
    // A leading zero must stand alone. For 01 this accepts the 0 and stops, and the caller then
    // fails because it finds 1 where a comma or a closing bracket belongs.
    if (eat('0')) {
    } else if (peek() >= '1' && peek() <= '9') {
      digits();
    } else {
      return false;
    }
    if (eat('.') && !digits()) return false;
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (!eat('+')) eat('-');
      if (!digits()) return false;
    }
    return true;
  }

  bool literal(std::string_view word) {
    if (in_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // Checks and skips one value of any kind, without recursion.
  bool skip_value() {
    // Holds the opening bracket of each container not yet closed. Nesting depth therefore costs
    // heap memory rather than call stack. For [1,{"a":2}] it grows to [ and {, and is empty again
    // at the final bracket.
    std::vector<char> open;
    for (;;) {
      ws();
      // A value is expected here.
      const int c = peek();
      bool done = true;
      if (c == '{') {
        ++pos_;
        ws();
        if (!eat('}')) {
          if (!string(nullptr)) return false;
          ws();
          if (!eat(':')) return false;
          // The first name and colon are already consumed, so the outer loop continues straight at
          // the member's value.
          open.push_back('{');
          done = false;
        }
      } else if (c == '[') {
        ++pos_;
        ws();
        if (!eat(']')) {
          open.push_back('[');
          done = false;
        }
      } else if (c == '"') {
        if (!string(nullptr)) return false;
      } else if (c == 't') {
        if (!literal("true")) return false;
      } else if (c == 'f') {
        if (!literal("false")) return false;
      } else if (c == 'n') {
        if (!literal("null")) return false;
      } else if (!number()) {
        return false;
      }
      if (!done) continue;
      // After a complete value: close containers or move to the next element.
      for (;;) {
        // A container that has just been closed is itself a complete value, so this loop runs
        // again for its parent, and the scan ends once no parent is left.
        if (open.empty()) return true;
        ws();
        if (open.back() == '[') {
          // The break returns to the outer loop, which requires a value next; [1,] therefore fails
          // at the bracket.
          if (eat(',')) break;
          if (!eat(']')) return false;
          open.pop_back();
        } else {
          if (eat(',')) {
            ws();
            if (!string(nullptr)) return false;
            ws();
            if (!eat(':')) return false;
            break;
          }
          if (!eat('}')) return false;
          open.pop_back();
        }
      }
    }
  }

  std::string_view in_;
  std::size_t pos_ = 0;
};

}  // namespace

Secret base64_encode(ByteView bytes) {
  // This length includes the terminating NUL: one input byte gives four characters and a len of 5.
  const std::size_t len = sodium_base64_encoded_len(bytes.size(), kVariant);
  Secret buffer(len);
  sodium_bin2base64(reinterpret_cast<char*>(buffer.data()), len, bytes.data(), bytes.size(), kVariant);
  return Secret::copy_of(buffer.bytes().first(len - 1));  // without the terminating NUL
}

std::optional<Secret> base64_decode(std::string_view text) {
  // Room for three bytes per full group of four characters, plus three for an incomplete group.
  // Eight characters give 9 bytes, and empty text still gets a buffer of 3.
  Secret buffer(text.size() / 4 * 3 + 3);
  std::size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(buffer.data(), buffer.size(), text.data(), text.size(), nullptr, &len, &end,
                        kVariant) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  Secret exact = Secret::copy_of(buffer.bytes().first(len));
  // Only the canonical encoding is accepted: it must re-encode to the same text.
  if (!base64_encode(exact.bytes()).equals(as_bytes(text))) return std::nullopt;
  return exact;
}

bool append_json_string(Secret& out, std::string_view text) {
  // The whole text is checked before the first byte is written, which is what leaves out unchanged
  // when the answer is false.
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = utf8_sequence(text, i);
    if (n == 0) return false;
    i += n;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out.append(std::string_view("\\\"")); break;
      case '\\': out.append(std::string_view("\\\\")); break;
      case '\b': out.append(std::string_view("\\b")); break;
      case '\f': out.append(std::string_view("\\f")); break;
      case '\n': out.append(std::string_view("\\n")); break;
      case '\r': out.append(std::string_view("\\r")); break;
      case '\t': out.append(std::string_view("\\t")); break;
      default:
        if (c < 0x20) {
          const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0x0F]};
          out.append(std::string_view(esc, 6));
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
  return true;
}

std::expected<std::vector<Member>, std::string> scan_object(std::string_view text) {
  // The Scanner is temporary, but each Member's value still points into text, so the caller must
  // keep that buffer alive and unchanged while using it.
  return Scanner(text).object();
}

}  // namespace velmorant::vault::secret_text
