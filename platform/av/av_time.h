#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/rational.h>
}

#include "platform/com/reference_time.h"

// Between libav's time bases and the media clock's 100 ns unit
// (platform/com/reference_time.h). Rescaling rounds to the nearest value,
// as av_rescale_q does. AV_NOPTS_VALUE is no time: callers check for it
// before converting.

namespace av {

// The 100 ns unit as a libav time base.
inline constexpr AVRational kReferenceTimeBase{1, static_cast<int>(kUnitsPerSecond)};

// A time counted in timeBase, in 100 ns units.
inline REFERENCE_TIME ToReferenceTime(std::int64_t value, AVRational timeBase) {
  return av_rescale_q(value, timeBase, kReferenceTimeBase);
}

// A time in 100 ns units, counted in timeBase.
inline std::int64_t FromReferenceTime(REFERENCE_TIME units, AVRational timeBase) {
  return av_rescale_q(units, kReferenceTimeBase, timeBase);
}

}  // namespace av
