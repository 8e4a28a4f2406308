#pragma once
// Reads the members of a transfer intent from JSON, given either as an object (members by
// exact key, unknown keys skipped unseen, a known key given twice refused) or as an array
// holding the values by position. Shared by the two intent records.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"

namespace velmorant::signing::intent_fields {

enum class Type : std::uint8_t { u8, u16, u32, text, boolean, optional_text, optional_boolean };

struct Field {
  std::string_view key;
  Type type;
};

// One value per field, in field order; nullptr where an optional field is absent or null.
// Every value returned has the field's JSON type and lies in the field's integer range.
using Values = std::vector<const json::Value*>;

// `record` is the record's name as the messages show it ("TransactionIntent").
std::expected<Values, std::string> read(const json::Value& value, std::string_view record,
                                        std::span<const Field> fields);

// Typed access to a value that read() has checked.
std::string text(const json::Value* value);
std::optional<std::string> optional_text(const json::Value* value);
bool boolean(const json::Value* value);
std::optional<bool> optional_boolean(const json::Value* value);
std::uint64_t integer(const json::Value* value);

}  // namespace velmorant::signing::intent_fields
