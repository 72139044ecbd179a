#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/net/http_session.h"

// The page fetcher of the update check: one HTTP session per object, one GET
// of a whole small page into memory, and a key=value lookup in its text.
//
// A page is taken only from a success answer (status 2xx): an error page,
// a redirect that leads nowhere or an unknown status gives no page, whatever
// its body holds. It is taken only when the server states its length too: a
// Content-Length that is missing, negative, not a number or longer than 32
// characters gives no page, as does any failure of the request. At most kMaxPageBytes of the
// body are kept; the text ends at the first zero byte. The session's
// timeouts bound every fetch, so the calling thread never hangs on a silent
// server.
//
// One thread at a time; the cancel flag may be set from any thread.

void SplitToArray(const std::string& text, const std::string& separator, std::vector<std::string>& pieces);

class CWebWorld {
 public:
  static constexpr std::size_t kMaxPageBytes = 4095;
  static constexpr std::size_t kMaxLengthText = 32;
  static net::HttpLimits DefaultLimits();

  explicit CWebWorld(net::HttpLimits limits = DefaultLimits(), const std::atomic<bool>* cancel = nullptr);
  virtual ~CWebWorld();

  // Fetches the address and keeps its text; returns it (empty on failure).
  std::string GetPage(const std::string& address);
  // The value of the first entry ("key=value", entries split at ";") whose
  // key equals `key` without regard to ASCII case. Nothing is trimmed. Empty
  // when there is no page, no such entry, or the entry has no "=".
  std::string GetValue(const std::string& key) const;
  // True when that entry is the last of a page the kMaxPageBytes limit (or
  // the session's smaller one) cut short: its value may be cut as well.
  bool ValueMayBeCut(const std::string& key) const;
  const std::string& PageText() const { return pageText_; }

 private:
  std::string pageText_;
  bool pageCut_ = false;  // the server's page was longer than the text kept
  net::HttpSession session_;
  net::HttpLimits limits_;
  const std::atomic<bool>* cancel_;
};
