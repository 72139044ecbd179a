/*
 * Supplies the process-wide MillisecondCounter, read from std::chrono::steady_clock.
 */
#include "platform/dshow/runtime/millisecond_counter.h"

#include <chrono>

namespace {

class SteadyMilliseconds final : public MillisecondCounter {
 public:
  DWORD Now() override {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps only the low 32 bits, so the count wraps the way MillisecondsBetween expects.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
};

}  // namespace

MillisecondCounter& SystemMilliseconds() {
  static SteadyMilliseconds counter;
  return counter;
}
