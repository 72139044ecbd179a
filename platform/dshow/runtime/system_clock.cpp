#include "platform/dshow/runtime/system_clock.h"

#include <chrono>

CSystemClock::CSystemClock(IUnknown* outer, HRESULT* hr) : CUnknown(outer) {
  if (hr) *hr = S_OK;
}

HRESULT CSystemClock::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IReferenceClock::kIid) return GetInterface(static_cast<IReferenceClock*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CSystemClock::GetTime(REFERENCE_TIME* time) {
  if (!time) return E_POINTER;
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  *time = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
  return S_OK;
}
