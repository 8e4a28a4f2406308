/*
 * Checks a parsed JSON record against a field list and then hands out its values by field
 * position. The constructor matches the object or array to the list and keeps one pointer per
 * field; the typed getters fetch that pointer through slot() and check the JSON type at the time
 * of the read. Both stages report through one stored error, so a caller can make a run of reads
 * and look at ok() once afterwards. The pointers lead into the caller's document, which must
 * outlive the reader and stay unchanged meanwhile.
 */
#include "vault/strict_record.hpp"

#include <algorithm>

#include "common/wipe.hpp"

namespace velmorant::strict_record {
namespace {

std::string expected_list(const std::vector<std::string_view>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out.push_back('`');
    out.append(names[i]);
    out.push_back('`');
  }
  return out;
}

}  // namespace

Reader::Reader(const json::Value& value, std::string_view record, std::initializer_list<Field> fields)
    : record_(record) {
  // Only views are stored, so the characters of the names must live as long as the reader, as
  // those of string literals do.
  for (const auto& f : fields) names_.push_back(f.name);
  values_.assign(names_.size(), nullptr);

  // The optional flag plays no part in the array form: three fields need exactly three elements.
  if (value.is_array()) {
    if (value.size() != names_.size()) {
      fail("invalid length " + std::to_string(value.size()) + ", expected " + record_ + " with " +
           std::to_string(names_.size()) + " elements");
      return;
    }
    for (std::size_t i = 0; i < names_.size(); ++i) values_[i] = &value[i];
    return;
  }
  if (!value.is_object()) {
    fail("invalid type: " + json::type_phrase(value) + ", expected " + record_);
    return;
  }
  for (auto it = value.begin(); it != value.end(); ++it) {
    const auto found = std::find(names_.begin(), names_.end(), std::string_view(it.key()));
    if (found == names_.end()) {
      fail("unknown field `" + it.key() + "` in " + record_ + ", expected one of " +
           expected_list(names_));
      return;
    }
    const auto i = static_cast<std::size_t>(found - names_.begin());
    // A member holding JSON null also has a non-null pointer, so it counts as present both here
    // and in the check for missing fields.
    if (values_[i] != nullptr) {
      fail("duplicate field `" + it.key() + "` in " + record_);
      return;
    }
    values_[i] = &it.value();
  }
  std::size_t i = 0;
  for (const auto& f : fields) {
    if (values_[i] == nullptr && !f.optional) {
      fail("missing field `" + std::string(f.name) + "` in " + record_);
      return;
    }
    ++i;
  }
}

void Reader::fail(std::string message) {
  if (!error_) error_ = std::move(message);
}

const json::Value* Reader::slot(std::size_t i) {
  // A nullptr from here is not a new failure: it also stands for an absent optional field, so
  // getters pass it on without a message.
  if (error_ || i >= values_.size()) return nullptr;
  return values_[i];
}

void Reader::wrong_type(std::size_t i, const json::Value& v, std::string_view expected) {
  fail("invalid type for `" + std::string(names_[i]) + "` in " + record_ + ": " +
       json::type_phrase(v) + ", expected " + std::string(expected));
}

const std::string* Reader::string(std::size_t i) {
  const json::Value* v = slot(i);
  if (v == nullptr) return nullptr;
  if (!v->is_string()) {
    wrong_type(i, *v, "a string");
    return nullptr;
  }
  return &v->get_ref<const std::string&>();
}

const std::string* Reader::string_or_null(std::size_t i) {
  const json::Value* v = slot(i);
  if (v == nullptr || v->is_null()) return nullptr;
  if (!v->is_string()) {
    wrong_type(i, *v, "a string or null");
    return nullptr;
  }
  return &v->get_ref<const std::string&>();
}

std::optional<std::uint8_t> Reader::u8(std::size_t i) {
  const json::Value* v = slot(i);
  if (v == nullptr) return std::nullopt;
  // The range is checked at 64 bits before narrowing, since 256 would otherwise become 0. A
  // negative number or 1.0 is not stored as unsigned and is refused.
  if (v->is_number_unsigned() && v->get<std::uint64_t>() <= 255)
    return static_cast<std::uint8_t>(v->get<std::uint64_t>());
  wrong_type(i, *v, "an integer from 0 to 255");
  return std::nullopt;
}

std::optional<std::int64_t> Reader::i64(std::size_t i) {
  const json::Value* v = slot(i);
  if (v == nullptr) return std::nullopt;
  if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
  // INT64_MAX itself passes; one more is refused, where a bare cast would turn it negative.
  if (v->is_number_unsigned() && v->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(v->get<std::uint64_t>());
  wrong_type(i, *v, "a signed 64-bit integer");
  return std::nullopt;
}

std::optional<bool> Reader::boolean(std::size_t i) {
  const json::Value* v = slot(i);
  if (v == nullptr) return std::nullopt;
  if (!v->is_boolean()) {
    wrong_type(i, *v, "a boolean");
    return std::nullopt;
  }
  return v->get<bool>();
}

const json::Value* Reader::array(std::size_t i) {
  const json::Value* v = slot(i);
  if (v == nullptr) return nullptr;
  if (!v->is_array()) {
    wrong_type(i, *v, "an array");
    return nullptr;
  }
  return v;
}

// Recursion is bounded by the parser's nesting limit (json::kMaxDepth).
void wipe_strings(json::Value& value) noexcept {
  if (value.is_string()) {
    // The reference reaches the document's own string; a copy would leave the original text in
    // place.
    wipe_string(value.get_ref<std::string&>());
  } else if (value.is_array()) {
    for (auto& element : value) wipe_strings(element);
  } else if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) wipe_strings(it.value());
  }
}

}  // namespace velmorant::strict_record
