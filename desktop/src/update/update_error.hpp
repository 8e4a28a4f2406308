#pragma once
// The updater's one failure type: a message in the updater's own words. The update commands
// answer it as it is; the page does not show it.
#include <expected>
#include <string>

namespace velmorant::update {

struct UpdateError {
  std::string message;
};

template <typename T>
using UpdateResult = std::expected<T, UpdateError>;

inline std::unexpected<UpdateError> update_failure(std::string message) {
  return std::unexpected(UpdateError{std::move(message)});
}

}  // namespace velmorant::update
