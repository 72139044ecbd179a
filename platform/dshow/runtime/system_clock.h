#pragma once

#include "platform/dshow/runtime/base_reference_clock.h"

// The process's monotonic clock in 100 ns units, with the base clock's
// advises. The clock a graph takes when nobody gives it another.
class CSystemClock final : public CBaseReferenceClock {
 public:
  explicit CSystemClock(IUnknown* outer = nullptr, HRESULT* hr = nullptr, ReferenceClockSetup setup = {});
  ~CSystemClock() override;
  REFERENCE_TIME GetPrivateTime() override;
};
