#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win/backend/event_source.h"

union SDL_Event;

namespace win {

class SdlBackend;

// SDL2's events as the messages a user's input makes (input_routing.h),
// for the thread that owns the backend's windows. The loop sleeps in
// SDL_WaitEventTimeout; other threads wake it with an SDL user event.
class SdlEventSource : public EventSource {
 public:
  explicit SdlEventSource(SdlBackend& backend);

  bool Poll() override;
  void Wait(std::optional<std::chrono::milliseconds> timeout) override;
  void Wake() override;

 private:
  // True when the event meant anything to a window.
  bool Handle(const SDL_Event& event);
  bool HandleWindowEvent(const SDL_Event& event);

  SdlBackend& backend_;
  std::uint32_t wake_type_;
  // One wake-up event in SDL's queue is enough.
  std::atomic<bool> wake_queued_{false};
  // A window of ours lost the X focus; unless another of ours gains it in
  // the same batch, the program is no longer active.
  bool focus_left_ = false;
  bool focus_came_ = false;
};

}  // namespace win
