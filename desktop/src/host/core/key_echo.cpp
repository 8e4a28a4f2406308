#include "host/core/key_echo.hpp"

namespace velmorant::host {

bool KeyEcho::read_again(Stamp stamp) {
  if (stamp.time == 0) return false;
  for (const Stamp& s : recent_) {
    if (s.type == stamp.type && s.time == stamp.time && s.code == stamp.code) return true;
  }
  recent_[next_] = stamp;
  next_ = (next_ + 1) % kRemembered;
  return false;
}

}  // namespace velmorant::host
