/*
 * Turns JSON into one fixed text and hashes it, so that two parties holding the same values get
 * the same digest whatever the member order or white space. The hash path parses the binding,
 * writes it recursively in canonical form behind a tag line and returns the SHA-256 in hex. Beside
 * it stand the time helpers, which bring wall-clock readings, JSON seconds and RFC 3339 texts to
 * the same unit, Unix milliseconds, and the check of a pinned Ed25519 key. Nothing here keeps
 * state between calls, and bad input comes back as an error or nullopt.
 */
#include "ipc/signed_message.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "common/codec.hpp"
#include "common/hash.hpp"
#include "signing/ed25519.hpp"

namespace velmorant::ipc {
namespace {

// Writes a float from its shortest round-trip digits, choosing plain or exponent form by size. The
// result goes into the binding hash, so changing a single character of this format changes the
// hash of a binding that holds a float.
void write_float(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  if (d == 0) {
    // Zero is handled apart and keeps its sign, so 0.0 and -0.0 give different texts.
    out += std::signbit(d) ? "-0.0" : "0.0";
    return;
  }
  // Shortest round-trip digits in scientific form: "d[.ddd]e[+-]x".
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  bool negative = false;
  if (sci.front() == '-') {
    negative = true;
    sci.remove_prefix(1);
  }
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  // std::from_chars accepts a minus sign but not a plus, so the plus has to go first.
  if (exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  if (negative) out.push_back('-');
  // Plain form covers 0.00001 up to just below 1e16; anything outside that range gets an exponent.
  if (exponent >= -5 && exponent <= 15) {
    if (exponent >= 0) {
      const std::size_t int_len = static_cast<std::size_t>(exponent) + 1;
      // The digits end before the decimal point: 100 has digits "1" and exponent 2, so two zeros
      // are added and ".0" marks it as a float, giving "100.0".
      if (digits.size() <= int_len) {
        out += digits;
        out.append(int_len - digits.size(), '0');
        out += ".0";
      } else {
        // The point falls inside the digits: 1234.5 has digits "12345" and exponent 3, so four
        // digits go before it.
        out += digits.substr(0, int_len);
        out.push_back('.');
        out += digits.substr(int_len);
      }
    } else {
      out += "0.";
      // 0.00001234 has exponent -5, so four zeros stand between the point and "1234".
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    }
    return;
  }
  out.push_back(digits.front());
  if (digits.size() > 1) {
    out.push_back('.');
    out += digits.substr(1);
  }
  out.push_back('e');
  out.push_back(exponent < 0 ? '-' : '+');
  // Going through an integer drops the zero padding of std::to_chars: "1.5e-07" becomes "1.5e-7".
  out += std::to_string(exponent < 0 ? -exponent : exponent);
}

// Recursion is bounded by the parser's nesting limit (json::kMaxDepth).
void write_canonical(std::string& out, const json::Value& v) {
  switch (v.type()) {
    case json::Value::value_t::null: out += "null"; return;
    case json::Value::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return;
    case json::Value::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); return;
    // Integers carry no fraction, so 1 and 1.0 differ in the canonical text, and so in the hash.
    case json::Value::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); return;
    case json::Value::value_t::number_float: write_float(out, v.get<double>()); return;
    case json::Value::value_t::string: out += json::write(v); return;
    case json::Value::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : v) {
        if (!first) out.push_back(',');
        first = false;
        write_canonical(out, element);
      }
      out.push_back(']');
      return;
    }
    case json::Value::value_t::object: {
      // Later occurrences of a name replace earlier ones; then byte order of the names.
      const auto members = json::members_by_name(v);
      out.push_back('{');
      bool first = true;
      for (const auto& [key, value] : members) {
        if (!first) out.push_back(',');
        first = false;
        // Names go through the same writer as string values, so both are escaped alike.
        out += json::write(json::Value(std::string(key)));
        out.push_back(':');
        write_canonical(out, *value);
      }
      out.push_back('}');
      return;
    }
    default: out += "null"; return;
  }
}

