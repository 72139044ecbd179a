#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP server on 127.0.0.1 (a free port) for tests that fetch pages.
// Each connection is read up to the end of its request head; the answer is
// whatever the test's handler returns for the request's path, written as raw
// bytes, so tests can send wrong or missing headers on purpose. A "silent"
// answer keeps the connection open without a byte until the server stops:
// a server that never answers.
//
// The server runs one thread of its own, waits in short polls and stops in
// its destructor; nothing it does waits longer than its stop takes.

class LocalHttpServer {
 public:
  struct Reply {
    std::string raw;      // status line, headers, blank line, body
    bool silent = false;  // answer nothing, hold the connection
  };
  using Handler = std::function<Reply(const std::string& path)>;

  explicit LocalHttpServer(Handler handler);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // "http://127.0.0.1:PORT", empty when the server could not start.
  std::string Address() const;
  std::vector<std::string> RequestedPaths() const;

  // A well-formed 200 answer with the body and its true Content-Length.
  static Reply Page(const std::string& body);
  // A 200 answer whose Content-Length header is given as text (or left out
  // when `contentLength` is empty), followed by the body as it stands.
  static Reply PageWithLength(const std::string& contentLength, const std::string& body);

 private:
  void Serve();
  void Answer(int connection);

  Handler handler_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
  std::thread thread_;
};
