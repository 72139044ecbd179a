/*
 * Keeps the process's map from class id to constructor and builds objects from it;
 * CoCreateInstance goes through it. GetClassObject hands out a factory that stores only the class
 * id and calls back into the singleton on each CreateInstance, so the class is looked up again at
 * that point. One mutex guards the map, but constructors run after it is released, so a
 * constructor may create other registered objects. CoTaskMemAlloc and CoTaskMemFree pair on the C
 * heap.
 */
#include "platform/com/class_registry.h"

#include <cstdlib>

namespace {

// Created on each GetClassObject call; it owns no constructor of its own.
class ClassFactory final : public CUnknown, public IClassFactory {
 public:
  explicit ClassFactory(const CLSID& clsid) : clsid_(clsid) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IClassFactory::kIid) return GetInterface(static_cast<IClassFactory*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    return ClassRegistry::Instance().CreateInstance(clsid_, outer, riid, ppv);
  }
  // The lock flag is ignored and the call always succeeds.
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  CLSID clsid_;
};

}  // namespace

ClassRegistry& ClassRegistry::Instance() {
  // A function-local static: built on first use, with thread-safe initialization.
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::Register(const CLSID& clsid, ClassConstructor make) {
  std::lock_guard lock(lock_);
  // Registering an id again replaces its constructor.
  classes_[clsid] = std::move(make);
}

void ClassRegistry::Unregister(const CLSID& clsid) {
  std::lock_guard lock(lock_);
  classes_.erase(clsid);
}

bool ClassRegistry::IsRegistered(const CLSID& clsid) const {
  std::lock_guard lock(lock_);
  return classes_.count(clsid) != 0;
}

HRESULT ClassRegistry::GetClassObject(const CLSID& clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Only checks presence; a class unregistered after this fails later, in the factory's
  // CreateInstance.
  if (!IsRegistered(clsid)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new ClassFactory(clsid);
  // Same hold-ask-release pattern as CreateInstance below, so a failed query does not leak the
  // factory.
  factory->NonDelegatingAddRef();
  HRESULT hr = factory->NonDelegatingQueryInterface(riid, ppv);
  factory->NonDelegatingRelease();
  return hr;
}

HRESULT ClassRegistry::CreateInstance(const CLSID& clsid, IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // An outer object may ask only for IUnknown, so any other iid is refused before the lookup.
  if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
  ClassConstructor make;
  {
    std::lock_guard lock(lock_);
    auto it = classes_.find(clsid);
    if (it == classes_.end()) return REGDB_E_CLASSNOTREG;
    // Copying the constructor lets it run outside the lock.
    make = it->second;
  }
  HRESULT hr = S_OK;
  CUnknown* object = make(outer, &hr);
  // A null object counts as out of memory; a non-null object with a failed hr skips the query, is
  // released, and that hr is returned.
  if (!object) return E_OUTOFMEMORY;
  // Holding a reference while asking keeps a failed lookup from leaking it.
  object->NonDelegatingAddRef();
  if (SUCCEEDED(hr)) hr = object->NonDelegatingQueryInterface(riid, ppv);
  object->NonDelegatingRelease();
  return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID riid, void** ppv) {
  return ClassRegistry::Instance().CreateInstance(clsid, outer, riid, ppv);
}

// A zero-size request gets one byte, so a null return only means the allocation failed.
void* CoTaskMemAlloc(std::size_t size) { return std::malloc(size ? size : 1); }
void CoTaskMemFree(void* p) { std::free(p); }
