/*
 * Fetches one https address into memory through a libcurl that is opened at run time, so the
 * program does not link against it. https_get checks the scheme, takes the shared function table
 * from curl_api, sets up a handle of its own for the request and runs the transfer; write_body
 * collects the answer in a Sink on the caller's stack. The function table is the one thing
 * requests share. It is filled once and then only read, while handle, headers and sink belong to a
 * single call.
 */
#include "update/https_client.hpp"

#include <curl/curl.h>
#include <dlfcn.h>

#include <memory>

namespace velmorant::update {
namespace {

// libcurl is opened when the first update request is made, not when the program starts: with
// the TLS and directory libraries it pulls in, loading it cost every start about 15 ms before
// the window could open, for a transport only the update check uses.
struct CurlApi {
  // decltype takes each pointer's type from curl's own header, so a call through the table is
  // type-checked like a direct one. The names are not called directly, which would bring back the
  // link-time dependency.
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// Looks up one symbol and stores it with the type of the target member. Answering false on a
// missing symbol lets the && chain in curl_api stop at the first gap.
template <typename Function>
bool resolve(void* library, const char* name, Function& target) {
  target = reinterpret_cast<Function>(dlsym(library, name));
  return target != nullptr;
}

// The library, loaded and initialised once for the life of the process (never unloaded: curl's
// global state must outlive every request); null when it cannot be loaded.
const CurlApi* curl_api() {
  // A function-local static is initialised once even when several threads arrive together; the
  // others wait for the result. A null result is kept as well, so a failed load is not tried again
  // in this process.
  static const CurlApi* api = []() -> const CurlApi* {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    // Static because its address is handed out: the table has to outlive the lambda that fills it.
    static CurlApi loaded;
    const bool complete = resolve(library, "curl_global_init", loaded.global_init) &&
                          resolve(library, "curl_easy_init", loaded.easy_init) &&
                          resolve(library, "curl_easy_setopt", loaded.easy_setopt) &&
                          resolve(library, "curl_easy_perform", loaded.easy_perform) &&
                          resolve(library, "curl_easy_getinfo", loaded.easy_getinfo) &&
                          resolve(library, "curl_easy_strerror", loaded.easy_strerror) &&
                          resolve(library, "curl_easy_cleanup", loaded.easy_cleanup) &&
                          resolve(library, "curl_slist_append", loaded.slist_append) &&
                          resolve(library, "curl_slist_free_all", loaded.slist_free_all);
    // global_init runs only when every symbol was found, and before any caller can get the table
    // and make a handle.
    if (!complete || loaded.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    return &loaded;
  }();
  return api;
}

// The deleters carry the table because the cleanup functions are known only at run time.
// unique_ptr does not call them for a null pointer, so a failed easy_init or slist_append needs no
// special case.
struct CurlEasyDeleter {
  const CurlApi* api;
  void operator()(CURL* handle) const { api->easy_cleanup(handle); }
};
struct CurlListDeleter {
  const CurlApi* api;
  void operator()(curl_slist* list) const { api->slist_free_all(list); }
};

// What write_body needs between calls. The body never grows past max_body, and overflow tells a
// refused body apart from other write errors.
struct Sink {
  Bytes body;
  std::size_t max_body = 0;
  bool overflow = false;
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  // Compares with the room left instead of adding first, so the sum cannot wrap; the subtraction
  // cannot either, as the body is never over the bound. With max_body 100 and 90 bytes held, a
  // chunk of 10 fits and one of 11 is refused whole.
  if (n > sink->max_body - sink->body.size()) {
    sink->overflow = true;
    return 0;  // makes curl stop with a write error
  }
  sink->body.insert(sink->body.end(), reinterpret_cast<const std::uint8_t*>(data),
                    reinterpret_cast<const std::uint8_t*>(data) + n);
  return n;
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
  const CurlApi* curl = curl_api();
  if (curl == nullptr) return update_failure("update transport could not be initialised (libcurl.so.4 is not available)");
  // handle and headers are released on every return path below, so the early failures need no
  // cleanup of their own.
  std::unique_ptr<CURL, CurlEasyDeleter> handle(curl->easy_init(), CurlEasyDeleter{curl});
  if (!handle) return update_failure("update transport could not be initialised");
  CURL* h = handle.get();

  const std::string accept = "Accept: " + request.accept;
  std::unique_ptr<curl_slist, CurlListDeleter> headers(curl->slist_append(nullptr, accept.c_str()),
                                                       CurlListDeleter{curl});
  if (!headers) return update_failure("update transport could not be initialised");

  Sink sink;
  sink.max_body = request.limits.max_body;
  char error_text[CURL_ERROR_SIZE] = {};

  bool ok = true;
  // Remembers the first failure but lets the later options still be set, so one check after the
  // list covers them all and no transfer starts with an option missing.
  const auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(curl->easy_setopt(h, CURLOPT_URL, request.url.c_str()));
  set(curl->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https"));
  set(curl->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
  set(curl->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl->easy_setopt(h, CURLOPT_MAXREDIRS, request.limits.max_redirects));
  set(curl->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
  // Clearing CAPATH along with setting CAINFO keeps a default certificate directory from being
  // consulted next to the given file.
  if (request.trust.ca_file) {
    set(curl->easy_setopt(h, CURLOPT_CAINFO, request.trust.ca_file->c_str()));
    set(curl->easy_setopt(h, CURLOPT_CAPATH, nullptr));
  }
  set(curl->easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()));
  set(curl->easy_setopt(h, CURLOPT_USERAGENT, request.user_agent.c_str()));
  set(curl->easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  set(curl->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                       static_cast<long>(std::chrono::milliseconds(request.limits.connect_timeout).count())));
  set(curl->easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, request.limits.low_speed_bytes));
  set(curl->easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.limits.low_speed_time.count())));
  set(curl->easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.limits.max_body)));
  set(curl->easy_setopt(h, CURLOPT_WRITEFUNCTION, write_body));
  set(curl->easy_setopt(h, CURLOPT_WRITEDATA, &sink));
  set(curl->easy_setopt(h, CURLOPT_ERRORBUFFER, error_text));
  if (!ok) return update_failure("update transport could not be configured");

  const CURLcode result = curl->easy_perform(h);
  // Tested before the general failure, because a refused chunk otherwise shows up only as curl's
  // write error. FILESIZE_EXCEEDED covers a server that announces too large a size up front;
  // sink.overflow covers one whose size becomes known only as data arrives.
  if (sink.overflow || result == CURLE_FILESIZE_EXCEEDED) {
    return update_failure("update response is larger than " + std::to_string(request.limits.max_body) + " bytes");
  }
  if (result != CURLE_OK) {
    std::string message = "update request failed: ";
    // curl does not fill the buffer for every error, so an empty one falls back to the generic
    // text for the code.
    message += error_text[0] != '\0' ? error_text : curl->easy_strerror(result);
    if (result == CURLE_UNSUPPORTED_PROTOCOL) message += " (only https is allowed)";
    return update_failure(std::move(message));
  }
  long status = 0;
  curl->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return HttpsResponse{status, std::move(sink.body)};
}

}  // namespace velmorant::update
