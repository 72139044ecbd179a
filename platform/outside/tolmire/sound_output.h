#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace tolmire {

// Where the DVD graph's sound goes in normal play: the SDL2 sound device,
// or a sink that only counts when there is no device (tests, servers).
// Called on the sound renderer's streaming thread, after each block's time
// has come on the reference clock.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Interleaved signed 16-bit samples.
  virtual void Play(const std::int16_t* samples, int frames, int channels, int rate) = 0;
  // Drops what waits to be heard (a jump, a stop).
  virtual void Clear() = 0;
  // Hundredths of a decibel, -10000 (silent) to 0 (full).
  void SetVolume(long volume) { volume_ = volume; }
  long long FramesPlayed() const { return played_.load(); }

  // The device when SDL2 has one (SDL_AUDIODRIVER chooses as usual), else the sink.
  static std::unique_ptr<SoundOutput> Open();

 protected:
  std::atomic<long> volume_{0};
  std::atomic<long long> played_{0};
};

// The sink: counts what it is given.
class NullSoundOutput final : public SoundOutput {
 public:
  void Play(const std::int16_t*, int frames, int, int) override { played_ += frames; }
  void Clear() override {}
};

}  // namespace tolmire
