#pragma once
// Reading of the small stores' records under one strict rule: every field required (unless
// marked optional), no unknown key, no key twice, each value of its own JSON type. A record
// may also be given as a JSON array of exactly its field values, in field order.
//
// The first failure wins and is kept as the reader's message, which names the record
// ("struct Envelope").
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"

namespace velmorant::strict_record {

struct Field {
  std::string_view name;
  bool optional = false;  // may be absent in the object form (reads as null)
};

class Reader {
 public:
  // record is the name used in messages, e.g. "struct Contact".
  Reader(const json::Value& value, std::string_view record, std::initializer_list<Field> fields);

  bool ok() const noexcept { return !error_; }
  const std::optional<std::string>& error() const noexcept { return error_; }
  void fail(std::string message);

  // Values of field i (in the order given). A failed read leaves the reader failed and
  // answers nullptr / nullopt.
  const std::string* string(std::size_t i);
  // A text or null (or an absent optional field): nullptr for null, or on failure.
  const std::string* string_or_null(std::size_t i);
  std::optional<std::uint8_t> u8(std::size_t i);
  std::optional<std::int64_t> i64(std::size_t i);
  std::optional<bool> boolean(std::size_t i);
  const json::Value* array(std::size_t i);

 private:
  const json::Value* slot(std::size_t i);
  void wrong_type(std::size_t i, const json::Value& v, std::string_view expected);

  std::string record_;
  std::vector<std::string_view> names_;
  std::vector<const json::Value*> values_;
  std::optional<std::string> error_;
};

// Overwrites every string value of a parsed document with zeros (member names stay):
// for documents that held data from an encrypted record.
void wipe_strings(json::Value& value) noexcept;

}  // namespace velmorant::strict_record
