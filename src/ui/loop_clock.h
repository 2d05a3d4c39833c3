// The milliseconds clock that event loops schedule timers by: the steady system clock in
// the agent, a manual clock in tests (moved only by the test or by the loop itself, never
// by waiting).
#pragma once

#include <cstdint>

namespace tarnwick {

class LoopClock {
 public:
  virtual ~LoopClock() = default;
  virtual int64_t NowMs() const = 0;
  // A manual clock lets a waiting loop jump to the next timer instead of sleeping.
  virtual bool CanJump() const { return false; }
  virtual void JumpTo(int64_t /*ms*/) {}
};

class SteadyLoopClock : public LoopClock {
 public:
  int64_t NowMs() const override;
};

}  // namespace tarnwick
