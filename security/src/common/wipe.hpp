#pragma once
// Wiping memory that held a secret, and an allocator that wipes before it frees.
#include <cstddef>
#include <memory>
#include <string>

namespace velmorant {

// Overwrites n bytes at p with zeros in a way the optimizer cannot drop.
void secure_wipe(void* p, std::size_t n) noexcept;

// Zeros the whole buffer of a std::string (its capacity, so the bytes of an
// in-object short string too) and empties it.
void wipe_string(std::string& s) noexcept;

// Moves a text into `to` (wiping what `to` held) and wipes what the move leaves behind in
// `from`.
void move_wiped(std::string& to, std::string& from) noexcept;

// Allocator that wipes every block before it returns it to the heap.
template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() noexcept = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    secure_wipe(p, n * sizeof(T));
    std::allocator<T>{}.deallocate(p, n);
  }
  template <class U>
  bool operator==(const WipingAllocator<U>&) const noexcept { return true; }
};

// A string whose heap buffers are wiped when freed. Short strings live inside
// the object: wipe those with wipe_string-like care (see Secret for owned secrets).
using WipingString = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

}  // namespace velmorant
