/*
 * Answers filter-mapper queries from the in-process registry. EnumMatchingFilters copies the
 * registry's filter list, keeps the filters whose pins meet the caller's type, merit and renderer
 * demands, sorts them by merit and wraps each one in a CFilterMoniker. The monikers go out through
 * a CMonikerEnumerator that owns a fixed list, so later registry changes do not alter an
 * enumeration already made. Each moniker binds either to a new instance of its filter class or to
 * a CFilterPropertyBag built from the name, class id and serialised data it copied.
 * IRegisteredFilterMoniker lets one moniker read another's class id.
 */
#include "platform/dshow/runtime/filter_mapper.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/runtime/filter_registry.h"

namespace {

// Lets one filter moniker recognise another and compare class ids.
struct IRegisteredFilterMoniker : IUnknown {
  static constexpr IID kIid = MakeGuid("{7D3E51A0-2C44-4B1E-9A61-0F5C2E8B4D17}");
  // Returns the class id captured when the moniker was built; IsEqual reads it through a
  // QueryInterface on the other moniker.
  virtual const CLSID& FilterClass() const = 0;
};

// The property storage of one registered filter, as the filter category
// lists it.
class CFilterPropertyBag final : public CUnknown, public IPropertyBag {
 public:
  // The bag holds its own copies of the three values, so it does not depend on the moniker that
  // made it.
  CFilterPropertyBag(std::wstring friendlyName, const CLSID& clsid, std::vector<BYTE> filterData)
      : friendlyName_(std::move(friendlyName)), clsid_(clsid), filterData_(std::move(filterData)) {}
  DECLARE_IUNKNOWN

  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IPropertyBag::kIid) return GetInterface(static_cast<IPropertyBag*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }

  // Only FriendlyName, CLSID and FilterData are known, and the names are matched case-sensitively.
  // Any other name returns E_INVALIDARG and leaves value untouched. The error log is ignored.
  HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
    if (!name || !value) return E_POINTER;
    const std::wstring key = name;
    VARIANT result;
    if (key == L"FriendlyName") {
      result.vt = VT_BSTR;
      result.bstrVal = friendlyName_;
    } else if (key == L"CLSID") {
      result.vt = VT_BSTR;
      // The class id comes back as text made by FormatGuidW, not as a binary GUID.
      result.bstrVal = FormatGuidW(clsid_);
    } else if (key == L"FilterData") {
      result.vt = VT_UI1_ARRAY;
      result.bytes = filterData_;
    } else {
      return E_INVALIDARG;
    }
    *value = std::move(result);
    return S_OK;
  }

  // The registration is read-only to the graph code.
  HRESULT Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

 private:
  const std::wstring friendlyName_;
  const CLSID clsid_;
  const std::vector<BYTE> filterData_;
};

// Names one registered filter: binds to a new instance of its class and to
// its registration's property bag.
class CFilterMoniker final : public CUnknown, public IMoniker, public IRegisteredFilterMoniker {
 public:
  // The registration data is serialised once, here, so every bag from this moniker carries the
  // same bytes even if the registry changes later.
  explicit CFilterMoniker(const RegisteredFilter& filter)
      : clsid_(filter.clsid), friendlyName_(filter.name), filterData_(SerializeFilterData(filter)) {}
  DECLARE_IUNKNOWN

  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IMoniker::kIid) return GetInterface(static_cast<IMoniker*>(this), ppv);
    if (riid == IRegisteredFilterMoniker::kIid) return GetInterface(static_cast<IRegisteredFilterMoniker*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }

  const CLSID& FilterClass() const override { return clsid_; }

  // Each call creates a new instance of the class. The bind context and left moniker are ignored,
  // and ppv is cleared before the create.
  HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return CoCreateInstance(clsid_, nullptr, CLSCTX_ALL, riid, ppv);
  }

  // Builds a new property bag on every call and returns whatever interface riid asks for from it.
  HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    ComPtr<IUnknown> bag(static_cast<IPropertyBag*>(new CFilterPropertyBag(friendlyName_, clsid_, filterData_)));
    return bag->QueryInterface(riid, ppv);
  }

  // Two monikers are equal when the other one also exposes IRegisteredFilterMoniker and names the
  // same class id; a moniker of any other kind compares S_FALSE.
  HRESULT IsEqual(IMoniker* other) override {
    if (!other) return E_INVALIDARG;
    ComPtr<IRegisteredFilterMoniker> filter = QueryAs<IRegisteredFilterMoniker>(other);
    return filter && filter->FilterClass() == clsid_ ? S_OK : S_FALSE;
  }

  // The device-moniker form: the filter category, then the class id.
  HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    const std::wstring text = L"@device:sw:" + FormatGuidW(CLSID_LegacyAmFilterCategory) + L"\\" + FormatGuidW(clsid_);
    // The size counts the terminating null so that memcpy copies it too; the caller frees the
    // block with CoTaskMemFree.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, text.c_str(), bytes);
    *name = copy;
    return S_OK;
  }

 private:
  const CLSID clsid_;
  const std::wstring friendlyName_;
  const std::vector<BYTE> filterData_;
};

