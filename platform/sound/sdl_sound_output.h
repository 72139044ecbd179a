#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sound/sound_output.h"

namespace sound {

// The SDL2 sound device, opened for the format of the first block (and
// again when the format changes), fed through SDL's queue. The reference
// clock paces the blocks; what the device has not played after half a
// second more is dropped, so a slower device clock never builds a delay.
// Play and Clear may come from different threads; the device is closed
// when the output goes.
class SdlSoundOutput final : public SoundOutput {
 public:
  // False when SDL2 has no sound device to offer.
  static bool Available();
  ~SdlSoundOutput() override;

  void Play(const std::int16_t* samples, int frames, int channels, int rate) override;
  void Clear() override;

 private:
  bool OpenFor(int channels, int rate);
  void Close();

  std::mutex lock_;  // the device against a Clear from another thread
  std::uint32_t device_ = 0;
  int channels_ = 0, rate_ = 0;
  std::vector<std::int16_t> scaled_;
};

}  // namespace sound
