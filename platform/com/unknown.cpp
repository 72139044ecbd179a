/*
 * Gives each object its own reference count and its own IUnknown, self_, whose calls land on the
 * non-delegating methods, while a process-wide atomic counter tracks how many objects are alive.
 */
#include "platform/com/unknown.h"

namespace {
std::atomic<long> g_liveObjects{0};
}

// With no outer object, the object is its own controlling unknown through self_.
CUnknown::CUnknown(IUnknown* outer) : owner_(outer ? outer : &self_) {
  self_.object = this;
  ++g_liveObjects;
}

CUnknown::~CUnknown() { --g_liveObjects; }

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IUnknown) return GetInterface(static_cast<IUnknown*>(&self_), ppv);
  return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef() { return ++refs_; }

ULONG CUnknown::NonDelegatingRelease() {
  ULONG left = --refs_;
  if (left == 0) {
    // Guards against a destructor that takes and drops a reference to itself.
    refs_ = 1;
    delete this;
  }
  return left;
}

long CUnknown::LiveObjects() { return g_liveObjects.load(); }
