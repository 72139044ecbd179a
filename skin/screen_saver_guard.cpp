#include "skin/screen_saver_guard.h"

#include <algorithm>
#include <mutex>

#include "platform/win/backend/screen_saver.h"

namespace skin {

int InhibitorTimeouts::Get(DisplayTimeout which) { return values_[static_cast<int>(which)]; }

void InhibitorTimeouts::Set(DisplayTimeout which, int seconds) {
  values_[static_cast<int>(which)] = seconds;
  const bool off = std::ranges::find(values_, 0) != values_.end();
  if (off == inhibiting_) return;
  inhibiting_ = off;
  if (off)
    win::ScreenSaverInhibitor::Begin();
  else
    win::ScreenSaverInhibitor::End();
}

namespace {

// One store for the process, so that swapping a fake in and out again
// finds the inhibitor state as it was.
std::shared_ptr<DisplayTimeouts> RealTimeouts() {
  static const auto real = std::make_shared<InhibitorTimeouts>();
  return real;
}

constexpr std::array<DisplayTimeout, 3> kOrder{DisplayTimeout::kLowPower, DisplayTimeout::kPowerOff,
                                               DisplayTimeout::kScreenSaver};

struct GuardState {
  std::mutex mutex;
  std::shared_ptr<DisplayTimeouts> timeouts = RealTimeouts();
  int depth = 0;
  std::array<int, 3> saved{0, 0, 0};
  // The store the saved values came from: they go back there even if the
  // store is swapped while guards live.
  std::shared_ptr<DisplayTimeouts> saved_from;
};

GuardState& State() {
  static GuardState state;
  return state;
}

}  // namespace

void SetDisplayTimeouts(std::shared_ptr<DisplayTimeouts> timeouts) {
  GuardState& s = State();
  std::lock_guard lock(s.mutex);
  s.timeouts = timeouts ? std::move(timeouts) : RealTimeouts();
}

std::shared_ptr<DisplayTimeouts> GetDisplayTimeouts() {
  GuardState& s = State();
  std::lock_guard lock(s.mutex);
  return s.timeouts;
}

CDisableScreenSave::CDisableScreenSave() {
  GuardState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.depth++ > 0) return;
  s.saved_from = s.timeouts;
  for (std::size_t i = 0; i < kOrder.size(); ++i) {
    s.saved[i] = s.saved_from->Get(kOrder[i]);
    s.saved_from->Set(kOrder[i], 0);
  }
}

CDisableScreenSave::~CDisableScreenSave() {
  GuardState& s = State();
  std::lock_guard lock(s.mutex);
  if (--s.depth > 0 || !s.saved_from) return;
  for (std::size_t i = 0; i < kOrder.size(); ++i) s.saved_from->Set(kOrder[i], s.saved[i]);
  s.saved_from.reset();
}

}  // namespace skin
