#pragma once

#include <utility>

#include "platform/com/unknown.h"

// Owns one reference to an interface.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~ComPtr() { Reset(); }
  ComPtr& operator=(const ComPtr& other) {
    ComPtr copy(other);
    Swap(copy);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    ComPtr moved(std::move(other));
    Swap(moved);
    return *this;
  }
  ComPtr& operator=(T* p) {
    ComPtr copy(p);
    Swap(copy);
    return *this;
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const ComPtr& o) const { return p_ == o.p_; }
  bool operator==(const T* o) const { return p_ == o; }

  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // For out-parameters: releases what is held and hands out the slot.
  T** Put() {
    Reset();
    return &p_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  // Takes over a reference the caller already owns.
  void Attach(T* p) {
    Reset();
    p_ = p;
  }
  T* Detach() { return std::exchange(p_, nullptr); }
  void Swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }
  // Copies out with a reference, as the COM out-parameter convention wants.
  HRESULT CopyTo(T** out) const {
    if (!out) return E_POINTER;
    *out = p_;
    if (p_) p_->AddRef();
    return S_OK;
  }

  template <class U>
  ComPtr<U> As() const {
    ComPtr<U> result;
    if (p_) p_->QueryInterface(IidOf<U>, result.PutVoid());
    return result;
  }

 private:
  T* p_ = nullptr;
};

// Asks any interface for another one.
template <class U, class T>
ComPtr<U> QueryAs(T* p) {
  ComPtr<U> result;
  if (p) p->QueryInterface(IidOf<U>, result.PutVoid());
  return result;
}

// True when both interfaces belong to the same object.
template <class A, class B>
bool IsSameObject(A* a, B* b) {
  if (!a || !b) return a == nullptr && b == nullptr;
  return QueryAs<IUnknown>(a).Get() == QueryAs<IUnknown>(b).Get();
}
