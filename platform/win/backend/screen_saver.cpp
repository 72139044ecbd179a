/*
 * Keeps one process-wide inhibitor count under a single mutex; the display backend is told to
 * disable the saver on the first Begin and to enable it on the End that brings the count back to
 * zero.
 */
#include "platform/win/backend/screen_saver.h"

#include <mutex>

#include "platform/win/backend/display_backend.h"

namespace win {
namespace {

std::mutex inhibit_mutex;
int inhibit_count = 0;

}  // namespace

void ScreenSaverInhibitor::Begin() {
  std::lock_guard lock(inhibit_mutex);
  if (inhibit_count++ == 0) Display().SetScreenSaverEnabled(false);
}

void ScreenSaverInhibitor::End() {
  std::lock_guard lock(inhibit_mutex);
  // An extra End leaves the count at zero rather than going negative.
  if (inhibit_count == 0) return;
  if (--inhibit_count == 0) Display().SetScreenSaverEnabled(true);
}

int ScreenSaverInhibitor::Count() {
  std::lock_guard lock(inhibit_mutex);
  return inhibit_count;
}

}  // namespace win
