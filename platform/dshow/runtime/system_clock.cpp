/*
 * A reference clock that reads std::chrono::steady_clock; advises and the rest of the clock come
 * from CBaseReferenceClock.
 */
#include "platform/dshow/runtime/system_clock.h"

#include <chrono>

CSystemClock::CSystemClock(IUnknown* outer, HRESULT* hr, ReferenceClockSetup setup)
    : CBaseReferenceClock(outer, hr, std::move(setup)) {}

CSystemClock::~CSystemClock() { StopAdviseThread(); }

REFERENCE_TIME CSystemClock::GetPrivateTime() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Nanoseconds divided by 100 give 100 ns units, so one second reads as 10,000,000.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}
