// Source search and file rendering: which source filter reads a path or
// URL, loading it, and building the graph downstream of it.

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cwctype>

#include "graph/graph_manager.h"
#include "graph/graph_routines.h"
#include "platform/com/wide_text.h"
#include "platform/dshow/kit/async_file_source.h"
#include "platform/dshow/base/enumerators.h"
#include "platform/dshow/runtime/filter_registry.h"
#include "platform/dshow/base/media_guids.h"

namespace {

// The streaming Windows Media file types, which only the system's Windows
// Media source can serve.
constexpr GUID kAsfStreamSubtypes[] = {MakeGuid("{640999A0-A946-11D0-A520-000000000000}"),
                                       MakeGuid("{640999A1-A946-11D0-A520-000000000000}"),
                                       MakeGuid("{D51BD5AE-7548-11CF-A520-0080C77EF58A}")};
// The source that AddSourceFilterFor switches to when a loaded filter offers one of the subtypes
// above; a descriptor with this class id is not switched again, which ends the recursion there.
constexpr CLSID kWindowsMediaSource = MakeGuid("{6B6D0800-9ADA-11D0-A520-00A0D10129C0}");

// Registry texts longer than this are skipped, as a fixed read buffer would.
constexpr std::size_t kMaxValueText = 255;

// Value 0 to 15 of one hexadecimal digit in either case, or -1 for any other character, which
// HexToBytes takes as the end of the text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digit pairs to bytes; conversion stops at the first character that is not
// a hexadecimal digit.
std::vector<std::uint8_t> HexToBytes(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  // An odd trailing digit is dropped: "4A7" gives the single byte 0x4A, and "zz12" gives no bytes
  // because conversion stops at the first pair.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) break;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return bytes;
}

// Succeeds when at least one digit was read and strtoll reported no range error; leading white
// space and trailing text are accepted, so "12x" parses as 12. errno is cleared first because
// strtoll only sets it on failure.
bool ParseDecimal(const std::string& text, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return end != text.c_str() && errno == 0;
}

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
  return text;
}

// Only lower-case letters count, so callers lower the text first; letters outside a to z make the
// text no scheme.
bool IsSchemeCharacter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.';
}

// The protocol of a path: what precedes its first colon, lower case. On this
// system a local path may hold a colon anywhere, so only text that is a URL
// scheme (letters, digits, "+", "-", ".") counts as a protocol.
std::wstring ProtocolOf(const std::wstring& path) {
  std::size_t colon = path.find(L':');
  if (colon == std::wstring::npos) return {};
  std::wstring protocol = Lower(path.substr(0, colon));
  while (!protocol.empty() && protocol.back() == L':') protocol.pop_back();
  if (!std::all_of(protocol.begin(), protocol.end(), IsSchemeCharacter)) return {};
  return protocol;
}

// The local file searched by its content; closed when the search ends.
class SearchedFile {
 public:
  // Opens in binary mode with the UTF-8 path; when opening fails or the file is not regular, Get
  // returns null, which FindSourceFilters reports as VFW_E_NOT_FOUND.
  explicit SearchedFile(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    struct stat st{};
    // Only an existing regular file counts; folders open but are not files.
    if (file_ && (::fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode))) Close();
  }
  ~SearchedFile() { Close(); }
  // Not copyable, so each open FILE is closed exactly once by the destructor.
  SearchedFile(const SearchedFile&) = delete;
  SearchedFile& operator=(const SearchedFile&) = delete;
  std::FILE* Get() const { return file_; }

 private:
  void Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }
  std::FILE* file_ = nullptr;
};

// Allocated with new and, like every new candidate in this file, added to a list with the last
// AddCandidate argument true, whereas the manager's own sources_ entries pass false.
CFGFilterRegistry* TypedRegistryCandidate(const CLSID& clsid, const GUID& major, const GUID& minor) {
  auto* descriptor = new CFGFilterRegistry(clsid, MeritDoUse);
  descriptor->AddMediaType(major, minor);
  return descriptor;
}

// Looks at the first output pin only: true when any media type it lists has a subtype in
// kAsfStreamSubtypes. Pins whose direction query fails are skipped.
bool OffersStreamingWindowsMedia(IBaseFilter* filter) {
  for (const ComPtr<IPin>& pin : ListPins(filter)) {
    PIN_DIRECTION dir = PINDIR_INPUT;
    if (FAILED(pin->QueryDirection(&dir)) || dir != PINDIR_OUTPUT) continue;
    for (const CMediaType& mt : ListMediaTypes(pin.Get()))
      for (const GUID& subtype : kAsfStreamSubtypes)
        if (mt.subtype == subtype) return true;
    return false;  // only the first output pin is asked
  }
  return false;
}

}  // namespace

