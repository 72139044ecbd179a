#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/com/unknown.h"

// Makes the objects of one class.
struct IClassFactory : IUnknown {
  static constexpr IID kIid = MakeGuid("{00000001-0000-0000-C000-000000000046}");
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};

// Builds one object of a class with the given outer unknown (or none); the
// result code reports a construction failure (the object is then deleted).
using ClassConstructor = std::function<CUnknown*(IUnknown* outer, HRESULT* hr)>;

// The process's classes by class id: what CoCreateInstance can create.
class ClassRegistry {
 public:
  static ClassRegistry& Instance();

  void Register(const CLSID& clsid, ClassConstructor make);
  void Unregister(const CLSID& clsid);
  bool IsRegistered(const CLSID& clsid) const;
  HRESULT GetClassObject(const CLSID& clsid, REFIID riid, void** ppv);
  HRESULT CreateInstance(const CLSID& clsid, IUnknown* outer, REFIID riid, void** ppv);

 private:
  mutable std::mutex lock_;
  std::unordered_map<CLSID, ClassConstructor> classes_;
};

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_ALL = 0x17;

// An aggregated object is asked for IUnknown only (its non-delegating one).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** ppv);

// Memory handed across interfaces (ids, media type format blocks).
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* p);

// Creates an object of class T; the constructor takes (outer, HRESULT*).
template <class T>
ClassConstructor MakeClassConstructor() {
  return [](IUnknown* outer, HRESULT* hr) -> CUnknown* { return new T(outer, hr); };
}
