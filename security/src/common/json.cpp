#include "common/json.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

namespace velmorant::json {
namespace {

using ObjectStorage = std::vector<std::pair<const std::string, Value>>;

ObjectStorage& storage(Value& object) {
  return static_cast<ObjectStorage&>(object.get_ref<Value::object_t&>());
}

// Builds the DOM from SAX events, keeping repeated members.
class DomBuilder {
 public:
  using number_integer_t = Value::number_integer_t;
  using number_unsigned_t = Value::number_unsigned_t;
  using number_float_t = Value::number_float_t;
  using string_t = Value::string_t;
  using binary_t = Value::binary_t;

  bool null() { return put(Value(nullptr)); }
  bool boolean(bool v) { return put(Value(v)); }
  bool number_integer(number_integer_t v) { return put(Value(v)); }
  bool number_unsigned(number_unsigned_t v) { return put(Value(v)); }
  bool number_float(number_float_t v, const string_t&) { return put(Value(v)); }
  bool string(string_t& v) { return put(Value(std::move(v))); }
  bool binary(binary_t&) { return false; }

  bool start_object(std::size_t) {
    if (too_deep()) return false;
    stack_.push_back(place(Value(Value::value_t::object)));
    return true;
  }
  bool key(string_t& k) {
    Value* object = stack_.back();
    storage(*object).emplace_back(std::move(k), Value());
    pending_ = &storage(*object).back().second;
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    if (too_deep()) return false;
    stack_.push_back(place(Value(Value::value_t::array)));
    return true;
  }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    error_ = ex.what();
    return false;
  }

  Value root;
  std::string error_;

 private:
  bool too_deep() {
    if (stack_.size() < kMaxDepth) return false;
    error_ = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
    return true;
  }

  // Puts a value where the grammar says it goes; returns where it now lives.
  Value* place(Value v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    Value* parent = stack_.back();
    if (parent->is_array()) {
      parent->get_ref<Value::array_t&>().push_back(std::move(v));
      return &parent->get_ref<Value::array_t&>().back();
    }
    *pending_ = std::move(v);
    return pending_;
  }
  bool put(Value v) {
    place(std::move(v));
    return true;
  }

  std::vector<Value*> stack_;
  Value* pending_ = nullptr;
};

std::string strip_library_prefix(std::string message) {
  // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." → "parse error ..."
  if (message.starts_with("[json.exception.")) {
    const auto close = message.find("] ");
    if (close != std::string::npos) message.erase(0, close + 2);
  }
  return message;
}

}  // namespace

std::expected<Value, std::string> parse(std::string_view text) {
  DomBuilder builder;
  bool ok = false;
  try {
    ok = Value::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                          /*strict=*/true, /*ignore_comments=*/false);
  } catch (const nlohmann::json::exception& ex) {
    return std::unexpected(strip_library_prefix(ex.what()));
  }
  if (!ok) {
    return std::unexpected(builder.error_.empty() ? std::string("invalid JSON")
                                                  : strip_library_prefix(builder.error_));
  }
  return std::move(builder.root);
}

std::string write(const Value& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

bool has_duplicate_member(const Value& object) {
  if (!object.is_object()) return false;
  std::vector<std::string_view> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.emplace_back(it.key());
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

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

std::vector<std::pair<std::string_view, const Value*>> members_by_name(const Value& object) {
  std::vector<std::pair<std::string_view, const Value*>> out;
  if (!object.is_object()) return out;
  const auto& members = static_cast<const ObjectStorage&>(object.get_ref<const Value::object_t&>());
  const auto spans = name_spans(object);
  out.reserve(spans.size());
  for (const auto& span : spans) out.emplace_back(span.name, &members[span.last].second);
  return out;
}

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
  for (const auto& span : spans)
    kept.emplace_back(members[span.first].first, last_wins(members[span.last].second));
  return out;
}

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

ObjectReader::ObjectReader(const Value& value, std::string record_name, UnknownKeys unknown,
                           std::vector<std::string> known_keys)
    : value_(value), record_(std::move(record_name)), unknown_(unknown), known_(std::move(known_keys)) {
  if (!value_.is_object())
    fail("invalid type: " + type_phrase(value_) + ", expected " + record_ + " as an object");
}

void ObjectReader::fail(std::string message) {
  if (!error_) error_ = std::move(message);
}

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
  if (v == nullptr || v->is_null()) return std::nullopt;
  if (!v->is_string()) {
    fail(wrong_type(key, *v, "a string or null"));
    return std::nullopt;
  }
  return v->get<std::string>();
}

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
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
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

std::optional<std::string> ObjectReader::finish() {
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
      if (std::find(known_.begin(), known_.end(), it.key()) == known_.end()) {
        fail("unknown field `" + it.key() + "` in " + record_);
        break;
      }
    }
  }
  return error_;
}

}  // namespace velmorant::json
