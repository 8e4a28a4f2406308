#pragma once
// The strict JSON layer: our own reader of the text, nlohmann-json's DOM and writer.
//
// parse() reads exactly one JSON value (RFC 8259; surrounding white space allowed, nothing
// after it; strings must be well-formed UTF-8 and their escapes paired) into an ordered DOM
// in one pass, stopping at the first fault. The DOM KEEPS a member given twice, in order, so each reader
// decides: records refuse it (ObjectReader), maps keep the later value (last_wins), and a
// check can look at every occurrence (members_named). Integers that fit 64 bits stay
// integers (unsigned when non-negative), every other number is a double.
//
// Nesting is bounded (kMaxDepth): parse() refuses a deeper text as invalid input before any
// value is built, so every walk over a parsed value (here and in the readers above it) may
// recurse without exhausting the stack.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::json {

using Value = nlohmann::ordered_json;

// Deepest nesting of arrays and objects parse() accepts. The records this program reads nest
// at most five levels; 64 leaves ample room and keeps recursive walks a few KiB of stack.
inline constexpr std::size_t kMaxDepth = 64;

std::expected<Value, std::string> parse(std::string_view text);

// Compact text (no blanks), members in DOM order, non-ASCII written as UTF-8.
std::string write(const Value& value);

// True when an object has a member name twice (this level only).
bool has_duplicate_member(const Value& object);
// Every value given under the name, in order (empty for a non-object).
std::vector<const Value*> members_named(const Value& object, std::string_view name);
// A copy in which, at every level, a repeated member keeps its later value
// (at the position of its first occurrence). O(n log n) in the members of an object.
Value last_wins(const Value& value);

// An object's members with repeated names resolved (the later value wins), in ascending
// byte order of their names. Empty for a non-object. O(n log n).
std::vector<std::pair<std::string_view, const Value*>> members_by_name(const Value& object);

// Adds a member without looking for an earlier one of the same name (builds test
// fixtures and mirrors what the parser keeps).
void append_member(Value& object, std::string key, Value value);

// Name of a value's type for messages: "null", "a boolean", "an integer", "a float", ...
std::string type_phrase(const Value& value);

enum class UnknownKeys { Skip, Refuse };

// Reads a record given as a JSON object, member by member, in the record's field order.
// The first failure wins and is kept as a message; later calls do nothing.
//
//   ObjectReader r(value, "PublicWalletInfo", UnknownKeys::Skip);
//   auto id = r.required_string("wallet_id");
//   ...
//   if (auto err = r.finish()) return fail(*err);
class ObjectReader {
 public:
  ObjectReader(const Value& value, std::string record_name, UnknownKeys unknown,
               std::vector<std::string> known_keys);

  bool ok() const noexcept { return !error_; }
  const std::optional<std::string>& error() const noexcept { return error_; }
  // Sets a failure if none is set yet.
  void fail(std::string message);

  // The member's value, or nullptr when absent. A repeated member fails.
  const Value* get(std::string_view key);

  std::optional<std::string> required_string(std::string_view key);
  std::optional<std::string> optional_string(std::string_view key);  // null counts as absent
  std::string string_or(std::string_view key, std::string fallback);
  std::optional<bool> required_bool(std::string_view key);
  bool bool_or(std::string_view key, bool fallback);
  // Integer members: JSON integers only (1.0 is refused), within [min, max].
  std::optional<std::int64_t> required_int(std::string_view key, std::int64_t min,
                                           std::int64_t max);
  std::optional<std::uint64_t> required_uint(std::string_view key, std::uint64_t max = UINT64_MAX);
  const Value* required(std::string_view key);

  // Checks what the record as a whole must satisfy (unknown keys) and returns the
  // first failure, if any.
  std::optional<std::string> finish();

 private:
  const Value& value_;
  std::string record_;
  UnknownKeys unknown_;
  std::vector<std::string> known_;
  std::optional<std::string> error_;
};

}  // namespace velmorant::json
