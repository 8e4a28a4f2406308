#pragma once
// Reading the members of a send authorization binding (and of the texts compared with it):
// exact-key lookup, amounts given as JSON integers or decimal texts, and JSON equality that
// tells integers from floats and ignores member order.
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/json.hpp"
#include "error/security_error.hpp"

namespace velmorant::ipc {

// Parses a binding text as one JSON value; a member given twice keeps its later value at
// every level, as in the binding's canonical text (the text its hash covers).
// InvalidSigningRequest when the text is not one JSON value or is longer than
// kMaxBindingBytes (signed_message.hpp).
Result<json::Value> parse_binding(std::string_view text);

// The member under exactly this key (the later one if repeated), or nullptr when absent or
// when the value is not an object.
const json::Value* member(const json::Value& object, std::string_view key);

// The member as a string, or nullptr when absent or of another type.
const std::string* string_member(const json::Value& object, std::string_view key);

// An unsigned 64-bit amount: a non-negative JSON integer, or one or more ASCII digits with an
// optional single leading "+" whose value fits 64 bits. Anything else (null included) is
// nullopt.
std::optional<std::uint64_t> read_amount(const json::Value* value);

// A non-negative JSON integer (never a float such as 1.0), or nullopt.
std::optional<std::uint64_t> read_json_uint(const json::Value* value);

// Equality of JSON values: same type (an integer never equals a float), arrays element by
// element in order, objects with the same member names (order irrelevant) and equal values.
bool json_equal(const json::Value& a, const json::Value& b);

// Byte equality of two texts, except that ASCII letters match in either case.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept;

}  // namespace velmorant::ipc
