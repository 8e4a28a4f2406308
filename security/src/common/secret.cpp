/*
 * Holds secret bytes in a raw heap buffer that is zeroed over its whole capacity, not just its
 * used size, before it is freed. Buffers are allocated in reserve, which the sizing constructor
 * and append go through. A move hands the buffer over and leaves the source null and empty, so one
 * object owns each buffer.
 */
#include "common/secret.hpp"

#include <cstring>
#include <new>
#include <utility>

#include "common/bytes.hpp"
#include "common/wipe.hpp"

namespace velmorant {

Secret::Secret(std::size_t n) {
  reserve(n);
  size_ = n;
}

Secret Secret::copy_of(std::span<const std::uint8_t> bytes) {
  Secret s;
  s.append(bytes);
  return s;
}

Secret Secret::copy_of(std::string_view text) {
  Secret s;
  s.append(text);
  return s;
}

// The named parameter is an lvalue, so this reaches the std::string& overload and not itself.
Secret Secret::take(std::string&& text) { return take(text); }

Secret Secret::take(std::string& text) {
  Secret s = copy_of(std::string_view(text));
  wipe_string(text);
  return s;
}

Secret::Secret(Secret&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

Secret& Secret::operator=(Secret&& other) noexcept {
  // Without this check a self-move would wipe and free the contents it is meant to keep.
  if (this != &other) {
    clear();
    ::operator delete(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

Secret::~Secret() {
  secure_wipe(data_, capacity_);
  ::operator delete(data_);
}

void Secret::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  auto* fresh = static_cast<std::uint8_t*>(::operator new(capacity));
  std::memset(fresh, 0, capacity);
  // data_ may still be null while size_ is 0, and memcpy must not be given a null pointer.
  if (size_ != 0) std::memcpy(fresh, data_, size_);
  secure_wipe(data_, capacity_);
  ::operator delete(data_);
  data_ = fresh;
  capacity_ = capacity;
}

void Secret::append(std::span<const std::uint8_t> more) {
  if (more.empty()) return;
  if (size_ + more.size() > capacity_) {
    // Doubling from at least 32 keeps reallocations, each a copy and a wipe, rare: 100 bytes
    // appended to an empty object give a capacity of 128.
    std::size_t want = capacity_ < 32 ? 32 : capacity_;
    while (want < size_ + more.size()) want *= 2;
    reserve(want);
  }
  std::memcpy(data_ + size_, more.data(), more.size());
  size_ += more.size();
}

void Secret::append(std::string_view more) { append(as_bytes(more)); }

// Keeps the buffer allocated, so later appends can reuse it.
void Secret::clear() noexcept {
  secure_wipe(data_, capacity_);
  size_ = 0;
}

Secret Secret::clone() const { return copy_of(bytes()); }

bool Secret::equals(std::span<const std::uint8_t> other) const noexcept {
  return constant_time_equal(bytes(), other);
}

}  // namespace velmorant
