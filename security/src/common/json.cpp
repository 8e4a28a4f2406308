/*
 * Parses JSON text into a DOM, writes it back, and reads typed fields from objects. Objects keep
 * their members in document order, repeated names included, because the parser appends to the
 * underlying list without looking names up. What a repeated name means is decided later:
 * members_by_name and last_wins take the last value, while ObjectReader treats it as an error.
 * ObjectReader stores its first error and lets later reads fall through, so callers read the
 * fields and then call finish() for the verdict.
 */
#include "common/json.hpp"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_set>
#include <utility>

namespace velmorant::json {
namespace {

using ObjectStorage = std::vector<std::pair<const std::string, Value>>;

// Gives access to the vector beneath the DOM's ordered object type. Appending here skips the
// lookup by name that the object's own insertion does, which is what lets repeated names survive.
// The value must already be an object, or get_ref throws.
ObjectStorage& storage(Value& object) {
  return static_cast<ObjectStorage&>(object.get_ref<Value::object_t&>());
}

// A strict single-pass reader of RFC 8259 text that builds the DOM directly. It checks the
// grammar, the UTF-8 of every string and the nesting bound as it goes and stops at the first
// fault, so a refused text costs at most one pass over the bytes before the fault. Runs of
// plain characters are copied at once, numbers are converted from their bytes without an
// intermediate token, and an object's members are gathered first and stored in one
// allocation (the DOM's member list holds const names, which a growing list would copy).
// The members are gathered on one list per thread that keeps its room from one text to the
// next (up to kKeptMembers), so a large object does not pay for fresh memory twice.
using Member = std::pair<std::string, Value>;
constexpr std::size_t kKeptMembers = std::size_t{1} << 17;

// The methods return false on failure, with the message in error_, and callers pass that straight
// up. On success p_ stands just past what was read. One instance reads one text, which must
// outlive it.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text), p_(text.data()), end_(text.data() + text.size()) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() {
    // A failed parse leaves gathered members behind; cutting back to base_ removes them without
    // touching those of another Reader alive on this thread. The storage itself is released by the
    // outermost Reader, and then just when it grew past kKeptMembers.
    pending_.resize(base_);
    if (base_ == 0 && pending_.capacity() > kKeptMembers) std::vector<Member>().swap(pending_);
  }

  std::expected<Value, std::string> document() {
    Value root;
    skip_ws();
    if (!value(root, 0)) return std::unexpected(std::move(error_));
    skip_ws();
    if (p_ != end_) {
      fail("unexpected text after the value");
      return std::unexpected(std::move(error_));
    }
    return root;
  }

 private:
  // Keeps the first message and returns false so that callers can write "return fail(...)". The
  // offset counts bytes from 0 at p_, so p_ should still stand at the fault.
  bool fail(std::string_view what) {
    if (error_.empty()) {
      error_ = "invalid JSON at byte ";
      error_ += std::to_string(static_cast<std::size_t>(p_ - s_.data()));
      error_ += ": ";
      error_ += what;
    }
    return false;
  }
  // Sets the message without a byte offset. Nothing can be overwritten, since an earlier failure
  // would already have ended the parse.
  bool fail_depth() {
    error_ = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  }

  void skip_ws() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // depth: how many arrays and objects are open around this value.
  bool value(Value& out, std::size_t depth) {
    if (p_ == end_) return fail("expected a value, found the end of the text");
    // The first byte settles the kind of value. Whatever matches no case goes to number(), which
    // also reports bytes that cannot start a value.
    switch (*p_) {
      case '{': return object(out, depth);
      case '[': return array(out, depth);
      case '"': {
        std::string text;
        if (!string(text)) return false;
        out = Value(std::move(text));
        return true;
      }
      case 't': return literal("true", out, Value(true));
      case 'f': return literal("false", out, Value(false));
      case 'n': return literal("null", out, Value(nullptr));
      default: return number(out);
    }
  }

