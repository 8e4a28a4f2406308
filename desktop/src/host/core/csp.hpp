#pragma once
// The content security policy sent with every response of the app origin.
#include <string>
#include <string_view>

namespace velmorant::host {

struct CspSettings {
  std::string_view api_origin;      // the wallet service, "https://host[:port]" (or the loopback one)
  unsigned dev_service_port = 0;    // a development instance of the service on loopback
  bool dev_service = true;          // whether the page may reach that instance at all
};

// Ten directives, "; "-separated: default-src, script-src, style-src, img-src, font-src,
// connect-src, object-src, base-uri, frame-ancestors, form-action.
std::string content_security_policy(const CspSettings& settings);

}  // namespace velmorant::host