// Hands out monikers from a list fixed at construction; only position_ changes, and it changes
// under lock_.
class CMonikerEnumerator final : public CUnknown, public IEnumMoniker {
 public:
  CMonikerEnumerator(std::vector<ComPtr<IMoniker>> monikers, std::size_t position)
      : monikers_(std::move(monikers)), position_(position) {}
  DECLARE_IUNKNOWN

  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IEnumMoniker::kIid) return GetInterface(static_cast<IEnumMoniker*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }

  // Copies up to count monikers, starting at position_. For example, with three monikers and
  // position_ at 2, Next(2, ...) copies one, sets *fetched to 1 and returns S_FALSE.
  HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!monikers) return E_POINTER;
    // Without a count to report, only one moniker may be asked for.
    if (!fetched && count != 1) return E_POINTER;
    std::lock_guard lock(lock_);
    ULONG taken = 0;
    while (taken < count && position_ < monikers_.size()) monikers_[position_++].CopyTo(&monikers[taken++]);
    if (fetched) *fetched = taken;
    return taken == count ? S_OK : S_FALSE;
  }

  HRESULT Skip(ULONG count) override {
    std::lock_guard lock(lock_);
    // A skip past the end stops at the end: with 2 left, Skip(5) moves 2 and returns S_FALSE.
    const std::size_t left = monikers_.size() - position_;
    position_ += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }

  HRESULT Reset() override {
    std::lock_guard lock(lock_);
    position_ = 0;
    return S_OK;
  }

  HRESULT Clone(IEnumMoniker** out) override {
    if (!out) return E_POINTER;
    std::lock_guard lock(lock_);
    // The clone shares the moniker objects and starts at the current position, then advances on
    // its own.
    auto* copy = new CMonikerEnumerator(monikers_, position_);
    return GetInterface(static_cast<IEnumMoniker*>(copy), reinterpret_cast<void**>(out));
  }

 private:
  std::mutex lock_;
  const std::vector<ComPtr<IMoniker>> monikers_;
  std::size_t position_;
};

// Exact mode needs both halves to be equal. Otherwise GUID_NULL on either side matches anything in
// that half, so a registered (Video, GUID_NULL) takes an asked (Video, H264), and an asked
// (GUID_NULL, GUID_NULL) takes every type.
bool TypeMatches(const std::pair<GUID, GUID>& own, const GUID& major, const GUID& minor, bool exact) {
  if (exact) return own.first == major && own.second == minor;
  return (own.first == GUID_NULL || major == GUID_NULL || own.first == major) &&
         (own.second == GUID_NULL || minor == GUID_NULL || own.second == minor);
}

// With no pairs asked for, any pin will do.
bool PinTakes(const RegisteredPin& pin, DWORD count, const GUID* pairs, bool exact) {
  // pairs holds count pairs laid out as major, minor, major, minor, so 2*count GUIDs are read.
  if (count == 0) return true;
  for (const auto& own : pin.types)
    for (DWORD i = 0; i < count; ++i)
      if (TypeMatches(own, pairs[2 * i], pairs[2 * i + 1], exact)) return true;
  return false;
}

// Registered pins carry no mediums and no categories, so a requirement on
// either cannot be met.
bool AsksForMediumOrCategory(const REGPINMEDIUM* medium, const CLSID* category) {
  return (medium && medium->clsMedium != GUID_NULL) || (category && *category != GUID_NULL);
}