  // Does not look at what follows the word: "truex" passes here and is refused by the caller,
  // which finds x where a separator or the end should be.
  bool literal(std::string_view word, Value& out, Value v) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
      return fail("invalid literal");
    p_ += word.size();
    out = std::move(v);
    return true;
  }

  bool object(Value& out, std::size_t depth) {
    // The outermost container has depth 0, so exactly kMaxDepth nested containers are accepted and
    // the next one fails. This also bounds the recursion through value().
    if (depth >= kMaxDepth) return fail_depth();
    ++p_;  // {
    // pending_ works as a stack shared by nested objects, and this marks where this object's
    // members begin. In {"a":1,"b":{"c":2}} the inner object starts at 1, above "a", takes "c" out
    // again, and then "b" lands at 1.
    const std::size_t first = pending_.size();
    skip_ws();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
    } else {
      for (;;) {
        skip_ws();
        if (p_ == end_ || *p_ != '"') return fail("expected a member name");
        std::string key;
        if (!string(key)) return false;
        skip_ws();
        if (p_ == end_ || *p_ != ':') return fail("expected ':' after a member name");
        ++p_;
        skip_ws();
        Value v;
        if (!value(v, depth + 1)) return false;
        pending_.emplace_back(std::move(key), std::move(v));
        skip_ws();
        if (p_ == end_) return fail("unterminated object");
        if (*p_ == ',') {
          ++p_;
          // The next round insists on a quote, so a trailing comma as in {"a":1,} fails with
          // "expected a member name".
          continue;
        }
        if (*p_ == '}') {
          ++p_;
          break;
        }
        return fail("expected ',' or '}' in an object");
      }
    }
    out = Value(Value::value_t::object);
    // The exact reserve prevents any regrowth while members are moved in. Names are not compared
    // here, so duplicates stay in document order.
    auto& kept = storage(out);
    kept.reserve(pending_.size() - first);
    for (std::size_t i = first; i < pending_.size(); ++i)
      kept.emplace_back(std::move(pending_[i].first), std::move(pending_[i].second));
    // Drops the emptied entries but keeps the capacity, and restores the stack for the enclosing
    // object.
    pending_.resize(first);
    return true;
  }

  bool array(Value& out, std::size_t depth) {
    if (depth >= kMaxDepth) return fail_depth();
    ++p_;  // [
    out = Value(Value::value_t::array);
    auto& items = out.get_ref<Value::array_t&>();
    skip_ws();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      skip_ws();
      // The element is created first and filled in place. The reference stays valid during the
      // recursion because nested values write to their own element and not to this list. After a
      // comma a value is required, so [1,] fails at the bracket.
      items.emplace_back();
      if (!value(items.back(), depth + 1)) return false;
      skip_ws();
      if (p_ == end_) return fail("unterminated array");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      return fail("expected ',' or ']' in an array");
    }
  }

  static int hex(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // Expects p_ on the first of four hex digits and moves it after all four are valid, so an error
  // points at the start of the digits. "00e9" gives 0xe9.
  bool read_u(unsigned& v) {
    if (end_ - p_ < 4) return fail("incomplete \\u escape");
    v = 0;
    for (int k = 0; k < 4; ++k) {
      const int h = hex(p_[k]);
      if (h < 0) return fail("invalid \\u escape");
      v = (v << 4) | static_cast<unsigned>(h);
    }
    p_ += 4;
    return true;
  }
  // Picks the length by range: 0xE9 becomes C3 A9. The caller has already refused lone surrogates,
  // and a joined pair reaches at most 0x10FFFF.
  static void put_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // Length of the well-formed UTF-8 sequence at p_ (RFC 3629: no overlong forms, no encoded
  // surrogates, nothing past U+10FFFF), or 0.
  std::size_t utf8_length() const noexcept {
    const auto b = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    const auto cont = [&](std::ptrdiff_t i) { return (b(i) & 0xC0) == 0x80; };
    const std::ptrdiff_t left = end_ - p_;
    const unsigned c = b(0);
    // Lead bytes 80 to C1 match no branch and give 0: they are continuation bytes or could start
    // just an overlong form. Each branch tests the remaining length before it reads further bytes.
    if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
      if (left < 3 || !cont(1) || !cont(2)) return 0;
      // The second byte decides the edge cases: after E0 a value below A0 would be overlong, and
      // after ED one above 9F would encode a surrogate.
      if (c == 0xE0 && b(1) < 0xA0) return 0;
      if (c == 0xED && b(1) > 0x9F) return 0;
      return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
      if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
      // Likewise, F0 followed by less than 90 would be overlong, and F4 followed by more than 8F
      // would pass U+10FFFF.
      if (c == 0xF0 && b(1) < 0x90) return 0;
      if (c == 0xF4 && b(1) > 0x8F) return 0;
      return 4;
    }
    return 0;
  }

  // Reads names as well as values, with p_ on the opening quote. Each round copies a run of plain
  // ASCII, then handles the one byte that ended it: the closing quote, a multi-byte sequence, an
  // escape or a fault.
  bool string(std::string& out) {
    ++p_;  // "
    for (;;) {
      const char* run = p_;
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      out.append(run, static_cast<std::size_t>(p_ - run));
      if (p_ == end_) return fail("unterminated string");
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return fail("control character in a string");
      if (c >= 0x80) {
        const std::size_t n = utf8_length();
        if (n == 0) return fail("invalid UTF-8 in a string");
        out.append(p_, n);
        p_ += n;
        continue;
      }
      // A backslash.
      if (end_ - p_ < 2) return fail("incomplete escape");
      const char e = p_[1];
      // Both bytes of the escape are skipped first, so that read_u() starts on the digits.
      p_ += 2;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp = 0;
          if (!read_u(cp)) return false;
          // A low surrogate is tested first because it is valid only as the second half, which the
          // next branch consumes itself.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("unpaired surrogate escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return fail("unpaired surrogate escape");
            p_ += 2;
            if (!read_u(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("unpaired surrogate escape");
            // Joins ten bits from each half: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200,
            // which is 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          put_utf8(out, cp);
          break;
        }
        default: return fail("invalid escape");
      }
    }
  }

  // Returns false when there was no digit, which is how "1." and "1e" are refused.
  bool digits() {
    const char* start = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return p_ != start;
  }

  bool number(Value& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return fail("invalid number");
    // A leading zero stands alone. For "01" the number ends after 0 and the caller refuses the 1
    // that follows.
    if (*p_ == '0') {
      ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
      digits();
    } else {
      return fail(negative ? "invalid number" : "expected a value");
    }
    bool integral = true;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      integral = false;
      if (!digits()) return fail("invalid number");
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      integral = false;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) return fail("invalid number");
    }
    // Plain integers are stored exactly: signed when there is a minus sign, unsigned otherwise.
    // required_uint relies on this split. One that does not fit falls through to the double below,
    // so 18446744073709551616 is kept as a float.
    if (integral) {
      if (negative) {
        std::int64_t v = 0;
        const auto [end, ec] = std::from_chars(start, p_, v);
        if (ec == std::errc() && end == p_) {
          out = Value(static_cast<Value::number_integer_t>(v));
          return true;
        }
      } else {
        std::uint64_t v = 0;
        const auto [end, ec] = std::from_chars(start, p_, v);
        if (ec == std::errc() && end == p_) {
          out = Value(static_cast<Value::number_unsigned_t>(v));
          return true;
        }
      }
    }
    // A fraction, an exponent, or an integer past 64 bits: a double.
    const std::string token(start, p_);
    // Created once and reused. It fixes the decimal point as '.', whatever locale the process has
    // set. The token is a separate string because strtod_l needs a terminating NUL.
    static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const double d = ::strtod_l(token.c_str(), &end, c_locale);
    // 1e400 becomes infinity and is refused, whereas 1e-400 underflows and is accepted. p_ goes
    // back to the start so that the error offset names the number.
    if (end != token.c_str() + token.size() || !std::isfinite(d)) {
      p_ = start;
      return fail("number out of range");
    }
    out = Value(d);
    return true;
  }

  std::string_view s_;
  const char* p_;
  const char* end_;
  std::string error_;
  static thread_local std::vector<Member> pending_;
  // Read at construction: the height of the shared stack before this Reader adds to it.
  const std::size_t base_ = pending_.size();
};

