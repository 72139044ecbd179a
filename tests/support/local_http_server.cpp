/*
 * Serves canned HTTP replies on loopback. The constructor binds a port the kernel chooses and
 * starts one thread in Serve, which accepts connections one at a time and hands each to Answer.
 * Answer records the request path under mutex_ for RequestedPaths, then either sends the handler's
 * raw reply or holds the line open. Every wait is a poll of kPollMs, so setting stop_ in the
 * destructor ends the thread within about one poll.
 */
#include "tests/support/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

constexpr int kPollMs = 50;
constexpr std::size_t kMaxRequestHead = 16 * 1024;

// Returns false on stop, on the deadline or on a poll error, and true as soon as poll reports the
// descriptor ready.
bool WaitReadable(int fd, const std::atomic<bool>& stop, std::chrono::steady_clock::time_point until) {
  while (!stop.load() && std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, kPollMs);
    if (ready > 0) return true;
    if (ready < 0) return false;
  }
  return false;
}

void SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

LocalHttpServer::LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) return;
  const int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel for a free port, which getsockname reads back below.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  // The thread starts only after every step has succeeded and port_ is set; on failure no thread
  // runs and Address returns empty.
  thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

std::string LocalHttpServer::Address() const {
  if (listener_ < 0) return {};
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> LocalHttpServer::RequestedPaths() const {
  std::lock_guard lock(mutex_);
  return paths_;
}

LocalHttpServer::Reply LocalHttpServer::Page(const std::string& body) {
  return PageWithLength(std::to_string(body.size()), body);
}

LocalHttpServer::Reply LocalHttpServer::PageWithLength(const std::string& contentLength, const std::string& body) {
  std::string raw = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n";
  if (!contentLength.empty()) raw += "Content-Length: " + contentLength + "\r\n";
  raw += "\r\n" + body;
  return Reply{raw, false};
}

void LocalHttpServer::Serve() {
  while (!stop_.load()) {
    pollfd p{listener_, POLLIN, 0};
    // A silent reply keeps this single thread inside Answer, so later connections wait in the
    // backlog until the server stops.
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    Answer(connection);
    ::close(connection);
  }
}

void LocalHttpServer::Answer(int connection) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::string head;
  char buffer[2048];
  // Reading stops at the blank line that ends the head or once 16 KiB have arrived; anything after
  // the head is ignored.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead) {
    if (!WaitReadable(connection, stop_, deadline)) return;
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  // "GET /path HTTP/1.1"
  std::string path;
  // The path is the text between the first two spaces, so "GET /a?b HTTP/1.1" gives "/a?b"; with
  // no space at all it stays empty.
  const auto first = head.find(' ');
  if (first != std::string::npos) {
    const auto second = head.find(' ', first + 1);
    path = head.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  }
  {
    std::lock_guard lock(mutex_);
    // The path is recorded before the handler runs, so silent requests are listed too.
    paths_.push_back(path);
  }
  const Reply reply = handler_(path);
  if (reply.silent) {
    // Hold the line until the client gives up or the server stops.
    char sink[256];
    while (!stop_.load()) {
      pollfd p{connection, POLLIN, 0};
      if (::poll(&p, 1, kPollMs) > 0 && ::recv(connection, sink, sizeof sink, 0) <= 0) return;
    }
    return;
  }
  // The write side is shut afterwards, so a client reading a reply without Content-Length can see
  // where the body ends.
  SendAll(connection, reply.raw);
  ::shutdown(connection, SHUT_WR);
}
