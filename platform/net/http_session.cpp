/*
 * Makes bounded HTTP GETs on one reused libcurl easy handle. Get resets the handle and installs
 * three callbacks that share a Transfer record on its stack, which points at the response being
 * filled. OnHeader records Content-Length and wipes body data at each new status line; OnBody
 * copies up to maxBody bytes, then stops the transfer by answering short; OnProgress aborts once
 * the cancel flag is set. After curl_easy_perform, the result code and the status decide between
 * error text and completed.
 */
#include "platform/net/http_session.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>

namespace net {
namespace {

// curl_global_init is not thread-safe: every session goes through here.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lives on Get's stack; libcurl calls the callbacks only inside curl_easy_perform, so the pointers
// stay valid while they run.
struct Transfer {
  HttpResponse* response;
  std::size_t maxBody;
  const std::atomic<bool>* cancel;
  bool stoppedAtLimit = false;
};

std::string Trimmed(std::string text) {
  auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && blank(text[first])) ++first;
  return text.substr(first);
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  // Header lines arrive with their CRLF, which Trimmed strips from the value.
  const std::string line(data, size * count);
  // A new status line starts the headers of a redirected or final response:
  // nothing of the one before belongs to it.
  if (line.rfind("HTTP/", 0) == 0) {
    transfer->response->contentLength.reset();
    transfer->response->body.clear();
    transfer->response->bodyCut = false;
  }
  const auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    // Lower-cased so that "Content-Length" and "CONTENT-LENGTH" both match.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "content-length") transfer->response->contentLength = Trimmed(line.substr(colon + 1));
  }
  // Answering the full size tells libcurl the header was taken; any other count would abort the
  // transfer.
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  std::string& body = transfer->response->body;
  // Room left, never negative. Example: maxBody 4096, 4000 already held and 200 arriving gives
  // room 96 and taken 96, so 96 is returned.
  const size_t room = transfer->maxBody - std::min(transfer->maxBody, body.size());
  const size_t taken = std::min(room, bytes);
  body.append(data, taken);
  if (taken < bytes) {
    // Enough: answering short makes libcurl end the transfer.
    transfer->stoppedAtLimit = true;
    transfer->response->bodyCut = true;
    return taken;
  }
  return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  // A nonzero return aborts the transfer, which then reports an error. The callback runs only
  // because NOPROGRESS is switched off below.
  return transfer->cancel && transfer->cancel->load() ? 1 : 0;
}

}  // namespace

struct HttpSession::Handle {
  CURL* curl = nullptr;
  ~Handle() {
    if (curl) curl_easy_cleanup(curl);
  }
};

HttpSession::HttpSession(std::string userAgent) : userAgent_(std::move(userAgent)), handle_(std::make_unique<Handle>()) {
  InitCurlOnce();
  // curl_easy_init can return null; Get then answers with a setup error instead of a request.
  handle_->curl = curl_easy_init();
}

HttpSession::~HttpSession() = default;

HttpResponse HttpSession::Get(const std::string& address, const HttpLimits& limits, const std::atomic<bool>* cancel) {
  HttpResponse response;
  CURL* curl = handle_->curl;
  if (!curl) {
    response.error = "the HTTP client could not be set up";
    return response;
  }
  // Clears the options of the previous Get, so nothing carries over between requests.
  curl_easy_reset(curl);
  Transfer transfer{&response, limits.maxBody, cancel};

  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent_.c_str());
  // Keeps libcurl from using signals for its timeouts, which matters when several threads are
  // running.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
  // The page is taken as the server sent it: no transfer decoding that
  // would make the Content-Length disagree with what we read.
  curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

  const CURLcode code = curl_easy_perform(curl);
  // status stays 0 when no response arrived.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  // The write error that OnBody causes on purpose at maxBody is not a failure; the body so far is
  // kept.
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.stoppedAtLimit)) {
    response.error = curl_easy_strerror(code);
  } else if (response.status < 200 || response.status > 299) {
    // An error page, a redirect that led nowhere, a status no server
    // should send: the server answered, but not with the page.
    response.error = "the server answered with status " + std::to_string(response.status);
  } else {
    response.completed = true;
  }
  return response;
}

}  // namespace net