// Finds filters in the registered-filter data by their pins' media types.
class CFilterMapper final : public CUnknown, public IFilterMapper2 {
 public:
  // Construction cannot fail, so hr is set to S_OK whenever it is given.
  CFilterMapper(IUnknown* outer, HRESULT* hr) : CUnknown(outer) {
    if (hr) *hr = S_OK;
  }
  DECLARE_IUNKNOWN

  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IFilterMapper2::kIid) return GetInterface(static_cast<IFilterMapper2*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }

  // The flags argument is ignored. Null or GUID_NULL for a medium or category means no
  // requirement; a real requirement stops every pin on that side from matching.
  HRESULT EnumMatchingFilters(IEnumMoniker** out, DWORD /*flags*/, BOOL exactMatch, DWORD minMerit, BOOL inputNeeded,
                              DWORD inputTypes, const GUID* inputTypePairs, const REGPINMEDIUM* mediumIn,
                              const CLSID* pinCategoryIn, BOOL render, BOOL outputNeeded, DWORD outputTypes,
                              const GUID* outputTypePairs, const REGPINMEDIUM* mediumOut,
                              const CLSID* pinCategoryOut) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // A non-zero type count needs its pair array, because PinTakes reads it.
    if ((inputTypes && !inputTypePairs) || (outputTypes && !outputTypePairs)) return E_POINTER;
    const bool exact = exactMatch != FALSE;
    const bool impossibleInput = AsksForMediumOrCategory(mediumIn, pinCategoryIn);
    const bool impossibleOutput = AsksForMediumOrCategory(mediumOut, pinCategoryOut);

    std::vector<RegisteredFilter> matches;
    // Filters() returns a copy, so the loop can move entries out of it.
    for (RegisteredFilter& filter : FilterRegistry::Instance().Filters()) {
      if (filter.merit < minMerit) continue;
      bool hasInput = false, inputOk = false, hasOutput = false, outputOk = false;
      for (const RegisteredPin& pin : filter.pins) {
        if (pin.IsOutput()) {
          hasOutput = true;
          if (!impossibleOutput && PinTakes(pin, outputTypes, outputTypePairs, exact)) outputOk = true;
        } else {
          hasInput = true;
          // With render set, input pins without the renderer flag still count as present, but
          // never as matching.
          if (render && (pin.flags & REG_PINFLAG_B_RENDERER) == 0) continue;
          if (!impossibleInput && PinTakes(pin, inputTypes, inputTypePairs, exact)) inputOk = true;
        }
      }
      // Type requirements bind only the pins the caller asks for; without a
      // need for inputs, types asked of them still have to match any input.
      if (inputNeeded && !(hasInput && inputOk)) continue;
      // Example with render set and no input needed: the splitter's stream input lacks the
      // renderer flag, so hasInput is true, inputOk is false and the splitter is dropped. The
      // async reader has no input pin and is kept. The null renderer's flagged input passes unless
      // exact types rule it out.
      if (!inputNeeded && (inputTypes || render) && hasInput && !inputOk) continue;
      // When outputs are not needed, a filter with no output pin passes. A filter that has outputs
      // must match only if output types were given.
      if (outputNeeded && !(hasOutput && outputOk)) continue;
      if (!outputNeeded && outputTypes && hasOutput && !outputOk) continue;
      matches.push_back(std::move(filter));
    }
    // stable_sort puts the highest merit first and keeps registration order among filters of equal
    // merit.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const RegisteredFilter& a, const RegisteredFilter& b) { return a.merit > b.merit; });

    std::vector<ComPtr<IMoniker>> monikers;
    monikers.reserve(matches.size());
    for (const RegisteredFilter& filter : matches)
      monikers.emplace_back(static_cast<IMoniker*>(new CFilterMoniker(filter)));
    // The enumerator starts at position 0 and takes over the moniker list.
    auto* enumerator = new CMonikerEnumerator(std::move(monikers), 0);
    return GetInterface(static_cast<IEnumMoniker*>(enumerator), reinterpret_cast<void**>(out));
  }
};

}  // namespace

// Maps CLSID_FilterMapper2 to a constructor for CFilterMapper in ClassRegistry.
void RegisterFilterMapperClass() { ClassRegistry::Instance().Register(CLSID_FilterMapper2, MakeClassConstructor<CFilterMapper>()); }
