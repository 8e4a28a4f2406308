#include "update/https_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace velmorant::update {
namespace {

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Sink {
  Bytes body;
  std::size_t max_body = 0;
  bool overflow = false;
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  if (n > sink->max_body - sink->body.size()) {
    sink->overflow = true;
    return 0;  // makes curl stop with a write error
  }
  sink->body.insert(sink->body.end(), reinterpret_cast<const std::uint8_t*>(data),
                    reinterpret_cast<const std::uint8_t*>(data) + n);
  return n;
}

bool global_init() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ok;
}

bool is_https_url(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

}  // namespace

UpdateResult<HttpsResponse> https_get(const HttpsRequest& request) {
  if (!is_https_url(request.url)) return update_failure("update address is not an https URL: " + request.url);
  if (!global_init()) return update_failure("update transport could not be initialised");
  std::unique_ptr<CURL, CurlEasyDeleter> handle(curl_easy_init());
  if (!handle) return update_failure("update transport could not be initialised");
  CURL* h = handle.get();

  std::unique_ptr<curl_slist, CurlListDeleter> headers;
  const std::string accept = "Accept: " + request.accept;
  headers.reset(curl_slist_append(nullptr, accept.c_str()));
  if (!headers) return update_failure("update transport could not be initialised");

  Sink sink;
  sink.max_body = request.limits.max_body;
  char error_text[CURL_ERROR_SIZE] = {};

  bool ok = true;
  const auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(curl_easy_setopt(h, CURLOPT_URL, request.url.c_str()));
  set(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https"));
  set(curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
  set(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(h, CURLOPT_MAXREDIRS, request.limits.max_redirects));
  set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
  if (request.trust.ca_file) {
    set(curl_easy_setopt(h, CURLOPT_CAINFO, request.trust.ca_file->c_str()));
    set(curl_easy_setopt(h, CURLOPT_CAPATH, nullptr));
  }
  set(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()));
  set(curl_easy_setopt(h, CURLOPT_USERAGENT, request.user_agent.c_str()));
  set(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                       static_cast<long>(std::chrono::milliseconds(request.limits.connect_timeout).count())));
  set(curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, request.limits.low_speed_bytes));
  set(curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.limits.low_speed_time.count())));
  set(curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.limits.max_body)));
  set(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_body));
  set(curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink));
  set(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text));
  if (!ok) return update_failure("update transport could not be configured");

  const CURLcode result = curl_easy_perform(h);
  if (sink.overflow || result == CURLE_FILESIZE_EXCEEDED) {
    return update_failure("update response is larger than " + std::to_string(request.limits.max_body) + " bytes");
  }
  if (result != CURLE_OK) {
    std::string message = "update request failed: ";
    message += error_text[0] != '\0' ? error_text : curl_easy_strerror(result);
    if (result == CURLE_UNSUPPORTED_PROTOCOL) message += " (only https is allowed)";
    return update_failure(std::move(message));
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return HttpsResponse{status, std::move(sink.body)};
}

}  // namespace velmorant::update
