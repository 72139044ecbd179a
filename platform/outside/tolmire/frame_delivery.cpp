/*
 * Keeps one process-wide registration of a video and an audio callback and hands each picture or
 * sound block to it without holding the lock during the call. Each call copies the registration
 * and raises inFlight_ under the lock; its Call object lowers the count and wakes idle_ when the
 * callback returns, which lets a clearing Register wait until running calls are done.
 */
#include "platform/outside/tolmire/frame_delivery.h"

#include <cstring>

namespace tolmire {
namespace {
// Callbacks running on this thread (a callback that clears the registration
// must not wait for itself).
thread_local int t_callsOnThisThread = 0;
}  // namespace

class FrameDelivery::Call {
 public:
  explicit Call(FrameDelivery& owner) : owner_(owner) { ++t_callsOnThisThread; }
  // The count is lowered under the lock before notifying, so a waiter in Register cannot miss the
  // wake-up between its check and its wait.
  ~Call() {
    --t_callsOnThisThread;
    std::lock_guard guard(owner_.lock_);
    --owner_.inFlight_;
    owner_.idle_.notify_all();
  }

 private:
  FrameDelivery& owner_;
};

FrameDelivery& FrameDelivery::Instance() {
  static FrameDelivery instance;
  return instance;
}

int FrameDelivery::Register(TolmireVideoCallback video, TolmireAudioCallback audio, char* work1, char* work2,
                            DECODER_CONTROL* control) {
  std::unique_lock guard(lock_);
  registration_ = Registration{video, audio, work1, work2, control};
  if (video || audio) return 1;
  // The wait starts only after the null registration is stored, so no new call can begin. A
  // callback on this thread that clears counts itself: with inFlight_ 1 and t_callsOnThisThread 1,
  // the wait ends at once.
  idle_.wait(guard, [&] { return inFlight_ <= t_callsOnThisThread; });
  return 1;
}

std::optional<int> FrameDelivery::Picture(int width, int height, std::int64_t first, std::int64_t second,
                                          const std::uint8_t* picture) {
  // Size of a 4:2:0 picture: 720 x 576 gives 622080 bytes, which is within kMaxPictureBytes. The
  // product is taken in size_t before the limit check.
  const std::size_t bytes = std::size_t(width) * height * 3 / 2;
  Registration r;
  {
    std::lock_guard guard(lock_);
    r = registration_;
    if (!r.video || width <= 0 || height <= 0 || bytes > kMaxPictureBytes) return std::nullopt;
    ++inFlight_;
  }
  Call call(*this);
  // The caller's work buffer carries the picture; the callback may keep
  // reading it until it returns, whatever the graph does meanwhile.
  char* data = const_cast<char*>(reinterpret_cast<const char*>(picture));
  if (r.work1) {
    std::memcpy(r.work1, picture, bytes);
    data = r.work1;
  }
  return r.video(width, height, first, second, data);
}

std::optional<int> FrameDelivery::Sound(int channels, int rate, int frames, std::int64_t time,
                                        const std::uint8_t* samples) {
  // Two bytes per 16-bit sample: 2 channels x 1024 frames gives 4096 bytes.
  const std::size_t bytes = std::size_t(channels) * frames * 2;
  Registration r;
  {
    std::lock_guard guard(lock_);
    r = registration_;
    if (!r.audio || channels <= 0 || frames <= 0 || bytes > kMaxSoundBytes) return std::nullopt;
    ++inFlight_;
  }
  Call call(*this);
  char* data = const_cast<char*>(reinterpret_cast<const char*>(samples));
  if (r.work2) {
    std::memcpy(r.work2, samples, bytes);
    data = r.work2;
  }
  return r.audio(channels, rate, frames, time, data);
}

int FrameDelivery::Mode() const {
  std::lock_guard guard(lock_);
  return registration_.control ? registration_.control->value[DECODER_CONTROL::kModeIndex].load() : 0;
}

bool FrameDelivery::Registered() const {
  std::lock_guard guard(lock_);
  return registration_.video || registration_.audio;
}

}  // namespace tolmire
