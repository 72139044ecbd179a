#pragma once

#include <atomic>
#include <cstdint>

#include "platform/dshow/base/interfaces.h"

// Process-wide state through which the two renderers pace each other: the
// video never runs ahead of the audio, the audio never more than 1.5 s
// ahead of the video. Only one converter graph runs at a time.

// Start time of the latest sample that reached each renderer (100 ns).
extern std::atomic<int64_t> LastVideoSampleTime;
extern std::atomic<int64_t> LastAudioSampleTime;
// 1 while the audio renderer waits for the video; releases the video's wait.
extern std::atomic<int> AudioAheadFlag;
// True while a renderer's stream may still deliver: connected, out of
// Stopped, end of stream not reached. The other renderer waits only on a
// live stream, so an audio-only source, a stream that ends first or an
// unconnected renderer never holds the other one.
extern std::atomic<bool> VideoStreamLive;
extern std::atomic<bool> AudioStreamLive;

inline constexpr REFERENCE_TIME kAudioLeadLimit = 15'000'000;  // 1.5 s
