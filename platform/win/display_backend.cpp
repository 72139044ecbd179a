/*
 * Holds the process's one display backend behind a mutex and creates it on first use from
 * VELK_DISPLAY and DISPLAY; every backend made here is headless, whichever kind is chosen.
 */
#include "platform/win/display_backend.h"

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string_view>

#include "platform/win/headless_backend.h"

namespace win {
namespace {

std::mutex backend_mutex;
// The holder is never deleted, so the backend is not destroyed along with the other statics at
// exit.
std::shared_ptr<DisplayBackend>* backend = new std::shared_ptr<DisplayBackend>;

std::shared_ptr<DisplayBackend> MakeBackend(DisplayKind kind) {
  if (kind == DisplayKind::kSdl) {
    const char* asked = std::getenv("VELK_DISPLAY");
    // Only an explicit VELK_DISPLAY=sdl earns the warning; a choice made from DISPLAY alone runs
    // headless silently.
    if (asked && std::string_view(asked) == "sdl")
      std::cerr << "VELK_DISPLAY=sdl: this build has no SDL display; windows are kept off screen\n";
  }
  return std::make_shared<HeadlessBackend>();
}

}  // namespace

DisplayKind ChooseDisplayKind(const char* velkDisplay, const char* display) {
  const std::string_view asked = velkDisplay ? velkDisplay : "";
  if (asked == "headless") return DisplayKind::kHeadless;
  if (asked == "sdl") return DisplayKind::kSdl;
  // Example: VELK_DISPLAY unset and DISPLAY=:0 gives kSdl, while VELK_DISPLAY=headless wins over
  // any DISPLAY.
  return display && *display ? DisplayKind::kSdl : DisplayKind::kHeadless;
}

DisplayBackend& Display() {
  std::lock_guard lock(backend_mutex);
  if (!*backend) *backend = MakeBackend(ChooseDisplayKind(std::getenv("VELK_DISPLAY"), std::getenv("DISPLAY")));
  // Kept alive by the holder; replacing it while windows of another thread
  // are being drawn is not supported.
  return **backend;
}

void SetDisplayBackend(std::shared_ptr<DisplayBackend> replacement) {
  std::lock_guard lock(backend_mutex);
  *backend = std::move(replacement);
}

}  // namespace win
