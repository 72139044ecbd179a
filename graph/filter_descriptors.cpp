/*
 * Describes filters a graph manager may create, without creating them: a class id, a name, a
 * 64-bit merit and (major, minor) type pairs. Registry descriptors create their filter by binding
 * a mapper moniker or creating the class, and read merit and input types from version-2
 * FilterData. Internal descriptors call a stored maker. CFGFilterList gathers candidates, drops
 * duplicates and hands them out in rank order. String helpers for splitting and path extensions
 * follow.
 */
#include "graph/filter_descriptors.h"

#include <algorithm>
#include <exception>
#include <new>

#include "platform/com/class_registry.h"
#include "platform/dshow/runtime/filter_registry.h"

// ---------------------------------------------------------------------------
// CFGFilter

CFGFilter::CFGFilter(const CLSID& clsid, std::wstring name, std::uint64_t merit)
    : clsid_(clsid), name_(std::move(name)), merit_(merit) {}

void CFGFilter::AddMediaType(const GUID& major, const GUID& minor) {
  types_.push_back(major);
  types_.push_back(minor);
}

// Every own pair is tried against every offered pair, stopping at the first match. Without exact,
// GUID_NULL on either side matches anything, so own (Video, NULL) accepts offered (Video, H264);
// with exact that same pair fails, since both own GUIDs must be non-null and equal. An unpaired
// last offered GUID is ignored.
bool CFGFilter::AcceptsMediaTypes(const std::vector<GUID>& offered, bool exact) const {
  for (std::size_t i = 0; i < types_.size(); i += 2) {
    // A major type without its minor type is a broken list: nothing matches.
    if (i + 1 >= types_.size()) return false;
    const GUID& ownMajor = types_[i];
    const GUID& ownMinor = types_[i + 1];
    for (std::size_t j = 0; j + 1 < offered.size(); j += 2) {
      const GUID& major = offered[j];
      const GUID& minor = offered[j + 1];
      bool match;
      if (exact) {
        match = ownMajor == major && ownMajor != GUID_NULL && ownMinor == minor && ownMinor != GUID_NULL;
      } else {
        match = (ownMajor == GUID_NULL || major == GUID_NULL || ownMajor == major) &&
                (ownMinor == GUID_NULL || minor == GUID_NULL || ownMinor == minor);
      }
      if (match) return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// CFGFilterRegistry

CFGFilterRegistry::CFGFilterRegistry(IMoniker* moniker) : CFGFilter(GUID_NULL, L"", MeritDoUse), moniker_(moniker) {
  // Without a moniker the class id stays null, so CreateFilter later returns E_FAIL.
  if (!moniker_) return;

  monikerName_ = MonikerDisplayName(moniker_.Get());

  ComPtr<IPropertyBag> bag;
  if (FAILED(moniker_->BindToStorage(nullptr, nullptr, IPropertyBag::kIid, bag.PutVoid())) || !bag) return;

  VARIANT value;
  if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR) name_ = value.bstrVal;

  value = VARIANT{};
  if (SUCCEEDED(bag->Read(L"CLSID", &value, nullptr)) && value.vt == VT_BSTR) {
    if (auto clsid = ParseGuidW(value.bstrVal)) clsid_ = *clsid;
  }

  value = VARIANT{};
  if (SUCCEEDED(bag->Read(L"FilterData", &value, nullptr)) && value.vt == VT_UI1_ARRAY)
    ReadFilterData(value.bytes.data(), value.bytes.size());
}

CFGFilterRegistry::CFGFilterRegistry(const CLSID& clsid, std::uint64_t merit) : CFGFilter(clsid, L"", merit) {
  if (clsid_ == GUID_NULL) return;

  // The registered-filter data stands for the class key and the filter
  // category's instance entry: its name and its serialised registration.
  if (auto entry = FilterRegistry::Instance().FindFilter(clsid_)) {
    name_ = entry->name;
    std::vector<std::uint8_t> data = SerializeFilterData(*entry);
    ReadFilterData(data.data(), data.size());
  }

  // This runs after ReadFilterData, so a caller's merit replaces the registered one, while
  // MeritDoUse keeps it. CFGFilterRegistry(clsid, MeritDoNotUse) therefore ends at MeritDoNotUse
  // whatever the registration says.
  if (merit != MeritDoUse) merit_ = merit;
}

namespace {

std::uint32_t ReadLe32(const BYTE* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// GUID layout in the data: Data1 little-endian 32 bits, Data2 and Data3 little-endian 16 bits,
// then Data4's 8 bytes in order.
GUID ReadLeGuid(const BYTE* p) {
  GUID g;
  g.Data1 = ReadLe32(p);
  g.Data2 = static_cast<std::uint16_t>(p[4] | (p[5] << 8));
  g.Data3 = static_cast<std::uint16_t>(p[6] | (p[7] << 8));
  for (int i = 0; i < 8; ++i) g.Data4[i] = p[8 + i];
  return g;
}

// Pin record: flags at offset 4, type count at offset 12. Type record: positions of the major and
// minor GUIDs, counted from the start of the data, at offsets 8 and 12.
constexpr std::size_t kPinRecordSize = 24;
constexpr std::size_t kTypeRecordSize = 16;
constexpr std::size_t kGuidSize = 16;
constexpr std::uint32_t kPinFlagOutput = 0x8;
constexpr std::uint64_t kRegisteredMeritBits = 0x0000FFFFFFFF0000ull;

}  // namespace

void CFGFilterRegistry::ReadFilterData(const BYTE* data, std::size_t length) {
  // Unless the version reads as 2 and the merit bytes 4 to 7 exist, merit and types stay
  // untouched.
  if (!data || length < 4 || ReadLe32(data) != 2 || length < 8) return;

  const std::uint64_t registered = ReadLe32(data + 4);
  // Only bits 16 to 47 change. Starting from MeritDoUse, whose set bits all lie there, a
  // registered 0x1234 gives 0x12340000. The type list is cleared only once the header has been
  // accepted.
  merit_ = (merit_ & ~kRegisteredMeritBits) | (registered << 16);
  types_.clear();

  if (length < 16) return;
  const std::uint32_t pins = ReadLe32(data + 8);

  // Every record is checked against the end before it is read: data that
  // runs short ends the reading quietly with what was taken so far.
  std::size_t pos = 16;
  for (std::uint32_t pin = 0; pin < pins; ++pin) {
    // pos advances only after such a check, so it never passes length and length - pos cannot
    // wrap.
    if (length - pos < kPinRecordSize) return;
    const std::uint32_t flags = ReadLe32(data + pos + 4);
    const std::uint32_t typeCount = ReadLe32(data + pos + 12);
    pos += kPinRecordSize;
    // Output pins' type records are still stepped over to reach the next pin record, but only
    // input pins add pairs.
    const bool input = (flags & kPinFlagOutput) == 0;

    for (std::uint32_t t = 0; t < typeCount; ++t) {
      if (length - pos < kTypeRecordSize) return;
      const std::size_t majorAt = ReadLe32(data + pos + 8);
      const std::size_t minorAt = ReadLe32(data + pos + 12);
      pos += kTypeRecordSize;
      // A GUID must lie after its own record and wholly inside the data.
      auto inRange = [&](std::size_t at) { return at >= pos && at < length && length - at >= kGuidSize; };
      // A type whose GUIDs fall outside is skipped alone; reading goes on with the next record.
      if (!inRange(majorAt) || !inRange(minorAt)) continue;
      if (input) AddMediaType(ReadLeGuid(data + majorAt), ReadLeGuid(data + minorAt));
    }
  }
}

// The moniker is used when present. GetClassID then overwrites clsid_, so GetCLSID and
// AddCandidate's duplicate check see the class actually created. Any CoCreateInstance failure is
// reported as E_FAIL.
HRESULT CFGFilterRegistry::CreateFilter(IBaseFilter** filter, std::vector<ComPtr<IUnknown>>& /*companions*/) {
  if (!filter) return E_POINTER;
  *filter = nullptr;

  if (moniker_) {
    HRESULT hr = moniker_->BindToObject(nullptr, nullptr, IBaseFilter::kIid, reinterpret_cast<void**>(filter));
    if (SUCCEEDED(hr) && *filter) {
      CLSID created = GUID_NULL;
      if (SUCCEEDED((*filter)->GetClassID(&created))) clsid_ = created;
    }
    return hr;
  }

  if (clsid_ == GUID_NULL) return E_FAIL;
  IBaseFilter* created = nullptr;
  HRESULT hr = CoCreateInstance(clsid_, nullptr, CLSCTX_ALL, IBaseFilter::kIid, reinterpret_cast<void**>(&created));
  if (FAILED(hr) || !created) {
    if (created) created->Release();
    return E_FAIL;
  }
  *filter = created;
  return S_OK;
}

// ---------------------------------------------------------------------------
// CFGFilterInternal

CFGFilterInternal::CFGFilterInternal(const CLSID& clsid, std::wstring name, std::uint64_t merit, Maker make)
    : CFGFilter(clsid, std::move(name), merit), make_(std::move(make)) {}

HRESULT CFGFilterInternal::CreateFilter(IBaseFilter** filter, std::vector<ComPtr<IUnknown>>& /*companions*/) {
  if (!filter) return E_POINTER;
  *filter = nullptr;
  if (!make_) return E_FAIL;

  HRESULT hr = S_OK;
  IBaseFilter* created = nullptr;
  // The maker runs filter constructors; a throw must not leave the graph
  // manager's call.
  try {
    created = make_(&hr);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
  // A failing code wins over any filter the maker returned, which is then released.
  if (FAILED(hr)) {
    if (created) created->Release();
    return hr;
  }
  // A maker that claims success but hands out nothing has failed.
  if (!created) return E_FAIL;
  *filter = created;
  return S_OK;
}

// ---------------------------------------------------------------------------
// CFGFilterList

CFGFilterList::~CFGFilterList() { Clear(); }

// A candidate is dropped if the same object is already listed. For registry descriptors only, it
// is also dropped if an entry in the same group has a moniker that IsEqual reports S_OK for, or
// the same non-null class id. The earlier entry stays. An internal and a registry descriptor of
// one class both stay.
void CFGFilterList::AddCandidate(CFGFilter* filter, int group, bool exact, bool owned) {
  if (!filter) return;

  bool duplicate = false;
  bool alreadyHeld = false;  // the very object is an entry already
  for (const FilterListEntry& entry : entries_) {
    if (entry.filter == filter) {
      alreadyHeld = true;
      duplicate = true;
      break;
    }
  }

  if (!duplicate) {
    if (auto* added = dynamic_cast<CFGFilterRegistry*>(filter)) {
      for (const FilterListEntry& entry : entries_) {
        if (entry.group != group) continue;
        auto* existing = dynamic_cast<CFGFilterRegistry*>(entry.filter);
        if (!existing) continue;
        if (added->GetMoniker() && existing->GetMoniker() && added->GetMoniker()->IsEqual(existing->GetMoniker()) == S_OK) {
          duplicate = true;
          break;
        }
        if (added->GetCLSID() != GUID_NULL && added->GetCLSID() == existing->GetCLSID()) {
          duplicate = true;
          break;
        }
      }
    }
  }

  if (duplicate) {
    // The list still holds an object it was handed twice; deleting it here
    // would leave that entry dangling.
    if (owned && !alreadyHeld) delete filter;
    return;
  }

  // index keeps insertion order for the last tie break; clearing sorted_ makes the next
  // SortedCandidates call sort again.
  entries_.push_back({static_cast<int>(entries_.size()), filter, group, exact, owned});
  sorted_.clear();
}

// Sorts a copy and caches it until the next AddCandidate or Clear. Example, same group: A with
// merit M+1 non-exact and B with merit M exact come out as A, B; with equal merits B comes first.
// Entries below MeritDoUse stay listed but are never returned. If none qualify the cache stays
// empty and every call sorts again.
const std::vector<CFGFilter*>& CFGFilterList::SortedCandidates() {
  if (!sorted_.empty()) return sorted_;

  std::vector<FilterListEntry> order = entries_;
  std::sort(order.begin(), order.end(), [](const FilterListEntry& a, const FilterListEntry& b) {
    if (a.group != b.group) return a.group < b.group;
    const std::uint64_t ma = a.filter->GetMerit(), mb = b.filter->GetMerit();
    if (ma != mb) return ma > mb;
    if (a.exact != b.exact) return a.exact;
    return a.index < b.index;
  });
  for (const FilterListEntry& entry : order)
    if (entry.filter->GetMerit() >= MeritDoUse) sorted_.push_back(entry.filter);
  return sorted_;
}

// entries_ is emptied before any deletion, so the list is already empty while descriptors are
// destroyed; entries that are not owned are only forgotten.
void CFGFilterList::Clear() {
  sorted_.clear();
  std::vector<FilterListEntry> entries;
  entries.swap(entries_);
  for (const FilterListEntry& entry : entries)
    if (entry.owned) delete entry.filter;
}

// ---------------------------------------------------------------------------
// Strings

namespace {

template <class Char>
bool IsSpace(Char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

template <class String>
String Trimmed(const String& text, std::size_t from, std::size_t to) {
  while (from < to && IsSpace(text[from])) ++from;
  while (to > from && IsSpace(text[to - 1])) --to;
  return text.substr(from, to - from);
}

// An ASCII separator never occurs inside a UTF-8 sequence, so a plain byte
// search is safe for multibyte text.
template <class String, class Char>
String Split(const String& text, std::vector<String>& out, Char separator, int limit) {
  out.clear();
  std::size_t pos = 0;
  for (;;) {
    // Once limit - 1 pieces exist, the trimmed rest becomes the last piece. Example: "a, b ,c"
    // split on ',' gives "a", "b", "c"; with limit 2 it gives "a" and "b ,c".
    if (limit > 0 && out.size() == static_cast<std::size_t>(limit - 1)) {
      out.push_back(Trimmed(text, pos, text.size()));
      break;
    }
    std::size_t at = text.find(separator, pos);
    if (at == String::npos) {
      out.push_back(Trimmed(text, pos, text.size()));
      break;
    }
    out.push_back(Trimmed(text, pos, at));
    pos = at + 1;
  }
  // Even empty text yields one (empty) piece, so front() always has an element.
  return out.front();
}

template <class String>
String Extension(const String& path) {
  std::size_t folder = path.find_last_of(typename String::value_type('/'));
  std::size_t backslash = path.find_last_of(typename String::value_type('\\'));
  // The later of the last '/' and the last '\\' ends the folder part. "dir.v2/file" gives ""
  // because its dot lies before the name, "a\\b.tar.gz" gives ".gz", and "x/.cfg" gives ".cfg".
  if (folder == String::npos || (backslash != String::npos && backslash > folder)) folder = backslash;
  std::size_t start = folder == String::npos ? 0 : folder + 1;
  std::size_t dot = path.find_last_of(typename String::value_type('.'));
  if (dot == String::npos || dot < start) return String();
  return path.substr(dot);
}

}  // namespace

std::string SplitString(const std::string& text, std::vector<std::string>& out, char separator, int limit) {
  return Split(text, out, separator, limit);
}

std::wstring SplitString(const std::wstring& text, std::vector<std::wstring>& out, wchar_t separator, int limit) {
  return Split(text, out, separator, limit);
}

std::string GetPathExtension(const std::string& path) { return Extension(path); }

std::wstring GetPathExtensionW(const std::wstring& path) { return Extension(path); }