// Reads exactly n decimal digits at pos. It checks the length itself, so callers may pass a
// position past the end; value may be partly written when the result is false.
bool digits(std::string_view text, std::size_t pos, std::size_t n, int& value) {
  if (pos + n > text.size()) return false;
  value = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the end of the year; January and
  // February therefore belong to the year before.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146097 days, and 719468 shifts the count to 1970. For 1970-01-01, y is
  // 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

std::string canonical_json(const json::Value& value) {
  std::string out;
  write_canonical(out, value);
  return out;
}

Result<std::int64_t> now_unix_ms(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto since = now.time_since_epoch();
  // Tested before the cast, which rounds toward zero and would turn half a millisecond before 1970
  // into 0.
  if (since < system_clock::duration::zero()) return fail(SecurityError::invalid_signing_request());
  const auto ms = duration_cast<milliseconds>(since).count();
  if (ms < 0) return fail(SecurityError::invalid_signing_request());
  return static_cast<std::int64_t>(ms);
}

Result<std::int64_t> now_unix_ms() { return now_unix_ms(std::chrono::system_clock::now()); }

std::optional<std::int64_t> parse_rfc3339_unix_ms(std::string_view t) {
  // YYYY-MM-DDTHH:MM:SS[.frac](Z|+HH:MM|-HH:MM)
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The order matters: the length test comes before the direct indexing of t. Twenty characters is
  // the shortest full form, as in "2024-01-01T00:00:00Z".
  if (!digits(t, 0, 4, year) || t.size() < 20 || t[4] != '-' || !digits(t, 5, 2, month) ||
      t[7] != '-' || !digits(t, 8, 2, day) || (t[10] != 'T' && t[10] != 't' && t[10] != ' ') ||
      !digits(t, 11, 2, hour) || t[13] != ':' || !digits(t, 14, 2, minute) || t[16] != ':' ||
      !digits(t, 17, 2, second))
    return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked first because it indexes kDays. A leap second, written as :60, is
  // refused.
  if (month < 1 || month > 12 || day < 1 ||
      day > kDays[month - 1] + (month == 2 && leap(year) ? 1 : 0) || hour > 23 || minute > 59 ||
      second > 59)
    return std::nullopt;
  std::size_t pos = 19;
  std::int64_t millis = 0;
  if (pos < t.size() && t[pos] == '.') {
    ++pos;
    const std::size_t start = pos;
    int scale = 100;
    while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
      // The scale runs 100, 10, 1 and then 0, so ".1239" gives 123 and further digits are read but
      // add nothing.
      millis += (t[pos] - '0') * scale;
      scale /= 10;
      ++pos;
    }
    if (pos == start) return std::nullopt;
  }
  if (pos >= t.size()) return std::nullopt;
  std::int64_t offset_seconds = 0;
  if (t[pos] == 'Z' || t[pos] == 'z') {
    ++pos;
  } else if (t[pos] == '+' || t[pos] == '-') {
    int oh = 0, om = 0;
    // The two digits calls check their own bounds; only the colon between them needs the explicit
    // length test.
    if (!digits(t, pos + 1, 2, oh) || pos + 3 >= t.size() || t[pos + 3] != ':' ||
        !digits(t, pos + 4, 2, om) || oh > 23 || om > 59)
      return std::nullopt;
    offset_seconds = (oh * 3600 + om * 60) * (t[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return std::nullopt;
  }
  // Text left over after the zone makes the whole timestamp invalid.
  if (pos != t.size()) return std::nullopt;
  const std::int64_t days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // A local time ahead of UTC has a positive offset, which is subtracted: 12:00 at +02:00 is 10:00
  // UTC.
  const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offset_seconds;
  return seconds * 1000 + millis;
}

std::optional<std::int64_t> binding_expiry_unix_ms(const json::Value& binding) {
  if (!binding.is_object()) return std::nullopt;
  const json::Value* expires = nullptr;
  for (auto it = binding.begin(); it != binding.end(); ++it)
    if (it.key() == "expiresAt") expires = &it.value();  // the later of repeated members
  if (expires == nullptr) return std::nullopt;
  if (expires->is_number_unsigned()) {
    const auto seconds = expires->get<std::uint64_t>();
    // The limit keeps the product at or below 10000000000000, far inside the signed range.
    // Negative and fractional numbers fall through to nullopt.
    if (seconds <= 10000000000ULL) return static_cast<std::int64_t>(seconds) * 1000;
    return std::nullopt;
  }
  if (expires->is_string()) return parse_rfc3339_unix_ms(expires->get_ref<const std::string&>());
  return std::nullopt;
}

Result<std::string> authorization_binding_hash(std::string_view binding_text) {
  // The length is tested before parsing, so an oversized text costs no parsing work.
  if (binding_text.size() > kMaxBindingBytes) return fail(SecurityError::invalid_signing_request());
  auto value = json::parse(binding_text);
  if (!value) return fail(SecurityError::invalid_signing_request());
  std::string input(kBindingHashTag);
  // The line feed separates the tag from the JSON, and the signed hash depends on it.
  input.push_back('\n');
  input += canonical_json(*value);
  return codec::hex_encode(hash::sha256(as_bytes(input)));
}

std::expected<std::array<std::uint8_t, 32>, std::uint8_t> load_pinned_approval_key(
    const std::optional<std::string>& key_text) {
  if (!key_text) return std::unexpected(kPinnedKeyMissing);
  auto bytes = codec::hex_decode_any_case(*key_text);
  // The length is settled here, which the copy into the 32-byte array below relies on.
  if (!bytes || bytes->size() != 32) return std::unexpected(kPinnedKeyMalformed);
  // A weak key (not a point, or of small order) would accept forged signatures: refused.
  if (!ed25519::is_strong_public_key(*bytes)) return std::unexpected(kPinnedKeyMalformed);
  std::array<std::uint8_t, 32> key{};
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return key;
}

}  // namespace velmorant::ipc
