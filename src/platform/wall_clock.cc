// Local calendar time for the wall clock.
#include "platform/wall_clock.h"

#include <fmt/format.h>

#include <string>

namespace tarnwick {

std::tm WallClock::LocalNow() const {
  // Sub-second precision is dropped twice: once here to milliseconds, then to whole seconds in
  // LocalFieldsAt.
  return LocalFieldsAt(
      std::chrono::duration_cast<std::chrono::milliseconds>(Now().time_since_epoch()).count());
}

std::tm LocalFieldsAt(std::int64_t epoch_ms) {
  // Division truncates toward zero, so -1500 ms becomes -1 second rather than -2.
  const std::time_t seconds = static_cast<std::time_t>(epoch_ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

std::chrono::system_clock::time_point LocalTimePoint(int year, int month, int day, int hour,
                                                     int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // With -1, mktime decides whether daylight time applies. It also normalizes fields that are out
  // of range, so January 32 becomes February 1.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(mktime(&local));
}

std::string GeneralDate(const std::tm& local) {
  std::string date = fmt::format("{}/{}/{}", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0) return date;
  // Hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM.
  int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  return fmt::format("{} {}:{:02}:{:02} {}", date, hour12, local.tm_min, local.tm_sec,
                     local.tm_hour < 12 ? "AM" : "PM");
}

}  // namespace tarnwick