thread_local std::vector<Member> Reader::pending_;

}  // namespace

std::expected<Value, std::string> parse(std::string_view text) { return Reader(text).document(); }

// Compact output without indentation, with non-ASCII characters written as they are. The strict
// handler throws if a string in the DOM is not valid UTF-8.
std::string write(const Value& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

// Looks at the members of this object alone, not at nested ones. Anything but an object has no
// duplicates.
bool has_duplicate_member(const Value& object) {
  if (!object.is_object()) return false;
  // Sorted by the first eight bytes as one number, then by the whole name: most names differ
  // within their first eight bytes, so most comparisons are one integer comparison.
  struct Key {
    std::uint64_t head;
    std::string_view name;
  };
  std::vector<Key> keys;
  keys.reserve(object.size());
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& name = it.key();
    std::uint64_t head = 0;
    const std::size_t n = std::min<std::size_t>(name.size(), 8);
    // Packs the first byte highest and pads with zeros: "id" becomes 0x6964000000000000. Padding
    // makes "a" and "a" followed by a NUL byte share a head, so the length has to be compared too.
    for (std::size_t i = 0; i < 8; ++i)
      head = (head << 8) | (i < n ? static_cast<unsigned char>(name[i]) : 0u);
    keys.push_back({head, name});
  }
  // Names of equal first bytes and length that are at most eight bytes long are equal: only
  // longer ones are compared past their eighth byte.
  const auto tail = [](const Key& k) { return k.name.size() > 8 ? k.name.substr(8) : std::string_view(); };
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    return a.name.size() > 8 && tail(a) < tail(b);
  });
  // Sorting has put equal names side by side, so comparing neighbours is enough.
  return std::adjacent_find(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
           return a.head == b.head && a.name.size() == b.name.size() && tail(a) == tail(b);
         }) != keys.end();
}

