/*
 * Chooses the sound output in a fixed order: an installed maker, read under maker_lock, then the
 * VELK_SOUND setting, then SDL2, and the null sink when none of these gives one. ScopedOutputMaker
 * swaps a maker in and later back under the same lock.
 */
#include "platform/sound/sound_output.h"

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/sound/null_sound_output.h"
#include "platform/sound/sdl_sound_output.h"

namespace sound {
namespace {

std::mutex maker_lock;
OutputMaker& InstalledMaker() {
  // The maker is allocated once and never deleted, so it is still there during static destruction.
  static OutputMaker* maker = new OutputMaker;
  return *maker;
}

}  // namespace

std::unique_ptr<SoundOutput> SoundOutput::Open() {
  OutputMaker maker;
  {
    std::lock_guard lock(maker_lock);
    // The maker is copied so that it runs outside the lock. A maker that returns null yields the
    // sink, without falling through to SDL.
    maker = InstalledMaker();
  }
  if (maker) {
    if (auto made = maker()) return made;
    return std::make_unique<NullSoundOutput>();
  }
  const char* asked = std::getenv("VELK_SOUND");
  if (asked && std::string_view(asked) == "null") return std::make_unique<NullSoundOutput>();
  if (SdlSoundOutput::Available()) return std::make_unique<SdlSoundOutput>();
  return std::make_unique<NullSoundOutput>();
}

ScopedOutputMaker::ScopedOutputMaker(OutputMaker maker) {
  std::lock_guard lock(maker_lock);
  previous_ = std::exchange(InstalledMaker(), std::move(maker));
}

ScopedOutputMaker::~ScopedOutputMaker() {
  std::lock_guard lock(maker_lock);
  InstalledMaker() = std::move(previous_);
}

}  // namespace sound
