#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/dshow/base/interfaces.h"

// Merits as filters register them (32-bit).
constexpr DWORD MERIT_PREFERRED = 0x800000;
constexpr DWORD MERIT_NORMAL = 0x600000;
constexpr DWORD MERIT_UNLIKELY = 0x400000;
constexpr DWORD MERIT_DO_NOT_USE = 0x200000;

constexpr DWORD REG_PINFLAG_B_RENDERER = 0x2;
constexpr DWORD REG_PINFLAG_B_OUTPUT = 0x8;

struct RegisteredPin {
  DWORD flags = 0;  // REG_PINFLAG_B_OUTPUT for an output pin
  std::vector<std::pair<GUID, GUID>> types;  // (major, minor); GUID_NULL is a wildcard
  bool IsOutput() const { return (flags & REG_PINFLAG_B_OUTPUT) != 0; }
};

// A filter as the system's filter category lists it.
struct RegisteredFilter {
  CLSID clsid;
  std::wstring name;  // "FriendlyName"
  DWORD merit = MERIT_DO_NOT_USE + 1;
  std::vector<RegisteredPin> pins;
};

// "Media Type\{major}\{minor}": check-bytes strings and the source for them.
struct MediaTypeSource {
  GUID major, minor;
  std::vector<std::string> checkBytes;
  CLSID source;
};

// "Media Type\Extensions\.ext".
struct ExtensionSource {
  std::wstring extension;  // lower case, with the dot
  CLSID source;
  GUID major, minor;
};

// "<protocol>": "Source Filter" and its "Extensions" subkey.
struct ProtocolSource {
  std::wstring protocol;  // lower case
  std::optional<CLSID> source;
  std::vector<std::pair<std::wstring, CLSID>> extensions;  // "" = the subkey's default value
};

// The registered-filter data the graph manager reads: what the operating
// system's registry and filter mapper hold on Windows, filled at start-up.
class FilterRegistry {
 public:
  static FilterRegistry& Instance();

  void RegisterFilter(RegisteredFilter filter);  // replaces one of the same class id
  void RegisterMediaType(MediaTypeSource entry);
  void RegisterExtension(ExtensionSource entry);
  void RegisterProtocol(ProtocolSource entry);
  void Clear();

  std::vector<RegisteredFilter> Filters() const;
  std::optional<RegisteredFilter> FindFilter(const CLSID& clsid) const;
  std::vector<MediaTypeSource> MediaTypes() const;
  std::optional<ExtensionSource> FindExtension(const std::wstring& extension) const;
  std::optional<ProtocolSource> FindProtocol(const std::wstring& protocol) const;

  // Filters of at least minMerit with an input pin taking one of the pairs
  // (and, when asked, an output pin), highest merit first.
  std::vector<RegisteredFilter> MatchingFilters(const std::vector<GUID>& inputPairs, bool exact, DWORD minMerit,
                                                bool outputNeeded) const;

 private:
  mutable std::mutex lock_;
  std::vector<RegisteredFilter> filters_;
  std::vector<MediaTypeSource> mediaTypes_;
  std::vector<ExtensionSource> extensions_;
  std::vector<ProtocolSource> protocols_;
};

// The serialised registration data ("FilterData", version 2): merit, pins
// with their flags and media types, GUIDs referenced by offset.
std::vector<std::uint8_t> SerializeFilterData(const RegisteredFilter& filter);

// Fills the registry with the filters of this layer and the byte-stream
// types, extensions and check bytes that lead to them.
void RegisterFilterKitData(FilterRegistry& registry);