// Each group of four items is offset, count, mask, value. Example "0,2,FF00,4100": seek to byte 0,
// read two bytes; the first must be 0x41 exactly, while the second is masked with 0x00 and so must
// give 0x00, which any byte does.
bool CFGManager::MatchCheckBytes(std::FILE* file, const std::string& checkBytes) {
  if (!file) return false;
  std::vector<std::string> items;
  SplitString(checkBytes, items, ',');
  // Fewer than four items, an empty string included, never match.
  if (items.size() < 4) return false;

  struct stat st{};
  // The file size is needed only for offsets counted from the end.
  if (::fstat(fileno(file), &st) != 0) return false;
  const long long size = st.st_size;

  std::size_t at = 0;
  // Groups are read while four items remain; leftover items are judged after the loop.
  while (items.size() - at >= 4) {
    const std::string& offsetText = items[at];
    const std::string& countText = items[at + 1];
    std::string mask = items[at + 2];
    const std::string& value = items[at + 3];
    at += 4;

    long long count = 0;
    // Offset, count and value must be present and the value must be whole digit pairs; the mask
    // may be empty.
    if (offsetText.empty() || countText.empty() || value.empty() || value.size() % 2 != 0) return false;
    // The count must equal the number of value bytes: value "4100" needs count 2.
    if (!ParseDecimal(countText, count) || count < 0 || static_cast<long long>(value.size()) != count * 2)
      return false;
    long long position = 0;
    if (!ParseDecimal(offsetText, position)) return false;
    // A negative offset counts back from the end: -4 on a 100-byte file seeks to 96; one still
    // negative after that fails the match.
    if (position < 0) position += size;
    // Seeking past the end can succeed, but the first fgetc then returns EOF and the match fails.
    if (position < 0 || fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) return false;

    // A short mask is padded on the right with F, so bytes without mask digits must equal the
    // value exactly: mask "FF" with value "4100" becomes "FFFF". Extra mask digits are never read.
    if (mask.size() < value.size()) mask.append(value.size() - mask.size(), 'F');
    const std::vector<std::uint8_t> maskBytes = HexToBytes(mask);
    const std::vector<std::uint8_t> valueBytes = HexToBytes(value);
    for (long long i = 0; i < count; ++i) {
      int b = std::fgetc(file);
      if (b == EOF) return false;
      const std::size_t k = static_cast<std::size_t>(i);
      // A digit pair that did not convert leaves nothing to compare with.
      if (k >= maskBytes.size() || k >= valueBytes.size()) return false;
      // Only the file byte is masked; the value byte is compared as written.
      if ((static_cast<std::uint8_t>(b) & maskBytes[k]) != valueBytes[k]) return false;
    }
  }
  // Matches only when the items were an exact multiple of four: with five items the first group
  // may pass but the result is false.
  return at == items.size();
}

