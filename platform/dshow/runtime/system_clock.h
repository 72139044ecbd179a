#pragma once

#include "platform/com/unknown.h"
#include "platform/dshow/base/interfaces.h"

// The process's monotonic clock in 100 ns units. Advise calls are not
// offered: renderers wait on their own condition instead of an event.
class CSystemClock final : public CUnknown, public IReferenceClock {
 public:
  explicit CSystemClock(IUnknown* outer = nullptr, HRESULT* hr = nullptr);
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT GetTime(REFERENCE_TIME* time) override;
  HRESULT AdviseTime(REFERENCE_TIME, REFERENCE_TIME, HEVENT, DWORD*) override { return E_NOTIMPL; }
  HRESULT AdvisePeriodic(REFERENCE_TIME, REFERENCE_TIME, HEVENT, DWORD*) override { return E_NOTIMPL; }
  HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
};
