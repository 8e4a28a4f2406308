/*
 * Matches a JSON object or array against a table of fields and returns pointers to the accepted
 * values in table order, or a message for the first problem met. read() chooses the form and
 * check() tests the values, which is why the typed getters at the end do no checking of their own.
 * The pointers lead into the caller's JSON value, which must stay alive and unchanged while they
 * are in use.
 */
#include "signing/intent_fields.hpp"

#include <algorithm>

namespace velmorant::signing::intent_fields {
namespace {

// An optional field may be null in both forms. It may be left out of an object, but in an array it
// still needs its place.
bool is_optional(Type type) { return type == Type::optional_text || type == Type::optional_boolean; }

// check() asks this only for integer types, so the default branch stands for u32.
std::uint64_t max_of(Type type) {
  switch (type) {
    case Type::u8: return UINT8_MAX;
    case Type::u16: return UINT16_MAX;
    default: return UINT32_MAX;
  }
}

std::string expected_text(Type type) {
  switch (type) {
    case Type::u8: return "u8";
    case Type::u16: return "u16";
    case Type::u32: return "u32";
    case Type::text:
    case Type::optional_text: return "a string";
    case Type::boolean:
    case Type::optional_boolean: return "a boolean";
  }
  return "a value";
}

// How a JSON value is named in a type or value failure.
std::string unexpected(const json::Value& v) {
  switch (v.type()) {
    case json::Value::value_t::null: return "null";
    case json::Value::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    // Unsigned and signed storage are read by their own types, so a value too large for int64 and
    // a negative one such as -1 both print correctly.
    case json::Value::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case json::Value::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case json::Value::value_t::number_float: return "floating point `" + json::write(v) + "`";
    case json::Value::value_t::string: return "string " + json::write(v);
    case json::Value::value_t::array: return "sequence";
    case json::Value::value_t::object: return "map";
    default: return "value";
  }
}

// Checks one value against its field's type; an empty result means it fits.
std::optional<std::string> check(const json::Value& v, Type type) {
  // For a required type, null goes on to the switch, matches no case's test and is reported as an
  // invalid type.
  if (is_optional(type) && v.is_null()) return std::nullopt;
  switch (type) {
    case Type::u8:
    case Type::u16:
    case Type::u32:
      // Signed and unsigned storage both count (a DOM built in code may hold either).
      if (v.is_number_integer()) {
        // A stored negative is ruled out before the unsigned read, which would wrap it. For u8,
        // 255 fits, while 256 and -1 give the invalid value message; 1.0 is stored as a float and
        // gives the invalid type message instead.
        const bool fits = (v.is_number_unsigned() || v.get<std::int64_t>() >= 0) &&
                          v.get<std::uint64_t>() <= max_of(type);
        if (fits) return std::nullopt;
        return "invalid value: " + unexpected(v) + ", expected " + expected_text(type);
      }
      break;
    case Type::text:
    case Type::optional_text:
      if (v.is_string()) return std::nullopt;
      break;
    case Type::boolean:
    case Type::optional_boolean:
      if (v.is_boolean()) return std::nullopt;
      break;
  }
  return "invalid type: " + unexpected(v) + ", expected " + expected_text(type);
}

std::expected<Values, std::string> read_array(const json::Value& array, std::string_view record,
                                              std::span<const Field> fields) {
  const std::size_t size = array.size();
  Values out(fields.size(), nullptr);
  // Values are checked as they are reached, so a mistyped one is reported before a wrong length.
  // With 17 fields, 16 good values fail with "invalid length 16", and 18 values fail only after
  // the first 17 have passed.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i >= size)
      return std::unexpected("invalid length " + std::to_string(size) + ", expected struct " +
                             std::string(record) + " with " + std::to_string(fields.size()) +
                             " elements");
    const json::Value& v = array[i];
    if (auto err = check(v, fields[i].type)) return std::unexpected(*err);
    // A null that gets past check() belongs to an optional field. Its slot stays nullptr, the same
    // as for a member absent from an object.
    if (!v.is_null()) out[i] = &v;
  }
  if (size > fields.size())
    return std::unexpected("invalid length " + std::to_string(size) +
                           ", expected fewer elements in array");
  return out;
}

std::expected<Values, std::string> read_object(const json::Value& object,
                                               std::span<const Field> fields) {
  Values out(fields.size(), nullptr);
  // Kept apart from out because a null optional member leaves its slot nullptr; going by out
  // alone, a second fee_exempt after a null one would not be noticed as a duplicate.
  std::vector<bool> seen(fields.size(), false);
  // Members in the order given: the first duplicate or mistyped known member fails.
  for (auto it = object.begin(); it != object.end(); ++it) {
    const auto found = std::find_if(fields.begin(), fields.end(),
                                    [&](const Field& f) { return f.key == it.key(); });
    if (found == fields.end()) continue;  // not ours: skipped without a look at its value
    const auto i = static_cast<std::size_t>(found - fields.begin());
    if (seen[i]) return std::unexpected("duplicate field `" + it.key() + "`");
    seen[i] = true;
    if (auto err = check(it.value(), found->type)) return std::unexpected(*err);
    if (!it.value().is_null()) out[i] = &it.value();
  }
  // Runs after the members have passed, so a duplicate or mistyped member is reported before a
  // missing one. Of several missing fields, the first in table order is named.
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (!seen[i] && !is_optional(fields[i].type))
      return std::unexpected("missing field `" + std::string(fields[i].key) + "`");
  return out;
}

}  // namespace

std::expected<Values, std::string> read(const json::Value& value, std::string_view record,
                                        std::span<const Field> fields) {
  if (value.is_object()) return read_object(value, fields);
  if (value.is_array()) return read_array(value, record, fields);
  return std::unexpected("invalid type: " + unexpected(value) + ", expected struct " + std::string(record));
}

// Dereferences without a test, so it is for required fields only, where a successful read() leaves
// no nullptr.
std::string text(const json::Value* value) { return value->get<std::string>(); }

std::optional<std::string> optional_text(const json::Value* value) {
  // Absent and null both arrive as nullptr, so the caller can't tell them apart.
  if (value == nullptr) return std::nullopt;
  return value->get<std::string>();
}

bool boolean(const json::Value* value) { return value->get<bool>(); }

std::optional<bool> optional_boolean(const json::Value* value) {
  if (value == nullptr) return std::nullopt;
  return value->get<bool>();
}

// Serves all three integer types. The caller narrows the result, which loses nothing when its type
// matches the field's, because read() has checked the range.
std::uint64_t integer(const json::Value* value) { return value->get<std::uint64_t>(); }

}  // namespace velmorant::signing::intent_fields