// Candidates are added in a fixed order of checks, with the second AddCandidate argument rising
// from 0 to 9 along it; the list is cleared first, so on any error return it is left empty.
HRESULT CFGManager::FindSourceFilters(LPCWSTR path, CFGFilterList& list) {
  if (!path) return E_POINTER;
  list.Clear();

  std::wstring name = path;
  // Leading white space is dropped; for text that is all white space find returns npos and min
  // erases the whole string.
  name.erase(0, std::min(name.size(), name.find_first_not_of(L" \t\r\n\f\v")));
  const std::wstring protocol = ProtocolOf(name);
  const std::wstring extension = Lower(GetPathExtensionW(name));
  // A one-letter protocol is a drive letter, and "file" is read as a local path, so both open the
  // file below.
  const bool network = protocol.size() > 1 && protocol != L"file";

  std::unique_ptr<SearchedFile> file;
  if (!network) {
    // Only local paths are opened; a missing path or a folder ends the search with VFW_E_NOT_FOUND
    // before any candidate is added.
    file = std::make_unique<SearchedFile>(WideToUtf8(name));
    if (!file->Get()) return VFW_E_NOT_FOUND;
  }

  // The converter's own sources, ahead of every registered one.
  for (const std::unique_ptr<CFGFilter>& source : sources_) {
    const auto& protocols = source->Protocols();
    // Protocol matches apply to network paths only.
    if (network && std::find(protocols.begin(), protocols.end(), protocol) != protocols.end())
      list.AddCandidate(source.get(), 0, false, false);
  }
  if (!network) {
    for (const std::unique_ptr<CFGFilter>& source : sources_) {
      for (const std::string& checkBytes : source->CheckBytes()) {
        // Each source is added once however many of its check-bytes strings match.
        if (MatchCheckBytes(file->Get(), checkBytes)) {
          list.AddCandidate(source.get(), 1, false, false);
          break;
        }
      }
    }
  }
  if (!extension.empty()) {
    for (const std::unique_ptr<CFGFilter>& source : sources_) {
      const auto& extensions = source->Extensions();
      if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
        list.AddCandidate(source.get(), 2, false, false);
    }
  }
  // Sources that declare no protocol, check bytes or extension are added for every path, local or
  // network.
  for (const std::unique_ptr<CFGFilter>& source : sources_) {
    if (source->Protocols().empty() && source->CheckBytes().empty() && source->Extensions().empty())
      list.AddCandidate(source.get(), 3, false, false);
  }

  const FilterRegistry& registry = FilterRegistry::Instance();
  if (network) {
    if (std::optional<ProtocolSource> key = registry.FindProtocol(protocol)) {
      // Only the first entry under the protocol whose extension matches, compared in lower case,
      // is used.
      for (const auto& [ext, clsid] : key->extensions) {
        if (Lower(ext) == extension) {
          list.AddCandidate(new CFGFilterRegistry(clsid, MeritDoUse), 4, false, true);
          break;
        }
      }
      if (key->source) list.AddCandidate(new CFGFilterRegistry(*key->source, MeritDoUse), 5, false, true);
    }
    // For network paths the URL reader always follows the registry's choices.
    list.AddCandidate(new CFGFilterRegistry(CLSID_URLReader, MeritDoUse), 6, false, true);
  } else {
    for (const MediaTypeSource& type : registry.MediaTypes()) {
      // Entries that name no source filter are skipped.
      if (type.source == GUID_NULL) continue;
      for (const std::string& checkBytes : type.checkBytes) {
        // Over-long check-bytes texts are skipped rather than read.
        if (checkBytes.size() > kMaxValueText) continue;
        if (MatchCheckBytes(file->Get(), checkBytes)) {
          list.AddCandidate(TypedRegistryCandidate(type.source, type.major, type.minor), 7, false, true);
          break;
        }
      }
    }
  }
  if (!extension.empty()) {
    if (std::optional<ExtensionSource> entry = registry.FindExtension(extension))
      list.AddCandidate(TypedRegistryCandidate(entry->source, entry->major, entry->minor), 8, false, true);
  }
  // The searched file is closed here; no check below reads it.
  file.reset();

  // The asynchronous file reader with a stream type closes every list, local or network.
  list.AddCandidate(TypedRegistryCandidate(CLSID_AsyncReader, MEDIATYPE_Stream, GUID_NULL), 9, false, true);
  return S_OK;
}

// The new filter must expose IFileSourceFilter and is added to the graph before Load; when Load
// fails it is taken out again, so a failure leaves no filter behind.
HRESULT CFGManager::AddSourceFilterFor(CFGFilter* descriptor, LPCWSTR fileName, LPCWSTR filterName,
                                       IBaseFilter** filter) {
  if (!fileName || !filter || !descriptor) return E_POINTER;
  std::lock_guard lock(lock_);
  *filter = nullptr;

  std::vector<ComPtr<IUnknown>> companions;
  ComPtr<IBaseFilter> source;
  HRESULT hr = descriptor->CreateFilter(source.Put(), companions);
  if (FAILED(hr)) return hr;
  if (!source) return E_FAIL;
  auto loader = QueryAs<IFileSourceFilter>(source.Get());
  if (!loader) return E_NOINTERFACE;
  // A refused AddFilter returns its own error; the created filter is released with source.
  if (FAILED(hr = AddFilter(source.Get(), filterName))) return hr;

  const std::vector<GUID>& types = descriptor->GetTypes();
  CMediaType typed;
  const AM_MEDIA_TYPE* mt = nullptr;
  // A major and minor type reach Load only when the descriptor holds exactly two GUIDs that are
  // not both GUID_NULL; the asynchronous reader's stream type with GUID_NULL subtype still counts.
  if (types.size() == 2 && !(types[0] == GUID_NULL && types[1] == GUID_NULL)) {
    typed = CMediaType(types[0], types[1]);
    mt = &typed;
  }
  if (FAILED(hr = loader->Load(fileName, mt))) {
    RemoveFilter(source.Get());
    return hr;
  }

  // The Windows Media source itself is not sent round again.
  if (!(descriptor->GetCLSID() == kWindowsMediaSource) && OffersStreamingWindowsMedia(source.Get())) {
    RemoveFilter(source.Get());
    CFGFilterRegistry windowsMedia(kWindowsMediaSource, MeritDoUse);
    // The same names and out pointer are passed on, so the caller gets the Windows Media source's
    // result; that descriptor's class id stops any further switch.
    return AddSourceFilterFor(&windowsMedia, fileName, filterName, filter);
  }

  *filter = source.Detach();
  // Companion objects from CreateFilter are kept in companions_ with the manager.
  for (ComPtr<IUnknown>& companion : companions) companions_.push_back(companion);
  return S_OK;
}

