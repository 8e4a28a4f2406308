#include "host/core/csp.hpp"

namespace velmorant::host {

std::string content_security_policy(const CspSettings& settings) {
  // Commands travel as WebKit script messages, which no directive governs, so connect-src
  // needs no origin of ours beside 'self'.
  std::string policy;
  policy += "default-src 'self'; ";
  policy += "script-src 'self'; ";
  policy += "style-src 'self' 'unsafe-inline'; ";
  policy += "img-src 'self' data:; ";
  policy += "font-src 'self' data:; ";
  // A development build may point its API origin at the loopback service itself; it is listed
  // once. A build without the development service does not list it.
  const std::string dev_service = "http://127.0.0.1:" + std::to_string(settings.dev_service_port);
  policy += "connect-src 'self' ";
  policy += settings.api_origin;
  if (settings.dev_service && settings.api_origin != dev_service) policy += " " + dev_service;
  policy += "; ";
  policy += "object-src 'none'; ";
  policy += "base-uri 'self'; ";
  policy += "frame-ancestors 'none'; ";
  policy += "form-action 'self'";
  return policy;
}

}  // namespace velmorant::host
