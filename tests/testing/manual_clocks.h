// Clocks that tests move by hand: the loop's milliseconds and the calendar. Neither moves by
// waiting; a loop on a manual clock jumps to its next timer instead of sleeping.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "platform/wall_clock.h"
#include "ui/loop_clock.h"

namespace tarnwick {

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

// A calendar clock that stands still until it is set or advanced.
class ManualWallClock : public WallClock {
 public:
  explicit ManualWallClock(std::chrono::system_clock::time_point start = {}) : now_(start) {}
  std::chrono::system_clock::time_point Now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void Set(std::chrono::system_clock::time_point now) {
    std::lock_guard lock(mutex_);
    now_ = now;
  }
  void Advance(std::chrono::system_clock::duration by) {
    std::lock_guard lock(mutex_);
    now_ += by;
  }

 private:
  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point now_;
};

}  // namespace tarnwick
