// The milliseconds clock that event loops schedule timers by: the steady system clock in
// the agent, a manual clock in tests (moved only by the test or by the loop itself, never
// by waiting).
#pragma once

#include <atomic>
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

// Thread-safe: a test may move it from another thread (then Wake the loop).
class ManualLoopClock : public LoopClock {
 public:
  explicit ManualLoopClock(int64_t start_ms = 0) : now_(start_ms) {}
  int64_t NowMs() const override { return now_.load(); }
  bool CanJump() const override { return true; }
  // Never moves backwards.
  void JumpTo(int64_t ms) override;
  void Advance(int64_t ms) { JumpTo(NowMs() + ms); }

 private:
  std::atomic<int64_t> now_;
};

}  // namespace tarnwick
