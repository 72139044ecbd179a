#include <mutex>
#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/com_ptr.h"
#include "platform/com/moniker.h"

namespace {

// The process's one table. Registrations are found by the display name of
// their moniker, taken when they are registered.
class RunningObjectTable final : public IRunningObjectTable {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IRunningObjectTable::kIid)
      return GetInterface(static_cast<IRunningObjectTable*>(this), ppv);
    return E_NOINTERFACE;
  }
  // It lives as long as the process: counting references would only let a
  // stray Release destroy what every thread shares.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT Register(DWORD /*flags*/, IUnknown* object, IMoniker* name, DWORD* cookie) override {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!object || !name) return E_INVALIDARG;
    // The display name is taken before the lock: the moniker is foreign code.
    Entry entry{0, MonikerDisplayName(name), ComPtr<IUnknown>(object), ComPtr<IMoniker>(name)};
    std::lock_guard lock(lock_);
    bool already = false;
    for (const Entry& e : entries_)
      if (e.name == entry.name) already = true;
    // Cookie 0 means "none" to callers; skip it when the counter wraps.
    if (++lastCookie_ == 0) ++lastCookie_;
    entry.cookie = lastCookie_;
    *cookie = entry.cookie;
    entries_.push_back(std::move(entry));
    return already ? MK_S_MONIKERALREADYREGISTERED : S_OK;
  }

  HRESULT Revoke(DWORD cookie) override {
    Entry revoked;
    {
      std::lock_guard lock(lock_);
      auto it = entries_.begin();
      while (it != entries_.end() && it->cookie != cookie) ++it;
      if (it == entries_.end()) return E_INVALIDARG;
      revoked = std::move(*it);
      entries_.erase(it);
    }
    // revoked releases the object here, outside the lock: its destructor may
    // well revoke or look up other registrations.
    return S_OK;
  }

  HRESULT IsRunning(IMoniker* name) override {
    if (!name) return E_INVALIDARG;
    return Find(MonikerDisplayName(name)) ? S_OK : S_FALSE;
  }

  HRESULT GetObject(IMoniker* name, IUnknown** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!name) return E_INVALIDARG;
    ComPtr<IUnknown> found = Find(MonikerDisplayName(name));
    if (!found) return MK_E_UNAVAILABLE;
    *object = found.Detach();
    return S_OK;
  }

 private:
  struct Entry {
    DWORD cookie = 0;
    std::wstring name;
    ComPtr<IUnknown> object;
    ComPtr<IMoniker> moniker;
  };

  // The earliest registration under that name, with a reference.
  ComPtr<IUnknown> Find(const std::wstring& name) {
    std::lock_guard lock(lock_);
    for (const Entry& e : entries_)
      if (e.name == name) return e.object;
    return nullptr;
  }

  std::mutex lock_;
  std::vector<Entry> entries_;
  DWORD lastCookie_ = 0;
};

}  // namespace

HRESULT GetRunningObjectTable(DWORD /*reserved*/, IRunningObjectTable** table) {
  if (!table) return E_POINTER;
  // Never destroyed: objects still registered at exit must not be released
  // during static destruction, when what they use may already be gone.
  static RunningObjectTable* const instance = new RunningObjectTable;
  *table = instance;
  return S_OK;
}
