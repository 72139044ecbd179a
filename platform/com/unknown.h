#pragma once

#include <atomic>

#include "platform/com/com_types.h"
#include "platform/com/guid.h"

// The root of every interface: identity lookup by interface id and shared
// ownership by reference count.
struct IUnknown {
  static constexpr IID kIid = MakeGuid("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
inline constexpr IID IID_IUnknown = IUnknown::kIid;

template <class T>
inline constexpr const IID& IidOf = T::kIid;

// The object's own reference count and lookup, which an outer object that
// aggregates it calls while everyone else goes through the outer one.
struct INonDelegatingUnknown {
  virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG NonDelegatingAddRef() = 0;
  virtual ULONG NonDelegatingRelease() = 0;

 protected:
  ~INonDelegatingUnknown() = default;
};

// Base of every object: count starts at 0 (the creator takes the first
// reference), and the object deletes itself when the count returns to 0.
// With an outer object the interfaces' IUnknown calls go to the outer one.
class CUnknown : public INonDelegatingUnknown {
 public:
  explicit CUnknown(IUnknown* outer = nullptr);
  virtual ~CUnknown();
  CUnknown(const CUnknown&) = delete;
  CUnknown& operator=(const CUnknown&) = delete;

  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  ULONG NonDelegatingAddRef() override;
  ULONG NonDelegatingRelease() override;

  // The controlling unknown: the outer object, or this object's own.
  IUnknown* GetOwner() const { return owner_; }
  // This object's own (non-delegating) IUnknown, what an aggregator holds.
  IUnknown* NonDelegatingUnknown() { return &self_; }
  ULONG RefCount() const { return refs_.load(); }

  // Objects alive in the process; lets tests prove that a graph leaks nothing.
  static long LiveObjects();

 private:
  struct Self final : IUnknown {
    CUnknown* object = nullptr;
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return object->NonDelegatingQueryInterface(riid, ppv); }
    ULONG AddRef() override { return object->NonDelegatingAddRef(); }
    ULONG Release() override { return object->NonDelegatingRelease(); }
  };
  Self self_;
  IUnknown* owner_;
  std::atomic<ULONG> refs_{0};
};

// Hands out one interface of an object with a reference taken through it.
template <class I>
HRESULT GetInterface(I* itf, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = itf;
  itf->AddRef();
  return S_OK;
}

// The three IUnknown operations of an object's interfaces, forwarded to the
// controlling unknown.
#define DECLARE_IUNKNOWN                                                                           \
  HRESULT QueryInterface(REFIID riid, void** ppv) override { return GetOwner()->QueryInterface(riid, ppv); } \
  ULONG AddRef() override { return GetOwner()->AddRef(); }                                         \
  ULONG Release() override { return GetOwner()->Release(); }
