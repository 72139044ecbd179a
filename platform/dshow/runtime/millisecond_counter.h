#pragma once

#include "platform/com/com_types.h"

// The system's millisecond counter: a 32-bit count that wraps after about
// 49.7 days, so users take differences as signed 32-bit values. Clocks take
// it by reference, so tests drive them with a counter of their own.

class MillisecondCounter {
 public:
  virtual ~MillisecondCounter() = default;
  virtual DWORD Now() = 0;
};

// Milliseconds of the process's monotonic clock. Thread-safe; lives for the
// whole process.
MillisecondCounter& SystemMilliseconds();

// Signed difference of two counter readings, right across a wrap.
constexpr LONG MillisecondsBetween(DWORD earlier, DWORD later) { return static_cast<LONG>(later - earlier); }
