#pragma once
// Application state managed by the host, looked up by type from any thread.
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace velmorant::host {

class StateRegistry {
 public:
  // Registers value as the one T. When a T is already registered it stays, value is dropped,
  // and the call answers false.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return items_.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  // The registered T, or null when none is.
  template <class T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard lock(mutex_);
    auto it = items_.find(std::type_index(typeid(T)));
    if (it == items_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> items_;
};

}  // namespace velmorant::host
