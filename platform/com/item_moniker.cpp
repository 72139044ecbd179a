/*
 * Item monikers that name an object by text, delimiter followed by item. Binding asks the running
 * object table for whatever was registered under this moniker, and then queries that object for
 * riid. Equality compares display names, so two separate monikers with the same text are equal.
 * GetDisplayName returns a CoTaskMemAlloc copy, and MonikerDisplayName reads that copy and frees
 * it.
 */
#include <cstring>
#include <string>

#include "platform/com/class_registry.h"
#include "platform/com/com_ptr.h"
#include "platform/com/moniker.h"

namespace {

// Names one object by text; the object is found through the running object
// table, where its owner registered it under this name.
class CItemMoniker final : public CUnknown, public IMoniker {
 public:
  explicit CItemMoniker(std::wstring displayName) : displayName_(std::move(displayName)) {}
  DECLARE_IUNKNOWN

  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IMoniker::kIid) return GetInterface(static_cast<IMoniker*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }

  HRESULT BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    ComPtr<IRunningObjectTable> table;
    HRESULT hr = GetRunningObjectTable(0, table.Put());
    if (FAILED(hr)) return hr;
    ComPtr<IUnknown> object;
    // A failed lookup and a null result are both reported as MK_E_NOOBJECT, not as the table's own
    // code.
    if (FAILED(table->GetObject(this, object.Put())) || !object) return MK_E_NOOBJECT;
    return object->QueryInterface(riid, ppv);
  }

  // An item names an object, not storage.
  HRESULT BindToStorage(IBindCtx*, IMoniker*, REFIID, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return E_NOTIMPL;
  }

  HRESULT IsEqual(IMoniker* other) override {
    if (!other) return E_INVALIDARG;
    if (other == this) return S_OK;
    // Text comparison: for example, a moniker built from "!" and "graph" equals any other moniker
    // whose display name is "!graph".
    return MonikerDisplayName(other) == displayName_ ? S_OK : S_FALSE;
  }

  HRESULT GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* name) override {
    if (!name) return E_POINTER;
    // The size includes the terminator, so the memcpy below also copies the trailing null.
    const std::size_t bytes = (displayName_.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    if (!copy) {
      *name = nullptr;
      return E_OUTOFMEMORY;
    }
    std::memcpy(copy, displayName_.c_str(), bytes);
    *name = copy;
    return S_OK;
  }

 private:
  const std::wstring displayName_;
};

}  // namespace

HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** moniker) {
  if (!moniker) return E_POINTER;
  *moniker = nullptr;
  if (!item) return E_INVALIDARG;
  // A null delimiter is treated as empty, so the display name is then just the item text.
  std::wstring name = delimiter ? delimiter : L"";
  name += item;
  auto* created = new CItemMoniker(std::move(name));
  return GetInterface(static_cast<IMoniker*>(created), reinterpret_cast<void**>(moniker));
}

std::wstring MonikerDisplayName(IMoniker* moniker) {
  LPOLESTR name = nullptr;
  std::wstring result;
  // A failed call or a null name leaves the result empty. A name returned alongside a failure is
  // still freed on the next line.
  if (moniker && SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &name)) && name) result = name;
  if (name) CoTaskMemFree(name);
  return result;
}
