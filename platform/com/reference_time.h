#pragma once

#include <cstdint>

// The media clock's unit, 100 ns, and its conversions. Sample times, seek
// positions, durations and clock readings count in it everywhere: the media
// graph layer, the renderers, the engine's rings and feed thread, the
// outside encoders. Header only and free of any library, so every layer may
// use it; the libav time-base conversions are platform/av/av_time.h.

using REFERENCE_TIME = std::int64_t;

inline constexpr REFERENCE_TIME kUnitsPerSecond = 10'000'000;
inline constexpr REFERENCE_TIME kUnitsPerMillisecond = 10'000;
inline constexpr REFERENCE_TIME kUnitsPerMicrosecond = 10;

// Seconds to units, the fraction of a unit cut off (toward zero).
constexpr REFERENCE_TIME SecondsToReferenceTime(double seconds) {
  return static_cast<REFERENCE_TIME>(seconds * kUnitsPerSecond);
}

constexpr double ReferenceTimeToSeconds(REFERENCE_TIME units) {
  return static_cast<double>(units) / kUnitsPerSecond;
}
