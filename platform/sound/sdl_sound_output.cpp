/*
 * Plays blocks through an SDL2 device opened for the first block's format and reopened whenever
 * channels or rate change. Play drops a block while more than half a second of sound still waits
 * in SDL's queue, and it scales samples only when the volume is below 0. Play, Clear and the
 * destructor all hold lock_, so a Clear from another thread never meets a device that is being
 * reopened or closed.
 */
#include "platform/sound/sdl_sound_output.h"

#include <SDL.h>

#include "platform/sound/sound_gain.h"

namespace sound {
namespace {

bool InitAudio() {
  static std::once_flag once;
  static bool ok = false;
  // SDL's audio subsystem starts at most once per process. A failure, or no playback device, gives
  // false, and every later call returns that same answer.
  std::call_once(once, [] { ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && SDL_GetNumAudioDevices(0) > 0; });
  return ok;
}

}  // namespace

bool SdlSoundOutput::Available() { return InitAudio(); }

SdlSoundOutput::~SdlSoundOutput() {
  std::lock_guard lock(lock_);
  Close();
}

bool SdlSoundOutput::OpenFor(int channels, int rate) {
  Close();
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = Uint8(channels);
  want.samples = 1024;
  SDL_AudioSpec have{};
  // SDL converts to whatever the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return false;
  channels_ = channels;
  rate_ = rate;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSoundOutput::Close() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
  channels_ = rate_ = 0;
}

void SdlSoundOutput::Play(const std::int16_t* samples, int frames, int channels, int rate) {
  if (!samples || frames <= 0 || channels <= 0 || channels > 255 || rate <= 0) return;
  std::lock_guard lock(lock_);
  // Reopening closes the old device, so whatever it still had queued is lost. When opening fails
  // the block is dropped, and because channels_ and rate_ are back at 0 the next block tries
  // again.
  if ((channels != channels_ || rate != rate_) && !OpenFor(channels, rate)) return;
  const std::size_t bytesPerSecond = std::size_t(rate) * channels * 2;
  // Example: stereo at 48000 Hz is 192000 bytes a second, so this block is dropped while more than
  // 96000 bytes are queued.
  if (SDL_GetQueuedAudioSize(device_) > bytesPerSecond / 2) return;
  const std::size_t count = std::size_t(frames) * channels;
  const long volume = volume_.load();
  const std::int16_t* data = samples;
  if (volume < 0) {
    scaled_.resize(count);
    ApplyVolumeAndBalance(samples, scaled_.data(), frames, channels, volume, 0);
    data = scaled_.data();
  }
  SDL_QueueAudio(device_, data, Uint32(count * 2));
  played_ += frames;
}

void SdlSoundOutput::Clear() {
  std::lock_guard lock(lock_);
  if (device_) SDL_ClearQueuedAudio(device_);
}

}  // namespace sound
