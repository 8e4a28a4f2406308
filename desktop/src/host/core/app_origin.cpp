/*
 * Sorts addresses into own and foreign by case-sensitive prefix comparison, without parsing or
 * normalising them.
 */
#include "host/core/app_origin.hpp"

namespace velmorant::host {

bool is_app_uri(std::string_view uri) {
  if (!uri.starts_with(app_origin)) return false;
  std::string_view rest = uri.substr(app_origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool is_app_blob_uri(std::string_view uri) {
  constexpr std::string_view blob = "blob:";
  if (!uri.starts_with(blob)) return false;
  const std::string_view inner = uri.substr(blob.size());
  return is_app_uri(inner) && inner.size() > app_origin.size() + 1 && inner[app_origin.size()] == '/';
}

}  // namespace velmorant::host
