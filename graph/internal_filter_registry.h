#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graph/filter_descriptors.h"
#include "platform/dshow/av/av_udp_reader.h"
#include "platform/dshow/base/interfaces.h"
#include "platform/dshow/kit/avi2ac3_filter.h"

// The filters the converter brings along, and the registered ones it keeps
// out of every graph.
struct InternalFilterEntry {
  enum class Kind {
    kInternal,  // created in process from the filter kit
    kRegistry,  // a registered filter named by class id only (a block)
  };
  Kind kind = Kind::kInternal;
  CLSID clsid{};             // the class id the converter knows the filter by
  std::wstring name;         // display name; empty for registry entries
  std::uint64_t merit = MeritDoUse;
  std::vector<std::pair<GUID, GUID>> types;  // (major, subtype); GUID_NULL is a wildcard
  std::vector<std::wstring> protocols;       // sources only
  // The filter of our kit that does this one's work, when the kit has one.
  std::optional<CLSID> kitClass;

  bool IsBlocked() const { return merit < MeritDoUse; }
};

// Version of the module registered for a class id (four 16-bit parts, most
// significant first), or nothing when no module is registered.
using ModuleVersionLookup = std::function<std::optional<std::uint64_t>(const CLSID& clsid)>;

constexpr std::uint64_t ModuleVersion(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
  return (std::uint64_t(a) << 48) | (std::uint64_t(b) << 32) | (std::uint64_t(c) << 16) | d;
}

// Class ids the converter's graphs know (the UDP source's and the AVI
// audio transform's are the kit filters' own).
inline constexpr CLSID CLSID_Mpeg2DecFilter = MakeGuid("{39F498AF-1A09-4275-B193-673B0BA3D478}");
inline constexpr CLSID CLSID_MpaDecFilter = MakeGuid("{3D446B6F-71DE-4437-BE15-8CE47174340F}");
inline constexpr CLSID CLSID_RealVideoDecoder = MakeGuid("{238D0F23-5DC9-45A6-9BE2-666160C324DD}");
inline constexpr CLSID CLSID_RealAudioDecoder = MakeGuid("{941A4793-A705-4312-8DFC-C11CA05F397E}");
inline constexpr CLSID CLSID_RoQVideoDecoder = MakeGuid("{FBEFC5EC-ABA0-4E6C-ACA3-D05FDFEFB853}");
inline constexpr CLSID CLSID_RoQAudioDecoder = MakeGuid("{226FAF85-E358-4502-8C98-F4224BE76953}");
inline constexpr CLSID CLSID_NullTextRenderer = MakeGuid("{655D7613-C26C-4A25-BBBD-3C9C516122CC}");
// A registered filter blocked only below module version 1.0.3.0.
inline constexpr CLSID CLSID_VersionBlockedFilter = MakeGuid("{B38C58A0-1809-11D6-A458-EDAE78F1DF12}");

// What CFGManagerCustom furnishes the graph manager with: the source
// descriptors (the network source) and the transform descriptors (audio
// transform, kit decoders at the lowest merit that is tried, the text null
// renderer, blocked registered filters), in the order that breaks ties.
class InternalFilterRegistry {
 public:
  // The lookup answers the version block; without one no module is registered.
  explicit InternalFilterRegistry(ModuleVersionLookup moduleVersion = {});

  const std::vector<InternalFilterEntry>& Sources() const { return sources_; }
  const std::vector<InternalFilterEntry>& Transforms() const { return transforms_; }

  // First entry (sources, then transforms) of that display name / class id.
  const InternalFilterEntry* FindByName(const std::wstring& name) const;
  const InternalFilterEntry* FindByClassId(const CLSID& clsid) const;
  // Whether intelligent connect must never try a filter of this class id.
  bool IsBlocked(const CLSID& clsid) const;

  // Makes the kit filter standing in for the entry; REGDB_E_CLASSNOTREG when
  // the kit has none, E_INVALIDARG for a blocked entry.
  static HRESULT CreateFilter(const InternalFilterEntry& entry, IBaseFilter** filter);

 private:
  std::vector<InternalFilterEntry> sources_;
  std::vector<InternalFilterEntry> transforms_;
};
