#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/moniker.h"
#include "platform/dshow/base/interfaces.h"

// 64-bit merits of the graph manager's filter descriptors: a registered
// filter's 32-bit merit m sits in bits 16 to 47.
inline constexpr std::uint64_t MeritDoNotUse = 0x0000002000000000ull;  // never tried
inline constexpr std::uint64_t MeritDoUse = 0x0000002000010000ull;     // the lowest merit ever tried
inline constexpr std::uint64_t MeritAboveDirectShow = 0x0001000000000000ull;

// One filter the graph manager may create, with what it needs to rank and
// match it without creating it.
class CFGFilter {
 public:
  CFGFilter(const CLSID& clsid, std::wstring name, std::uint64_t merit = MeritDoUse);
  virtual ~CFGFilter() = default;
  CFGFilter(const CFGFilter&) = delete;
  CFGFilter& operator=(const CFGFilter&) = delete;

  // The new filter with one reference in *filter; objects that come with it
  // (allocator-presenters and the like) are appended to companions.
  virtual HRESULT CreateFilter(IBaseFilter** filter, std::vector<ComPtr<IUnknown>>& companions) = 0;

  void AddMediaType(const GUID& major, const GUID& minor);
  // offered: (major, minor) pairs; GUID_NULL is a wildcard unless exact.
  bool AcceptsMediaTypes(const std::vector<GUID>& offered, bool exact) const;
  std::wstring GetFilterName() const { return name_; }

  const CLSID& GetCLSID() const { return clsid_; }
  std::uint64_t GetMerit() const { return merit_; }
  const std::vector<GUID>& GetTypes() const { return types_; }
  std::vector<std::wstring>& Protocols() { return protocols_; }
  std::vector<std::wstring>& Extensions() { return extensions_; }
  std::vector<std::string>& CheckBytes() { return checkBytes_; }
  const std::vector<std::wstring>& Protocols() const { return protocols_; }
  const std::vector<std::wstring>& Extensions() const { return extensions_; }
  const std::vector<std::string>& CheckBytes() const { return checkBytes_; }

 protected:
  CLSID clsid_;
  std::wstring name_;
  std::uint64_t merit_;
  std::vector<GUID> types_;  // consecutive (major, minor) pairs
  std::vector<std::wstring> protocols_;   // lower case, e.g. "udp"
  std::vector<std::wstring> extensions_;  // lower case with the dot
  std::vector<std::string> checkBytes_;   // "offset,count,mask,value,..."
};

// A filter registered with the system, described by its registration data.
class CFGFilterRegistry final : public CFGFilter {
 public:
  // From a moniker of the filter mapper: name, class id and registration
  // data come from its property bag; merit starts at MeritDoUse.
  explicit CFGFilterRegistry(IMoniker* moniker);
  // From the class registration; any merit other than MeritDoUse replaces
  // the one in the registration data.
  CFGFilterRegistry(const CLSID& clsid, std::uint64_t merit = MeritDoUse);

  HRESULT CreateFilter(IBaseFilter** filter, std::vector<ComPtr<IUnknown>>& companions) override;

  IMoniker* GetMoniker() const { return moniker_.Get(); }
  const std::wstring& GetMonikerName() const { return monikerName_; }

  // Takes the merit's bits 16 to 47 and the input pins' type pairs from
  // serialised registration data ("FilterData", version 2).
  void ReadFilterData(const BYTE* data, std::size_t length);

 private:
  std::wstring monikerName_;
  ComPtr<IMoniker> moniker_;
};

// A filter class created in process. make builds one with no outer object
// and one reference, reporting its result code (the filter is then null).
class CFGFilterInternal final : public CFGFilter {
 public:
  using Maker = std::function<IBaseFilter*(HRESULT* hr)>;
  CFGFilterInternal(const CLSID& clsid, std::wstring name, std::uint64_t merit, Maker make);

  HRESULT CreateFilter(IBaseFilter** filter, std::vector<ComPtr<IUnknown>>& companions) override;

 private:
  Maker make_;
};

// Candidates for one connection attempt or one source search, handed out
// by group, then merit, then exact match, then insertion order.
class CFGFilterList {
 public:
  CFGFilterList() = default;
  ~CFGFilterList();
  CFGFilterList(const CFGFilterList&) = delete;
  CFGFilterList& operator=(const CFGFilterList&) = delete;

  // An owned descriptor is deleted when dropped as a duplicate or cleared.
  void AddCandidate(CFGFilter* filter, int group = 0, bool exact = false, bool owned = false);
  // Only descriptors of at least MeritDoUse; valid until the next addition.
  const std::vector<CFGFilter*>& SortedCandidates();
  void Clear();
  std::size_t Size() const { return entries_.size(); }

 private:
  struct FilterListEntry {
    int index;
    CFGFilter* filter;
    int group;
    bool exact;
    bool owned;
  };
  std::vector<FilterListEntry> entries_;
  std::vector<CFGFilter*> sorted_;
};

// Cuts text at each separator, trimming every piece; with limit > 0 the
// limit-th piece takes the rest. Returns the first piece.
std::string SplitString(const std::string& text, std::vector<std::string>& out, char separator, int limit = 0);
std::wstring SplitString(const std::wstring& text, std::vector<std::wstring>& out, wchar_t separator,
                         int limit = 0);
// The last dot of the last path component and what follows, case kept; ""
// when there is none.
std::string GetPathExtension(const std::string& path);
std::wstring GetPathExtensionW(const std::wstring& path);
