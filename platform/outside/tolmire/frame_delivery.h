#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/outside/tolmire/tolmire.h"

namespace tolmire {

// The registration of fnStartSendVideoAudioData, process-wide: the two
// callbacks, the caller's work buffers and control block. The renderers
// hand every picture and sound block through it on their streaming
// threads. A call never holds the lock while a callback runs, so a
// callback may block as long as it likes; clearing the registration waits
// until no callback runs (except one on the clearing thread itself).
class FrameDelivery {
 public:
  static constexpr std::size_t kMaxPictureBytes = 1024 * 1024;
  static constexpr std::size_t kMaxSoundBytes = 64 * 1024;

  static FrameDelivery& Instance();

  // Non-zero when registered; all null clears (synchronously).
  int Register(TolmireVideoCallback video, TolmireAudioCallback audio, char* work1, char* work2,
               DECODER_CONTROL* control);

  // The callback's answer, or none when no callback is registered. The
  // picture is w x h planar 4:2:0 of exactly w * h * 3 / 2 bytes (at most
  // kMaxPictureBytes); the sound channels x frames x 2 bytes (at most
  // kMaxSoundBytes). Larger ones are refused (none) by the caller's check.
  std::optional<int> Picture(int width, int height, std::int64_t first, std::int64_t second,
                             const std::uint8_t* picture);
  std::optional<int> Sound(int channels, int rate, int frames, std::int64_t time, const std::uint8_t* samples);

  // The control block's mode flags (DECODER_CONTROL::kModeIndex), 0 without one.
  int Mode() const;
  bool Registered() const;

 private:
  struct Registration {
    TolmireVideoCallback video = nullptr;
    TolmireAudioCallback audio = nullptr;
    char* work1 = nullptr;
    char* work2 = nullptr;
    DECODER_CONTROL* control = nullptr;
  };
  // Marks one call in flight for its lifetime.
  class Call;

  mutable std::mutex lock_;
  std::condition_variable idle_;
  Registration registration_;
  int inFlight_ = 0;
};

}  // namespace tolmire
