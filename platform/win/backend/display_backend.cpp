/*
 * Holds the process's single display backend behind a mutex. Display makes it from VELK_DISPLAY
 * and DISPLAY on first use; InitDisplay and SetDisplayBackend replace it. The base class keeps the
 * clipboard in process memory under its own mutex, for backends that do not override it.
 */
#include "platform/win/backend/display_backend.h"

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string_view>

#include "platform/win/backend/headless_backend.h"
#include "platform/win/backend/sdl_backend.h"

namespace win {
namespace {

std::mutex backend_mutex;
// The holder is allocated once and never deleted, so it stays valid during static destruction.
std::shared_ptr<DisplayBackend>* backend = new std::shared_ptr<DisplayBackend>;

std::shared_ptr<DisplayBackend> MakeBackend(DisplayKind kind, std::string& error) {
  if (kind == DisplayKind::kHeadless) return std::make_shared<HeadlessBackend>();
  return SdlBackend::Open(error);
}

std::shared_ptr<DisplayBackend> MakeFromEnvironment() {
  const char* asked = std::getenv("VELK_DISPLAY");
  const DisplayKind kind = ChooseDisplayKind(asked, std::getenv("DISPLAY"));
  std::string error;
  if (auto made = MakeBackend(kind, error)) return made;
  // Only an explicit request for sdl makes a failure fatal. Otherwise the reason is printed and
  // the headless backend is used.
  if (asked && std::string_view(asked) == "sdl") {
    std::cerr << "VELK_DISPLAY=sdl: " << error << "\n";
    std::exit(1);
  }
  std::cerr << error << "; windows are kept off screen\n";
  return std::make_shared<HeadlessBackend>();
}

}  // namespace

bool DisplayBackend::SetClipboardText(const std::string& text) {
  std::lock_guard lock(clipboard_mutex_);
  clipboard_ = text;
  return true;
}

std::optional<std::string> DisplayBackend::GetClipboardText() {
  std::lock_guard lock(clipboard_mutex_);
  return clipboard_;
}

DisplayKind ChooseDisplayKind(const char* velkDisplay, const char* display) {
  const std::string_view asked = velkDisplay ? velkDisplay : "";
  if (asked == "headless") return DisplayKind::kHeadless;
  if (asked == "sdl") return DisplayKind::kSdl;
  // Example: with VELK_DISPLAY unset, DISPLAY ":0" gives sdl, while an empty DISPLAY gives
  // headless.
  return display && *display ? DisplayKind::kSdl : DisplayKind::kHeadless;
}

bool InitDisplay(DisplayKind kind, std::string& error) {
  auto made = MakeBackend(kind, error);
  if (!made) return false;
  SetDisplayBackend(std::move(made));
  return true;
}

DisplayBackend& Display() {
  std::lock_guard lock(backend_mutex);
  // An empty holder, at start or after SetDisplayBackend(nullptr), gets a new backend chosen from
  // the environment here.
  if (!*backend) *backend = MakeFromEnvironment();
  // Kept alive by the holder; replacing it while windows of another thread
  // are being drawn is not supported.
  return **backend;
}

void SetDisplayBackend(std::shared_ptr<DisplayBackend> replacement) {
  std::lock_guard lock(backend_mutex);
  *backend = std::move(replacement);
}

}  // namespace win
