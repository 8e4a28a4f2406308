#include "host/core/app_origin.hpp"

namespace velmorant::host {

bool is_app_uri(std::string_view uri) {
  if (!uri.starts_with(app_origin)) return false;
  std::string_view rest = uri.substr(app_origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace velmorant::host