// Walks the whole object, since a lookup by name would stop at the first match. The pointers are
// in document order and point into the object, so they last until it is changed or destroyed.
std::vector<const Value*> members_named(const Value& object, std::string_view name) {
  std::vector<const Value*> out;
  if (!object.is_object()) return out;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.key() == name) out.push_back(&it.value());
  return out;
}

namespace {

// For each distinct member name: the index of its first and of its last occurrence, in
// ascending byte order of the names.
struct NameSpan {
  std::string_view name;
  std::size_t first;
  std::size_t last;
};

// Expects an object. For {"b":1,"a":2,"b":3} it gives a with 1 and 1, then b with 0 and 2. The
// names are views into the object.
std::vector<NameSpan> name_spans(const Value& object) {
  std::vector<std::pair<std::string_view, std::size_t>> keys;
  keys.reserve(object.size());
  std::size_t i = 0;
  for (auto it = object.begin(); it != object.end(); ++it) keys.emplace_back(it.key(), i++);
  // Sorting the pairs orders equal names by position.
  std::sort(keys.begin(), keys.end());
  std::vector<NameSpan> spans;
  for (const auto& [name, index] : keys) {
    if (!spans.empty() && spans.back().name == name)
      spans.back().last = index;
    else
      spans.push_back({name, index, index});
  }
  return spans;
}

}  // namespace

// One entry per distinct name, in byte order of the names, with the value of its last occurrence.
// Names and pointers refer to the object's own storage, so adding a member to it can invalidate
// them.
std::vector<std::pair<std::string_view, const Value*>> members_by_name(const Value& object) {
  std::vector<std::pair<std::string_view, const Value*>> out;
  if (!object.is_object()) return out;
  const auto& members = static_cast<const ObjectStorage&>(object.get_ref<const Value::object_t&>());
  const auto spans = name_spans(object);
  out.reserve(spans.size());
  for (const auto& span : spans) out.emplace_back(span.name, &members[span.last].second);
  return out;
}

