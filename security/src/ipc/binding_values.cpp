/*
 * Parses a binding, looks up its members and compares JSON values. The readers accept the null
 * pointer that a failed lookup returns, so calls can be nested without a check in between.
 * Returned pointers refer into the caller's JSON value and are valid only while that value lives
 * unchanged. Amounts are converted with overflow checks, so a number that does not fit is refused
 * and does not wrap.
 */
#include "ipc/binding_values.hpp"

#include <limits>

#include "ipc/signed_message.hpp"

namespace velmorant::ipc {

Result<json::Value> parse_binding(std::string_view text) {
  // The length is tested before parsing, so an oversized text costs no parse. Exactly
  // kMaxBindingBytes is still accepted.
  if (text.size() > kMaxBindingBytes) return fail(SecurityError::invalid_signing_request());
  auto value = json::parse(text);
  if (!value) return fail(SecurityError::invalid_signing_request());
  // Repeated members have to be resolved before the value is used, because json_equal refuses an
  // object that still has them.
  return json::last_wins(*value);
}

const json::Value* member(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  // The scan goes on after a hit, so the last of several equal keys wins: "a":1 followed by "a":2
  // gives the 2.
  const json::Value* found = nullptr;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.key() == key) found = &it.value();
  return found;
}

const std::string* string_member(const json::Value& object, std::string_view key) {
  const json::Value* v = member(object, key);
  if (v == nullptr || !v->is_string()) return nullptr;
  return &v->get_ref<const std::string&>();
}

std::optional<std::uint64_t> read_json_uint(const json::Value* value) {
  if (value == nullptr) return std::nullopt;
  // Unsigned values must be taken first: is_number_integer() is true for them too, and one above
  // the signed 64-bit maximum would not survive the signed read below.
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value->is_number_integer()) {
    const auto signed_value = value->get<std::int64_t>();
    if (signed_value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(signed_value);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> read_amount(const json::Value* value) {
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) return read_json_uint(value);
  std::string_view text = value->get_ref<const std::string&>();
  // One sign at most is removed: "+5" reads as 5, while "++5" and "-5" fail at the digit test and
  // a lone "+" is left empty. Leading zeros are allowed, so "007" is 7.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t out = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Both steps can overflow. 18446744073709551615 still fits; for 18446744073709551616 the
    // multiplication passes and adding the last digit fails.
    if (__builtin_mul_overflow(out, std::uint64_t{10}, &out)) return std::nullopt;
    if (__builtin_add_overflow(out, static_cast<std::uint64_t>(c - '0'), &out)) return std::nullopt;
  }
  return out;
}

namespace {

bool integer_equal(const json::Value& a, const json::Value& b) {
  const bool a_unsigned = a.is_number_unsigned();
  const bool b_unsigned = b.is_number_unsigned();
  if (a_unsigned && b_unsigned) return a.get<std::uint64_t>() == b.get<std::uint64_t>();
  if (!a_unsigned && !b_unsigned) return a.get<std::int64_t>() == b.get<std::int64_t>();
  const json::Value& u = a_unsigned ? a : b;
  const json::Value& s = a_unsigned ? b : a;
  const auto signed_value = s.get<std::int64_t>();
  // The sign is tested before the cast, since -1 would otherwise turn into 18446744073709551615
  // and equal that unsigned number.
  return signed_value >= 0 && static_cast<std::uint64_t>(signed_value) == u.get<std::uint64_t>();
}

}  // namespace

// Recursion is bounded by the parser's nesting limit (json::kMaxDepth).
bool json_equal(const json::Value& a, const json::Value& b) {
  // Integers are settled before the types are compared, because the same number may be stored
  // signed on one side and unsigned on the other. An integer 5 against a float 5.0 ends here as
  // unequal.
  if (a.is_number_integer() || b.is_number_integer()) {
    return a.is_number_integer() && b.is_number_integer() && integer_equal(a, b);
  }
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case json::Value::value_t::null:
      return true;
    case json::Value::value_t::boolean:
      return a.get<bool>() == b.get<bool>();
    case json::Value::value_t::number_float:
      return a.get<double>() == b.get<double>();
    case json::Value::value_t::string:
      return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    case json::Value::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!json_equal(a[i], b[i])) return false;
      return true;
    }
    case json::Value::value_t::object: {
      // Members are paired by their position after sorting, which needs unique names. An object
      // with a repeated name therefore equals nothing, not even itself.
      if (a.size() != b.size() || json::has_duplicate_member(a) || json::has_duplicate_member(b)) return false;
      // Both sorted by name: equal objects pair up member by member.
      const auto a_members = json::members_by_name(a);
      const auto b_members = json::members_by_name(b);
      for (std::size_t i = 0; i < a_members.size(); ++i) {
        if (a_members[i].first != b_members[i].first) return false;
        if (!json_equal(*a_members[i].second, *b_members[i].second)) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  // Only A to Z are folded, whatever the locale; bytes outside ASCII are compared as they are.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace velmorant::ipc
