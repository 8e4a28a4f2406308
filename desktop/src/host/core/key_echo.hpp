#pragma once
// An input method may take a key event and later put the same event back into GDK's queue (when
// it decides not to use it), so the window reads it twice; the page is given it once. The filter
// remembers the last key events read (type, time, hardware code) and knows one read again. An
// input method that answers over D-Bus puts a key back after a round trip, behind every key of a
// fast burst read meanwhile: the filter remembers far more than a burst.
// No GTK here: the window layer (host/input_order) feeds it.
#include <cstddef>
#include <cstdint>

namespace velmorant::host {

class KeyEcho {
 public:
  struct Stamp {
    int type = 0;  // press or release
    std::uint32_t time = 0;
    std::uint16_t code = 0;
  };
  // True when this key event was read before (a put-back copy); otherwise it is remembered.
  // An event without a time cannot be told apart from another and is never an echo.
  bool read_again(Stamp stamp);

 private:
  static constexpr std::size_t kRemembered = 256;
  Stamp recent_[kRemembered]{};
  std::size_t next_ = 0;
};

}  // namespace velmorant::host
