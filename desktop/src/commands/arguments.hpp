#pragma once
// Taking a command's arguments out of the page's argument object, in place.
//
// The argument text is read without building a document: the object is scanned once (full
// JSON syntax check, nesting limited), each top-level member remembered as its key and the
// byte range of its value, and a value is decoded only when the command asks for it — texts
// that are secrets straight into a Secret, so no copy of a password outlives the call.
//
// Every failure is the one text the page receives:
//   "invalid args `<key>` for command `<name>`: <reason>"
// The reason names what was wrong with the value's type or form, never the value itself.
// Members the command does not ask for are ignored; a member that the command asks for and
// that is given twice is refused, and so is one whose JSON text is longer than the reader's
// bound ("invalid length: ...") or, for an array, one with more items than it allows.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "common/secret.hpp"
#include "rules/auto_lock_policy.hpp"

namespace velmorant::desktop {

template <class T>
using Arg = std::expected<T, std::string>;

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason);

class Arguments {
 public:
  // text: the argument object's JSON text; it must outlive this reader.
  Arguments(std::string_view command, std::string_view text);

  // Every reader takes the largest JSON text of the value it accepts (max_bytes, quotes and
  // escapes included) and refuses a longer one from its length alone, before decoding it.
  static constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1);

  Arg<std::string> text(std::string_view key, std::size_t max_bytes = kUnbounded) const;
  // A text that is a secret (password, phrase, passphrase, contact book).
  Arg<Secret> secret(std::string_view key, std::size_t max_bytes = kUnbounded) const;
  // Absent or null: none.
  Arg<std::optional<std::string>> optional_text(std::string_view key, std::size_t max_bytes = kUnbounded) const;
  Arg<std::uint16_t> u16(std::string_view key, std::size_t max_bytes = kUnbounded) const;
  // An array of non-negative integers, of at most max_items items.
  Arg<std::vector<std::uint64_t>> unsigned_array(std::string_view key, std::size_t max_bytes = kUnbounded,
                                                 std::size_t max_items = kUnbounded) const;
  // An array of texts that are secrets (recovery words), of at most max_items items.
  Arg<std::vector<Secret>> secret_array(std::string_view key, std::size_t max_bytes = kUnbounded,
                                        std::size_t max_items = kUnbounded) const;
  // One of "never", "15m", "30m", "1h".
  Arg<AutoLockPolicy> auto_lock_policy(std::string_view key, std::size_t max_bytes = kUnbounded) const;
  // A value read by a record's own reader (never a secret: the value is parsed into a
  // document). The reader's message is the reason of a failure.
  template <class Reader>
  auto record(std::string_view key, std::size_t max_bytes, Reader&& reader) const
      -> Arg<typename std::invoke_result_t<Reader, const json::Value&>::value_type> {
    auto value = document(key, max_bytes);
    if (!value) return std::unexpected(std::move(value.error()));
    auto read = reader(*value);
    if (!read) return std::unexpected(fail(key, reason_of(read.error())));
    return std::move(*read);
  }

  // The whole text was one JSON object.
  bool is_object() const noexcept { return object_; }

 private:
  struct Member {
    std::string key;
    std::size_t begin = 0;  // the value's bytes
    std::size_t end = 0;
  };
  // The one member named key, or the failure (missing, given twice, not an object, longer
  // than max_bytes).
  Arg<std::string_view> raw(std::string_view key, std::size_t max_bytes = kUnbounded) const;
  Arg<json::Value> document(std::string_view key, std::size_t max_bytes) const;
  std::string fail(std::string_view key, std::string_view reason) const;
  static std::string reason_of(const std::string& message) { return message; }
  template <class E>
  static std::string reason_of(const E& error) {
    return error.message();
  }

  std::string command_;
  std::string_view text_;
  bool object_ = false;
  std::vector<Member> members_;
};

}  // namespace velmorant::desktop
