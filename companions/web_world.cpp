#include "companions/web_world.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

namespace {

constexpr const char* kUserAgent = "VelkUpdateCheck/1.0";

// The body length the server announced: decimal digits only (a sign, a
// blank inside or anything else makes it unusable). Too many digits for a
// size still means "long": the caller keeps its own limit.
std::optional<std::size_t> AnnouncedLength(const std::optional<std::string>& header) {
  if (!header || header->empty() || header->size() > CWebWorld::kMaxLengthText) return std::nullopt;
  std::size_t value = 0;
  for (char c : *header) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::size_t digit = static_cast<std::size_t>(c - '0');
    if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10) {
      value = std::numeric_limits<std::size_t>::max();
    } else {
      value = value * 10 + digit;
    }
  }
  return value;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// The first entry of the page whose key is `key`: where its text starts and
// ends in the page, and where its "=" is (npos: none).
struct Entry {
  std::size_t start = std::string::npos;
  std::size_t end = std::string::npos;
  std::size_t equals = std::string::npos;
};

Entry FindEntry(const std::string& page, const std::string& key) {
  for (std::size_t start = 0; start <= page.size();) {
    std::size_t end = page.find(';', start);
    if (end == std::string::npos) end = page.size();
    const std::string entry = page.substr(start, end - start);
    if (!entry.empty()) {
      const auto equals = entry.find('=');
      if (EqualNoCase(entry.substr(0, equals), key))
        return Entry{start, end, equals == std::string::npos ? equals : start + equals};
    }
    start = end + 1;
  }
  return {};
}

}  // namespace

void SplitToArray(const std::string& text, const std::string& separator, std::vector<std::string>& pieces) {
  pieces.clear();
  if (separator.empty()) {
    pieces.push_back(text);
    return;
  }
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  pieces.push_back(text.substr(start));
}

net::HttpLimits CWebWorld::DefaultLimits() {
  net::HttpLimits limits;
  limits.connectTimeout = std::chrono::seconds(3);
  limits.totalTimeout = std::chrono::seconds(6);
  limits.maxBody = kMaxPageBytes;
  return limits;
}

CWebWorld::CWebWorld(net::HttpLimits limits, const std::atomic<bool>* cancel)
    : session_(kUserAgent), limits_(limits), cancel_(cancel) {
  limits_.maxBody = std::min(limits_.maxBody, kMaxPageBytes);
}

CWebWorld::~CWebWorld() = default;

std::string CWebWorld::GetPage(const std::string& address) {
  pageText_.clear();
  pageCut_ = false;
  const net::HttpResponse response = session_.Get(address, limits_, cancel_);
  // Only a success answer is the page: an error page may well carry an
  // entry that looks like a version.
  if (!response.completed || response.status < 200 || response.status > 299) return pageText_;
  const auto announced = AnnouncedLength(response.contentLength);
  if (!announced) return pageText_;
  const std::size_t wanted = std::min(*announced, limits_.maxBody);
  // Fewer bytes than asked for means the body broke off: no page.
  if (response.body.size() < wanted) return pageText_;
  std::string text = response.body.substr(0, wanted);
  const auto zero = text.find('\0');
  if (zero != std::string::npos) text.erase(zero);
  pageText_ = std::move(text);
  pageCut_ = *announced > limits_.maxBody;
  return pageText_;
}

std::string CWebWorld::GetValue(const std::string& key) const {
  if (pageText_.empty()) return {};
  const Entry entry = FindEntry(pageText_, key);
  if (entry.equals == std::string::npos) return {};
  return pageText_.substr(entry.equals + 1, entry.end - entry.equals - 1);
}

bool CWebWorld::ValueMayBeCut(const std::string& key) const {
  if (!pageCut_ || pageText_.empty()) return false;
  const Entry entry = FindEntry(pageText_, key);
  return entry.start != std::string::npos && entry.end == pageText_.size();
}
