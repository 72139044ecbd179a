#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/outside/tolmire/dvd_overlay.h"
#include "platform/outside/tolmire/dvd_title_times.h"

namespace tolmire {

// What the navigator shares with the video renderer: the subpictures and
// highlight to draw, where each stream time lies in its title, and whether
// the time events are wanted. Held by both through a shared pointer; each
// part is thread-safe on its own.
struct DvdGraphShared {
  DvdOverlay overlay;
  DvdTitleTimes titleTimes;
  std::atomic<bool> timeEvents{false};
  // The stream time of the last picture and sound block the renderers
  // took in: how far the navigator may read ahead, and where a jump may
  // start the stream time again.
  std::atomic<std::int64_t> videoReceived{0};
  std::atomic<std::int64_t> audioReceived{0};
  // Draws the picture on show again with the overlay as it is now: a still
  // menu whose selected button moved. Set by the graph before anything
  // runs; called on the UI thread.
  std::function<void()> redrawStill;
};

}  // namespace tolmire
