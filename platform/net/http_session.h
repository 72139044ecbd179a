#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

// One HTTP client handle (libcurl easy handle) with a fixed user-agent and
// the proxy settings of the environment, and a plain GET of a small page.
//
// Only http:// and https:// addresses are fetched, redirects included. A
// request never outlives its timeouts (connect and total) and never keeps
// more than `maxBody` bytes: the transfer stops once that many have arrived.
// A cancel flag, when given, ends a request in progress soon after it is set.
//
// A session is used by one thread at a time; different sessions are
// independent. Nothing throws: every failure is a response with `error` set.

namespace net {

struct HttpLimits {
  std::chrono::milliseconds connectTimeout{3000};
  std::chrono::milliseconds totalTimeout{6000};
  std::size_t maxBody = 4096;
};

struct HttpResponse {
  // The request reached a server that answered with a success status
  // (2xx), and its body was read as far as asked: to its end, or up to
  // maxBody. Any other status (an error page, a redirect without a place
  // to go, a status outside HTTP's) is a failure.
  bool completed = false;
  long status = 0;           // the last response's status; 0 when none came
  // The last Content-Length header as the server wrote it (value text,
  // surrounding blanks removed); none when the server sent none.
  std::optional<std::string> contentLength;
  std::string body;          // of the last response, at most maxBody bytes
  bool bodyCut = false;      // more was on its way when maxBody was reached
  std::string error;         // why the request failed; empty when completed
};

class HttpSession {
 public:
  explicit HttpSession(std::string userAgent);
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  HttpResponse Get(const std::string& address, const HttpLimits& limits,
                   const std::atomic<bool>* cancel = nullptr);

 private:
  struct Handle;
  std::string userAgent_;
  std::unique_ptr<Handle> handle_;
};

}  // namespace net
