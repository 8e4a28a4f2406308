#pragma once
// Compact JSON text written straight into a wiping container, for records that hold
// private data (contact books, display-name labels). Strings are written as UTF-8 with the
// usual short escapes; text that is not valid UTF-8 makes the whole write fail.
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/secret.hpp"

namespace velmorant::json_text {

class Writer {
 public:
  void begin_object() { punct('{'); }
  void end_object() { close('}'); }
  void begin_array() { punct('['); }
  void end_array() { close(']'); }
  // A member name; the value written next belongs to it.
  void key(std::string_view name);
  void string(std::string_view value);
  void null();
  void boolean(bool value);
  void number(std::int64_t value);
  void number(std::uint64_t value);

  // The text, or nullopt when a string was not valid UTF-8.
  std::optional<Secret> finish() &&;

 private:
  void punct(char c);
  void close(char c);
  void value_start();

  Secret out_;
  bool ok_ = true;
  bool need_comma_ = false;
  bool after_key_ = false;
};

}  // namespace velmorant::json_text
