// The steady loop clock.
#include "ui/loop_clock.h"

#include <chrono>

namespace tarnwick {

int64_t SteadyLoopClock::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace tarnwick
