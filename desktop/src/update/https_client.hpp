#pragma once
// A small HTTPS GET over libcurl. Only https:// is spoken, also after redirects; the server's
// certificate and host name are verified against the system's trust store. Every request has a
// connect time-out, a low-speed time-out and a bound on the body it collects.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "common/bytes.hpp"
#include "update/update_error.hpp"

namespace velmorant::update {

struct HttpsLimits {
  std::chrono::seconds connect_timeout{30};
  // A transfer slower than low_speed_bytes per second for low_speed_time is abandoned.
  std::chrono::seconds low_speed_time{60};
  long low_speed_bytes = 1;
  std::size_t max_body = 1u << 20;
  long max_redirects = 10;
};

// Where server certificates are checked. Release code uses the system trust store; tests
// replace it with the certificate file of their own throw-away authority. Verification itself
// is never switched off.
struct TrustAnchors {
  std::optional<std::string> ca_file;  // PEM file replacing the system store
};

struct HttpsRequest {
  std::string url;
  std::string accept;
  std::string user_agent;
  HttpsLimits limits;
  TrustAnchors trust;
};

struct HttpsResponse {
  long status = 0;
  Bytes body;
};

// Any answer with a status (also 4xx and 5xx) is a response; a failed transfer, a refused
// certificate, a non-HTTPS address (also as a redirect target), a time-out or a body over the
// bound is an error.
UpdateResult<HttpsResponse> https_get(const HttpsRequest& request);

}  // namespace velmorant::update
