#include "host/core/envelope.hpp"

#include <nlohmann/json.hpp>

namespace velmorant::host {

std::string json_string(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ok_envelope(std::string_view json_value) {
  // One allocation: the value may hold a secret shown once (recovery words), and a growing
  // string would leave copies behind in freed memory.
  std::string out;
  out.reserve(json_value.size() + 24);
  out += "{\"ok\":true,\"value\":";
  out += json_value;
  out += '}';
  return out;
}

std::string error_envelope(std::string_view text) {
  return "{\"ok\":false,\"error\":" + json_string(text) + "}";
}

std::string event_script(std::string_view event, std::string_view payload_json) {
  // The payload travels as a JSON text inside a string, parsed by the host object, so nothing
  // of it is ever evaluated as script.
  return "window.__VELMORANT_HOST__&&window.__VELMORANT_HOST__.__deliver(" + json_string(event) + "," +
         json_string(payload_json) + ");";
}

std::string command_not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

}  // namespace velmorant::host
