#pragma once

#include "platform/sound/sound_output.h"

namespace sound {

// The sink for a machine without a sound device: counts what it is given
// and plays nothing. Never blocks.
class NullSoundOutput final : public SoundOutput {
 public:
  void Play(const std::int16_t*, int frames, int, int) override {
    if (frames > 0) played_ += frames;
  }
  void Clear() override {}
};

}  // namespace sound
