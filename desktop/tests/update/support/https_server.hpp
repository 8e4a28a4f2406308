#pragma once
// A loopback HTTPS server for the updater tests, with a throw-away certificate authority made
// by the openssl program. Listens on 127.0.0.1 only, answers one request per connection from a
// table of routes, and records what it was asked.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/bytes.hpp"

namespace velmorant::update::testing {

struct Route {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  Bytes body;
  bool hold = false;  // wait for release() before answering
};

struct Recorded {
  std::string path;
  std::string accept;
  std::string user_agent;
};

class HttpsServer {
 public:
  // Makes the authority and the server certificate (for IP 127.0.0.1) in dir and starts.
  explicit HttpsServer(const std::filesystem::path& dir);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  std::string url(const std::string& path) const;
  int port() const { return port_; }
  const std::filesystem::path& ca_file() const { return ca_file_; }

  void set(const std::string& path, Route route);
  std::vector<Recorded> requests();
  // Held routes: wait (bounded) until a request is being held, then let it go.
  bool wait_until_held();
  void release();

 private:
  void serve();
  void handle(int client);

  std::filesystem::path ca_file_;
  std::filesystem::path cert_file_;
  std::filesystem::path key_file_;
  void* ctx_ = nullptr;  // SSL_CTX
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Route> routes_;
  std::vector<Recorded> requests_;
  bool held_ = false;
  bool released_ = false;
  std::thread thread_;
};

}  // namespace velmorant::update::testing
