#include "skin/screen_saver_guard.h"

#include <mutex>

namespace skin {

namespace {

class MemoryTimeouts : public DisplayTimeouts {
 public:
  int Get(DisplayTimeout which) override { return values_[static_cast<int>(which)]; }
  void Set(DisplayTimeout which, int seconds) override { values_[static_cast<int>(which)] = seconds; }

 private:
  std::array<int, 3> values_{0, 0, 0};
};

constexpr std::array<DisplayTimeout, 3> kOrder{DisplayTimeout::kLowPower, DisplayTimeout::kPowerOff,
                                               DisplayTimeout::kScreenSaver};

struct GuardState {
  std::mutex mutex;
  std::shared_ptr<DisplayTimeouts> timeouts = std::make_shared<MemoryTimeouts>();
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
  s.timeouts = timeouts ? std::move(timeouts) : std::make_shared<MemoryTimeouts>();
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
