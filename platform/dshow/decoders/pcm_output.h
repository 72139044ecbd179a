#pragma once

// What all the decoders share on the output side: the time line of the
// produced sound, cutting it into blocks, and sample conversion.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/dshow/decoders/audio_decoder.h"

namespace dshow {

// Turns decoded frames into PcmBlocks with start and stop times. Times are
// computed from a base and a sample count so that they do not drift.
class PcmTimeline {
 public:
  // The next emitted frame starts at time (kNoTime: keep counting).
  void Restamp(int64_t time);
  // Forget the time line; output continues from the last stop time until a
  // new stamp arrives.
  void Reset() { pending_ = kNoTime; }

  void Emit(const int16_t* interleaved, size_t frames, int channels, int sampleRate, std::vector<PcmBlock>& out);
  void EmitSilence(size_t frames, int channels, int sampleRate, std::vector<PcmBlock>& out);

 private:
  int64_t Now() const;

  int64_t base_ = 0;         // time of the first frame counted in counted_
  int64_t counted_ = 0;      // frames since base_
  int rate_ = 0;             // rate the count is in
  int64_t pending_ = kNoTime;
};

inline int16_t ClipToS16(int32_t value) {
  return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// Float samples of full scale 1.0.
inline int16_t FloatToS16(float value) {
  if (!(value == value)) return 0;  // NaN from a damaged frame
  return ClipToS16(int32_t(std::lrintf(std::clamp(value, -2.0f, 2.0f) * 32768.0f)));
}

// Down to two channels from a set whose positions are known: each source
// channel goes to the left and/or right output with a gain.
struct ChannelGain {
  float left = 0;
  float right = 0;
};

// Mixes interleaved samples (16-bit scale, one gain per channel) into
// interleaved stereo, scaled down so that the gains of a side sum to at most 1.
void MixToStereo(const int32_t* interleaved, size_t frames, const std::vector<ChannelGain>& gains,
                 std::vector<int16_t>& out);

}  // namespace dshow
