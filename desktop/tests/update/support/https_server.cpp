/*
 * Runs a small HTTPS server on one background thread. The constructor makes certificates, loads
 * them into a TLS context, binds a socket and only then starts serve(), which passes one
 * connection at a time to handle(). Tests share routes_, requests_ and the two hold flags with
 * that thread under mutex_, and changed_ signals the flags. To act in the middle of a request, a
 * test sets a held route, starts the client, calls wait_until_held() and then release().
 */
#include "support/https_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "support/tools.hpp"

namespace velmorant::update::testing {
namespace fs = std::filesystem;

namespace {

void make_certificates(const fs::path& dir, const fs::path& ca, const fs::path& cert, const fs::path& key) {
  const fs::path ca_key = dir / "ca.key";
  const fs::path csr = dir / "server.csr";
  const fs::path ext = dir / "server.ext";
  // Clients match an IP address in a URL against the certificate's subjectAltName, so the address
  // here must be the one url() hands out.
  write_file(ext, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  const std::string commands[] = {
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj '/CN=Velmorant Test CA' -keyout " +
          quote(ca_key) + " -out " + quote(ca),
      "openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj '/CN=127.0.0.1' -keyout " + quote(key) +
          " -out " + quote(csr),
      "openssl x509 -req -in " + quote(csr) + " -CA " + quote(ca) + " -CAkey " + quote(ca_key) +
          " -CAcreateserial -days 2 -extfile " + quote(ext) + " -out " + quote(cert),
  };
  // The order matters: the last command signs the request made by the second with the authority
  // made by the first. -nodes leaves the keys unencrypted, so nothing stops to ask for a
  // passphrase.
  for (const std::string& command : commands) {
    std::string out;
    if (!run(command, &out)) throw std::runtime_error("openssl failed: " + out);
  }
}

}  // namespace

HttpsServer::HttpsServer(const fs::path& dir)
    : ca_file_(dir / "ca.pem"), cert_file_(dir / "server.pem"), key_file_(dir / "server.key") {
  make_certificates(dir, ca_file_, cert_file_, key_file_);
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (ctx == nullptr || SSL_CTX_use_certificate_file(ctx, cert_file_.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, key_file_.c_str(), SSL_FILETYPE_PEM) != 1) {
    throw std::runtime_error("cannot set up the test TLS context");
  }
  ctx_ = ctx;
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below reads back which one, for url().
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
  // Started last because serve() uses ctx_ and listener_ at once. Clients that connect earlier
  // wait in the listen queue.
  thread_ = std::thread([this] { serve(); });
}

HttpsServer::~HttpsServer() {
  // The thread must end before the socket and context it uses are freed. stop_ ends the loop in
  // serve(), and release() wakes a handler still waiting on a held route, which could otherwise
  // delay the join by up to 20 seconds.
  stop_ = true;
  release();
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
  SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

std::string HttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpsServer::set(const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(route);
}

std::vector<Recorded> HttpsServer::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool HttpsServer::wait_until_held() {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return held_; });
}

// Nothing sets released_ back to false, so after the first call later requests to held routes are
// answered without waiting.
void HttpsServer::release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

void HttpsServer::serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // The 50 ms timeout lets an idle loop notice stop_ soon after the destructor sets it.
    const int ready = ::poll(&p, 1, 50);
    if (ready <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    handle(client);
    ::close(client);
  }
}

void HttpsServer::handle(int client) {
  timeval timeout{10, 0};
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
  SSL_set_fd(ssl, client);
  // A client that rejects the certificate ends here, so its attempt does not appear in requests().
  if (SSL_accept(ssl) != 1) {
    SSL_free(ssl);
    return;
  }
  std::string head;
  char buffer[4096];
  // Reads up to the blank line that ends the headers; a request body is not parsed. For "GET /a
  // HTTP/1.1" the spaces are at 3 and 6, which gives the path "/a".
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    const int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n <= 0) break;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  Recorded rec;
  const std::size_t sp1 = head.find(' ');
  const std::size_t sp2 = head.find(' ', sp1 + 1);
  if (sp1 != std::string::npos && sp2 != std::string::npos) rec.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
  // Names are searched in a lowercase copy, so name must be lowercase too, but the value is cut
  // from head to keep its case. The 3 skips the line break before the name and the colon after it.
  const auto header = [&head](const std::string& name) {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t at = lower.find("\r\n" + name + ":");
    if (at == std::string::npos) return std::string();
    const std::size_t start = head.find_first_not_of(' ', at + name.size() + 3);
    return head.substr(start, head.find("\r\n", start) - start);
  };
  rec.accept = header("accept");
  rec.user_agent = header("user-agent");

  Route route{404, "Not Found", {}, {}, false};
  {
    // The request is recorded before any hold, so a test can inspect it while the answer is
    // pending. wait_for gives up the lock while it waits, which lets release() and requests() in.
    std::unique_lock lock(mutex_);
    requests_.push_back(rec);
    if (auto it = routes_.find(rec.path); it != routes_.end()) route = it->second;
    if (route.hold) {
      held_ = true;
      changed_.notify_all();
      changed_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
    }
  }
  std::string response = "HTTP/1.1 " + std::to_string(route.status) + " " + route.reason + "\r\n";
  for (const auto& [name, value] : route.headers) response += name + ": " + value + "\r\n";
  response += "Content-Length: " + std::to_string(route.body.size()) + "\r\nConnection: close\r\n\r\n";
  response.append(route.body.begin(), route.body.end());
  std::size_t sent = 0;
  while (sent < response.size()) {
    const int n = SSL_write(ssl, response.data() + sent, static_cast<int>(response.size() - sent));
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  // SSL_free does not close the socket set with SSL_set_fd; serve() does that afterwards.
  SSL_shutdown(ssl);
  SSL_free(ssl);
}

}  // namespace velmorant::update::testing