// Path and dead-end records are cleared before the null check, so even a null file clears them;
// the play list is ignored.
HRESULT CFGManager::RenderFile(LPCWSTR file, LPCWSTR /*playList*/) {
  std::lock_guard lock(lock_);
  streamPath_.clear();
  deadEnds_.clear();
  if (!file) return E_POINTER;

  // Matroska and Flash video go straight to the file source, whatever the
  // other registrations say.
  std::string extension = GetPathExtension(WideToUtf8(file));
  // Lower-casing lets ".MKV" and ".Flv" take this route too.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".mkv" || extension == ".flv") {
    CFGFilterRegistry async(CLSID_AsyncReader, MeritDoUse);
    async.AddMediaType(MEDIATYPE_Stream, GUID_NULL);
    ComPtr<IBaseFilter> source;
    // Once the reader loads, its rendering result is returned even when it fails, and no other
    // candidate is tried; only a failed load falls through to the general search.
    if (SUCCEEDED(AddSourceFilterFor(&async, file, file, source.Put()))) return ConnectFilterOutputs(source.Get(), nullptr);
  }
  return RenderSourceCandidates(file);
}

// Tries each sorted candidate until one renders; on failure returns the last attempt's result,
// which is VFW_E_CANNOT_RENDER for an empty list or a load error when the last candidate would not
// load.
HRESULT CFGManager::RenderSourceCandidates(LPCWSTR file) {
  CFGFilterList candidates;
  HRESULT hr = FindSourceFilters(file, candidates);
  if (FAILED(hr)) return hr;

  hr = VFW_E_CANNOT_RENDER;
  std::vector<StreamDeadEnd> deadEnds;
  for (CFGFilter* candidate : candidates.SortedCandidates()) {
    ComPtr<IBaseFilter> source;
    hr = AddSourceFilterFor(candidate, file, file, source.Put());
    if (FAILED(hr)) continue;
    // Cleared per attempt so the records describe only this source's streams.
    streamPath_.clear();
    deadEnds_.clear();
    hr = ConnectFilterOutputs(source.Get(), nullptr);
    if (SUCCEEDED(hr)) return hr;
    // Undo the attempt, keeping what it learned about its streams.
    RemoveDownstream(source.Get());
    RemoveFilter(source.Get());
    for (StreamDeadEnd& deadEnd : deadEnds_) deadEnds.push_back(std::move(deadEnd));
    deadEnds_.clear();
  }
  // After a total failure deadEnds_ holds the dead ends of every attempt, readable through
  // GetDeadEnd.
  deadEnds_ = std::move(deadEnds);
  return hr;
}

// The first candidate that loads wins and nothing is rendered; errors from FindSourceFilters pass
// through, while load failures all become VFW_E_CANNOT_LOAD_SOURCE_FILTER.
HRESULT CFGManager::AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) {
  std::lock_guard lock(lock_);
  CFGFilterList candidates;
  HRESULT hr = FindSourceFilters(file, candidates);
  if (FAILED(hr)) return hr;
  for (CFGFilter* candidate : candidates.SortedCandidates())
    if (SUCCEEDED(AddSourceFilterFor(candidate, file, filterName, filter))) return S_OK;
  return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
}
