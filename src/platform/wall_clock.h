// The calendar clock: date and time as the workstation's local time. Injected wherever
// the system looks at the date, so tests set it by hand.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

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

// A time in milliseconds since the epoch (as the order history keeps times) as local calendar
// fields.
std::tm LocalFieldsAt(std::int64_t epoch_ms);

// The local time point of a calendar date and time (tests and date arithmetic).
std::chrono::system_clock::time_point LocalTimePoint(int year, int month, int day, int hour = 0,
                                                     int minute = 0, int second = 0);

// The workstation's general date format: "12/5/2026 10:35:12 AM"; midnight shows the date
// alone, as the general format does.
std::string GeneralDate(const std::tm& local);

}  // namespace tarnwick