// Returns a copy in which each object, at every level, has unique names. A repeated name keeps its
// first position and takes its last value: {"b":1,"a":2,"b":3} becomes {"b":3,"a":2}. The
// recursion is as deep as the value is nested.
Value last_wins(const Value& value) {
  if (value.is_array()) {
    Value out = Value::array();
    auto& elements = out.get_ref<Value::array_t&>();
    elements.reserve(value.size());
    for (const auto& element : value) elements.push_back(last_wins(element));
    return out;
  }
  if (!value.is_object()) return value;
  const auto& members = static_cast<const ObjectStorage&>(value.get_ref<const Value::object_t&>());
  auto spans = name_spans(value);
  // Back to document order of the first occurrences.
  std::sort(spans.begin(), spans.end(), [](const NameSpan& a, const NameSpan& b) { return a.first < b.first; });
  Value out = Value::object();
  auto& kept = storage(out);
  kept.reserve(spans.size());
  // The earlier values of a repeated name are skipped here, so they are not copied or descended
  // into.
  for (const auto& span : spans)
    kept.emplace_back(members[span.first].first, last_wins(members[span.last].second));
  return out;
}

// Starts an object when given null; a value of another type makes get_ref throw. An existing
// member of the same name stays, and the new one is added after it.
void append_member(Value& object, std::string key, Value value) {
  if (object.is_null()) object = Value::object();
  storage(object).emplace_back(std::move(key), std::move(value));
}

