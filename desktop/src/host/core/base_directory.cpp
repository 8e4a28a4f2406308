/*
 * Accepts one narrow JSON request shape and answers false to everything else.
 */
#include "host/core/base_directory.hpp"

#include <nlohmann/json.hpp>

namespace velmorant::host {

bool asks_for_app_data_dir(std::string_view args_json) {
  // With exceptions off, malformed text gives a discarded value, which the object test then
  // refuses.
  const auto args = nlohmann::json::parse(args_json, nullptr, false);
  if (!args.is_object()) return false;
  const auto directory = args.find("directory");
  if (directory == args.end() || !directory->is_number_integer() || *directory != kAppDataDirectory) return false;
  const auto path = args.find("path");
  return path == args.end() || path->is_null() || (path->is_string() && path->get_ref<const std::string&>().empty());
}

}  // namespace velmorant::host
