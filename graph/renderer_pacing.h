#pragma once

#include <atomic>
#include <cstdint>

#include "engine/wait_signal.h"
#include "platform/dshow/base/interfaces.h"

// Process-wide state through which the two renderers pace each other: the
// video never runs ahead of the audio, the audio never more than 1.5 s
// ahead of the video. Only one converter graph runs at a time.
//
// A renderer that must wait blocks on PacingSignal until one of these
// values moves: each store below notifies it, as do the renderers' own
// changes that end a wait (a stop flag, leaving the running state, a
// flush). The other renderer's new sample time is the advise the waiting
// one was waiting for; nothing polls.
extern WaitSignal PacingSignal;

// A value the pacing waits read: every store wakes them.
template <class T>
class PacingValue {
 public:
  constexpr explicit PacingValue(T value) : value_(value) {}
  PacingValue(const PacingValue&) = delete;
  PacingValue& operator=(const PacingValue&) = delete;

  PacingValue& operator=(T value) {
    value_.store(value);
    PacingSignal.Notify();
    return *this;
  }
  T load() const { return value_.load(); }
  operator T() const { return value_.load(); }

 private:
  std::atomic<T> value_;
};

// Start time of the latest sample that reached each renderer (100 ns).
extern PacingValue<int64_t> LastVideoSampleTime;
extern PacingValue<int64_t> LastAudioSampleTime;
// 1 while the audio renderer waits for the video.
extern PacingValue<int> AudioAheadFlag;
// True while a renderer's stream may still deliver: connected, out of
// Stopped, end of stream not reached. The other renderer waits only on a
// live stream, so an audio-only source, a stream that ends first or an
// unconnected renderer never holds the other one.
extern PacingValue<bool> VideoStreamLive;
extern PacingValue<bool> AudioStreamLive;

inline constexpr REFERENCE_TIME kAudioLeadLimit = 15'000'000;  // 1.5 s

// Holds the calling streaming thread while mustWait() holds; mustWait is
// tested again each time a pacing value or a renderer's state changes.
template <class MustWait>
void WaitWhilePaced(MustWait mustWait) {
  for (;;) {
    const uint64_t seen = PacingSignal.Generation();
    if (!mustWait()) return;
    PacingSignal.WaitChange(seen, kWaitForever);
  }
}
