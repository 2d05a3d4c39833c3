// The steady and the manual loop clock.
#include "ui/loop_clock.h"

#include <chrono>

namespace tarnwick {

int64_t SteadyLoopClock::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void ManualLoopClock::JumpTo(int64_t ms) {
  int64_t now = now_.load();
  while (ms > now && !now_.compare_exchange_weak(now, ms)) {
  }
}

}  // namespace tarnwick
