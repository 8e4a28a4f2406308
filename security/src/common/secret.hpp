#pragma once
// The one container for secrets: passwords, phrases, passphrases, seeds and derived keys.
// Move-only; its heap buffer is wiped whenever it is released or replaced.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmorant {

class Secret {
 public:
  Secret() noexcept = default;
  // n zero bytes.
  explicit Secret(std::size_t n);
  // A copy of the given bytes or text.
  static Secret copy_of(std::span<const std::uint8_t> bytes);
  static Secret copy_of(std::string_view text);
  // Takes over a plain string's contents and wipes the string's whole buffer.
  static Secret take(std::string&& text);
  static Secret take(std::string& text);

  Secret(Secret&& other) noexcept;
  Secret& operator=(Secret&& other) noexcept;
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret();

  std::uint8_t* data() noexcept { return data_; }
  const std::uint8_t* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  std::span<std::uint8_t> bytes() noexcept { return {data_, size_}; }
  std::span<const std::uint8_t> bytes() const noexcept { return {data_, size_}; }
  std::string_view view() const noexcept {
    return {reinterpret_cast<const char*>(data_), size_};
  }

  // Appends, moving the contents to a larger buffer and wiping the old one.
  void append(std::span<const std::uint8_t> more);
  void append(std::string_view more);
  void push_back(char c) { append(std::string_view(&c, 1)); }
  // Wipes and empties.
  void clear() noexcept;
  // An independent copy (explicit, so secrets are never copied by accident).
  Secret clone() const;

  // Constant-time comparison of contents (lengths are not secret).
  bool equals(std::span<const std::uint8_t> other) const noexcept;
  bool equals(const Secret& other) const noexcept { return equals(other.bytes()); }

 private:
  void reserve(std::size_t capacity);
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace velmorant
