/*
 * Builds a site's home, help, download, update and mail addresses by appending fixed or configured
 * paths to its base address, each only when IsWebAddress accepts that address and empty otherwise.
 */
#include "companions/maker_site.h"

#include <cctype>

namespace {


// "https://www.example.com:8080" -> "www.example.com".
std::string HostOf(const std::string& address) {
  // Drops everything up to "://", then cuts at the first ':' or '/', so a port or path never
  // reaches the mail host; an address without a scheme is cut the same way.
  std::string host = address;
  const auto scheme = host.find("://");
  if (scheme != std::string::npos) host.erase(0, scheme + 3);
  const auto end = host.find_first_of(":/");
  if (end != std::string::npos) host.erase(end);
  return host;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool MakerSite::HasSite() const { return IsWebAddress(address); }

std::string MakerSite::HomePage() const { return HasSite() ? address + "/" : std::string(); }
std::string MakerSite::HelpPage() const { return HasSite() ? address + helpPath : std::string(); }
std::string MakerSite::DownloadPage() const { return HasSite() ? address + downloadPath : std::string(); }
std::string MakerSite::UpdateInfo() const { return HasSite() ? address + "/softinfo.ini" : std::string(); }

std::string MakerSite::SupportMail() const {
  if (!HasSite()) return {};
  return "mailto:" + supportMailbox + "@" + HostOf(address);
}

bool IsWebAddress(const std::string& address) {
  std::size_t rest = 0;
  if (StartsWithNoCase(address, "http://")) {
    rest = 7;
  } else if (StartsWithNoCase(address, "https://")) {
    rest = 8;
  } else {
    return false;
  }
  if (rest >= address.size()) return false;
  // A host must follow; control characters and spaces never belong in one.
  const char first = address[rest];
  if (first == '/' || first == ':') return false;
  for (char c : address) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  }
  return true;
}