std::string type_phrase(const Value& value) {
  switch (value.type()) {
    case Value::value_t::null: return "null";
    case Value::value_t::boolean: return "a boolean";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned: return "an integer";
    case Value::value_t::number_float: return "a float";
    case Value::value_t::string: return "a string";
    case Value::value_t::array: return "an array";
    case Value::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

// A value that is not an object is recorded as an error and not thrown. The reads that follow then
// yield nothing or their fallback, and finish() reports this first error.
ObjectReader::ObjectReader(const Value& value, std::string record_name, UnknownKeys unknown,
                           std::vector<std::string> known_keys)
    : value_(value), record_(std::move(record_name)), unknown_(unknown), known_(std::move(known_keys)) {
  if (!value_.is_object())
    fail("invalid type: " + type_phrase(value_) + ", expected " + record_ + " as an object");
}

// The first error wins, so a later failure that follows from it cannot hide the cause.
void ObjectReader::fail(std::string message) {
  if (!error_) error_ = std::move(message);
}

// A null result means that the field is absent or that an error is set; finish() tells the two
// apart. A repeated name is an error even if its values are equal.
const Value* ObjectReader::get(std::string_view key) {
  if (error_) return nullptr;
  const auto found = members_named(value_, key);
  if (found.size() > 1) {
    fail("duplicate field `" + std::string(key) + "` in " + record_);
    return nullptr;
  }
  return found.empty() ? nullptr : found.front();
}

const Value* ObjectReader::required(std::string_view key) {
  if (error_) return nullptr;
  const Value* v = get(key);
  // If get() failed on a duplicate, this call changes nothing, because fail() keeps the earlier
  // message.
  if (v == nullptr) fail("missing field `" + std::string(key) + "` in " + record_);
  return v;
}

namespace {
std::string wrong_type(std::string_view key, const Value& v, std::string_view expected) {
  return "invalid type for `" + std::string(key) + "`: " + type_phrase(v) + ", expected " +
         std::string(expected);
}
}  // namespace

std::optional<std::string> ObjectReader::required_string(std::string_view key) {
  const Value* v = required(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) {
    fail(wrong_type(key, *v, "a string"));
    return std::nullopt;
  }
  return v->get<std::string>();
}

std::optional<std::string> ObjectReader::optional_string(std::string_view key) {
  const Value* v = get(key);
  // An explicit null counts as absent here, while string_or and bool_or treat null as a wrong
  // type.
  if (v == nullptr || v->is_null()) return std::nullopt;
  if (!v->is_string()) {
    fail(wrong_type(key, *v, "a string or null"));
    return std::nullopt;
  }
  return v->get<std::string>();
}

// The fallback serves for an absent field and also after an error, so the result means little
// until finish() has reported none.
std::string ObjectReader::string_or(std::string_view key, std::string fallback) {
  const Value* v = get(key);
  if (v == nullptr) return fallback;
  if (!v->is_string()) {
    fail(wrong_type(key, *v, "a string"));
    return fallback;
  }
  return v->get<std::string>();
}

std::optional<bool> ObjectReader::required_bool(std::string_view key) {
  const Value* v = required(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_boolean()) {
    fail(wrong_type(key, *v, "a boolean"));
    return std::nullopt;
  }
  return v->get<bool>();
}

bool ObjectReader::bool_or(std::string_view key, bool fallback) {
  const Value* v = get(key);
  if (v == nullptr) return fallback;
  if (!v->is_boolean()) {
    fail(wrong_type(key, *v, "a boolean"));
    return fallback;
  }
  return v->get<bool>();
}

std::optional<std::int64_t> ObjectReader::required_int(std::string_view key, std::int64_t min,
                                                       std::int64_t max) {
  const Value* v = required(key);
  if (v == nullptr) return std::nullopt;
  const std::string range = "an integer from " + std::to_string(min) + " to " + std::to_string(max);
  // Tested before is_number_integer, which is true for unsigned values as well.
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    // The bound is checked before the cast: 9223372036854775808 fits in the unsigned type but
    // would turn negative as int64.
    if (u <= static_cast<std::uint64_t>(INT64_MAX) && static_cast<std::int64_t>(u) >= min &&
        static_cast<std::int64_t>(u) <= max)
      return static_cast<std::int64_t>(u);
    fail("invalid value for `" + std::string(key) + "`: " + std::to_string(u) + ", expected " + range);
    return std::nullopt;
  }
  if (v->is_number_integer()) {
    const auto i = v->get<std::int64_t>();
    if (i >= min && i <= max) return i;
    fail("invalid value for `" + std::string(key) + "`: " + std::to_string(i) + ", expected " + range);
    return std::nullopt;
  }
  fail(wrong_type(key, *v, range));
  return std::nullopt;
}

std::optional<std::uint64_t> ObjectReader::required_uint(std::string_view key, std::uint64_t max) {
  const Value* v = required(key);
  if (v == nullptr) return std::nullopt;
  // Accepts the unsigned kind alone, which is what the parser stores for integers written without
  // a minus sign. "-1" and "-0" are therefore reported as a wrong type.
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    if (u <= max) return u;
    fail("invalid value for `" + std::string(key) + "`: " + std::to_string(u) +
         ", expected an integer up to " + std::to_string(max));
    return std::nullopt;
  }
  fail(wrong_type(key, *v, "a non-negative integer"));
  return std::nullopt;
}

// Call this after the fields have been read, and use their values if it returns nullopt. It also
// covers members that were not asked for: repeated names are reported first, then unknown ones if
// they are refused.
std::optional<std::string> ObjectReader::finish() {
  // The quick check settles the usual case. Finding which name to report needs a second pass with
  // a set, run just when a duplicate exists.
  if (!error_ && has_duplicate_member(value_)) {
    // The first member, in document order, whose name came before.
    std::unordered_set<std::string_view> seen;
    seen.reserve(value_.size());
    for (auto it = value_.begin(); it != value_.end(); ++it) {
      if (!seen.insert(it.key()).second) {
        fail("duplicate field `" + it.key() + "` in " + record_);
        break;
      }
    }
  }
  if (!error_ && unknown_ == UnknownKeys::Refuse) {
    for (auto it = value_.begin(); it != value_.end(); ++it) {
      // Names are matched exactly against the list given to the constructor, so a field that is
      // read but not listed there is still refused.
      if (std::find(known_.begin(), known_.end(), it.key()) == known_.end()) {
        fail("unknown field `" + it.key() + "` in " + record_);
        break;
      }
    }
  }
  return error_;
}

}  // namespace velmorant::json
