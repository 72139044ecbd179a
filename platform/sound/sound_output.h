#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace sound {

// Where a player's sound goes: the SDL2 sound device, or a sink that only
// counts when there is no device (tests, servers). Play is called on one
// renderer's streaming thread after each block's time has come on the
// reference clock; Clear may come from the thread that stops or pauses the
// graph. An output is closed when it is destroyed.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Interleaved signed 16-bit samples.
  virtual void Play(const std::int16_t* samples, int frames, int channels, int rate) = 0;
  // Drops what waits to be heard (a jump, a pause, a stop).
  virtual void Clear() = 0;
  // Hundredths of a decibel, -10000 (silent) to 0 (full), applied by the
  // output to what it plays. Players that scale the samples themselves
  // leave it at 0.
  void SetVolume(long volume) { volume_ = volume; }
  long long FramesPlayed() const { return played_.load(); }

  // The output to play through, in this order: the maker installed by
  // SetOutputMaker; the sink when VELK_SOUND is "null"; the SDL2 device when
  // SDL2 has one (SDL_AUDIODRIVER chooses as usual); the sink otherwise.
  static std::unique_ptr<SoundOutput> Open();

 protected:
  std::atomic<long> volume_{0};
  std::atomic<long long> played_{0};
};

using OutputMaker = std::function<std::unique_ptr<SoundOutput>()>;

// Installs the maker Open uses for the life of the guard (tests hand in a
// sink that records); the one before comes back when it goes. Any thread,
// but meant for set-up before the graphs are made.
class ScopedOutputMaker {
 public:
  explicit ScopedOutputMaker(OutputMaker maker);
  ~ScopedOutputMaker();
  ScopedOutputMaker(const ScopedOutputMaker&) = delete;
  ScopedOutputMaker& operator=(const ScopedOutputMaker&) = delete;

 private:
  OutputMaker previous_;
};

}  // namespace sound
