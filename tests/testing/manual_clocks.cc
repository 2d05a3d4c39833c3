// The manual loop clock.
#include "testing/manual_clocks.h"

namespace tarnwick {

void ManualLoopClock::JumpTo(int64_t ms) {
  int64_t now = now_.load();
  while (ms > now && !now_.compare_exchange_weak(now, ms)) {
  }
}

}  // namespace tarnwick
