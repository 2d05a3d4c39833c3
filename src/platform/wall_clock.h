// The calendar clock: date and time as the workstation's local time. Injected wherever
// the system looks at the date, so tests set it by hand.
#pragma once

#include <chrono>
#include <ctime>
#include <mutex>

namespace tarnwick {

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual std::chrono::system_clock::time_point Now() const = 0;
  // Now as local calendar fields.
  std::tm LocalNow() const;
};

class SystemWallClock : public WallClock {
 public:
  std::chrono::system_clock::time_point Now() const override {
    return std::chrono::system_clock::now();
  }
};

// A clock that stands still until it is set or advanced.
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

// The local time point of a calendar date and time (tests and date arithmetic).
std::chrono::system_clock::time_point LocalTimePoint(int year, int month, int day, int hour = 0,
                                                     int minute = 0, int second = 0);

// The workstation's general date format: "12/5/2026 10:35:12 AM"; midnight shows the date
// alone, as the general format does.
std::string GeneralDate(const std::tm& local);

}  // namespace tarnwick
