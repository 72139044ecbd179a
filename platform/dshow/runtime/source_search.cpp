/*
 * Builds the ordered list of source filters to try for a path. Paths with a URL scheme get
 * protocol-based candidates and the URL reader without touching the disk. A local path is opened
 * once, and the same descriptor serves every check-bytes test through pread before it is closed
 * and the Async reader is appended last. AddOnce keeps only the first occurrence of each (class,
 * major, minor) triple, so earlier, more specific matches keep their place.
 */
#include "platform/dshow/runtime/source_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwctype>

#include "platform/com/wide_text.h"
#include "platform/dshow/base/media_guids.h"
#include "platform/dshow/runtime/filter_registry.h"

namespace {

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

bool IsSchemeCharacter(wchar_t c) {
  return std::iswalnum(c) || c == L'+' || c == L'-' || c == L'.';
}

// What precedes the first colon, lower case, when it is a URL scheme.
std::wstring ProtocolOf(const std::wstring& path) {
  const std::size_t colon = path.find(L':');
  // A colon at position 0 means no scheme. "C:\a.avi" gives the scheme "c", which IsNetworkPath
  // then rejects by its length.
  if (colon == std::wstring::npos || colon == 0) return {};
  const std::wstring scheme = path.substr(0, colon);
  if (!std::all_of(scheme.begin(), scheme.end(), IsSchemeCharacter)) return {};
  return Lower(scheme);
}

// ".ext" of the last path element, lower case; a URL's query is not part of it.
std::wstring ExtensionOf(const std::wstring& path) {
  std::wstring name = path.substr(0, path.find_first_of(L"?#"));
  const std::size_t slash = name.find_last_of(L"/\\");
  if (slash != std::wstring::npos) name = name.substr(slash + 1);
  const std::size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos || dot + 1 == name.size()) return {};
  return Lower(name.substr(dot));
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // A blank-only item becomes empty.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool HexBytes(const std::string& text, std::vector<std::uint8_t>* bytes) {
  // Appends to *bytes. An odd length or a non-hex digit fails, possibly after some bytes were
  // appended; the caller then returns false.
  if (text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return true;
}

bool ParseInteger(const std::string& text, long long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtoll(text.c_str(), &end, 10);
  // Rejects overflow (errno set), trailing text and empty input.
  return errno == 0 && end && *end == '\0';
}

void AddOnce(std::vector<SourceCandidate>* list, const SourceCandidate& candidate) {
  for (const SourceCandidate& c : *list)
    if (c.clsid == candidate.clsid && c.major == candidate.major && c.minor == candidate.minor) return;
  list->push_back(candidate);
}

}  // namespace

bool IsNetworkPath(const std::wstring& path) {
  const std::wstring protocol = ProtocolOf(path);
  // One letter before the colon is a drive, not a protocol.
  return protocol.size() > 1 && protocol != L"file";
}

std::wstring LocalPathOf(const std::wstring& path) {
  if (IsNetworkPath(path)) return {};
  if (ProtocolOf(path) == L"file") {
    std::wstring rest = path.substr(5);
    return rest.rfind(L"//", 0) == 0 ? rest.substr(2) : rest;
  }
  return path;
}

bool FileMatchesCheckBytes(int fd, const std::string& checkBytes) {
  std::vector<std::string> items;
  std::size_t at = 0;
  for (;;) {
    // Comma-separated items, each trimmed. Example: "0, 4, , 1A2B3C4D" gives "0", "4", "" and
    // "1A2B3C4D"; the empty mask is later padded to all F.
    const std::size_t comma = checkBytes.find(',', at);
    items.push_back(Trim(checkBytes.substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (items.size() < 4 || items.size() % 4 != 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) != 0) return false;
  for (std::size_t g = 0; g < items.size(); g += 4) {
    long long offset = 0, count = 0;
    std::vector<std::uint8_t> mask, value;
    // The count must be positive and equal to the number of bytes the value holds.
    if (!ParseInteger(items[g], &offset) || !ParseInteger(items[g + 1], &count) || count <= 0 ||
        !HexBytes(items[g + 3], &value) || value.size() != static_cast<std::size_t>(count))
      return false;
    std::string maskText = items[g + 2];
    if (maskText.size() > items[g + 3].size()) return false;
    // A short mask is padded with F on the right: mask "F0" with value "1234" becomes "F0FF". A
    // longer mask was rejected just above.
    maskText.resize(items[g + 3].size(), 'F');
    if (!HexBytes(maskText, &mask)) return false;
    // A negative offset counts from the end: a 1000-byte file with offset -4 reads from 996.
    const long long position = offset < 0 ? st.st_size + offset : offset;
    if (position < 0) return false;
    std::vector<std::uint8_t> read(value.size());
    // A short read, as past the end of the file, fails the whole string.
    if (::pread(fd, read.data(), read.size(), position) != static_cast<ssize_t>(read.size())) return false;
    for (std::size_t i = 0; i < read.size(); ++i)
      if ((read[i] & mask[i]) != value[i]) return false;
  }
  return true;
}

HRESULT FindSourceCandidates(const std::wstring& path, std::vector<SourceCandidate>* candidates) {
  if (!candidates) return E_POINTER;
  candidates->clear();
  const FilterRegistry& registry = FilterRegistry::Instance();
  const std::wstring extension = ExtensionOf(path);
  // URL candidates are chosen from the registry alone; the file system is never consulted.
  if (IsNetworkPath(path)) {
    const std::wstring protocol = ProtocolOf(path);
    if (auto source = registry.FindProtocol(protocol)) {
      for (const auto& [ext, clsid] : source->extensions)
        if (Lower(ext) == extension) AddOnce(candidates, {clsid, MEDIATYPE_Stream, GUID_NULL});
      if (source->source) AddOnce(candidates, {*source->source, MEDIATYPE_Stream, GUID_NULL});
    }
    AddOnce(candidates, {CLSID_URLReader, MEDIATYPE_Stream, GUID_NULL});
    return S_OK;
  }
  // O_CLOEXEC keeps the descriptor out of child processes started while it is open.
  const int fd = ::open(WideToUtf8(LocalPathOf(path)).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st{};
  // Directories, devices and missing paths all give VFW_E_NOT_FOUND with the list left empty.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return VFW_E_NOT_FOUND;
  }
  if (!extension.empty())
    if (auto registered = registry.FindExtension(extension))
      AddOnce(candidates, {registered->source, registered->major, registered->minor});
  // Each registered media type adds at most one candidate: its first matching pattern adds it and
  // the break skips the rest.
  for (const MediaTypeSource& type : registry.MediaTypes())
    for (const std::string& pattern : type.checkBytes)
      if (FileMatchesCheckBytes(fd, pattern)) {
        AddOnce(candidates, {type.source, type.major, type.minor});
        break;
      }
  ::close(fd);
  // The Async reader comes last, as the fallback after extension and content matches.
  AddOnce(candidates, {CLSID_AsyncReader, MEDIATYPE_Stream, GUID_NULL});
  return S_OK;
}
