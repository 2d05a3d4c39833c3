// Reading stored dates and counting calendar days.
#include "server/stored_date.h"

#include <cctype>
#include <optional>

#include "support/ascii_text.h"
#include "support/control_error.h"

namespace tarnwick {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

[[noreturn]] void Mismatch() {
  throw ControlError(kErrTypeMismatch, "Type mismatch", "Tarnwick");
}

// Reads up to `most` digits; nullopt when there is none.
std::optional<int> Number(std::string_view& text, size_t most) {
  size_t used = 0;
  int value = 0;
  while (used < text.size() && used < most &&
         std::isdigit(static_cast<unsigned char>(text[used]))) {
    value = value * 10 + (text[used++] - '0');
  }
  if (used == 0) return std::nullopt;
  text.remove_prefix(used);
  return value;
}

bool Skip(std::string_view& text, char expected) {
  if (text.empty() || text.front() != expected) return false;
  text.remove_prefix(1);
  return true;
}

bool SkipBlanks(std::string_view& text) {
  size_t blanks = 0;
  while (blanks < text.size() && text[blanks] == ' ') ++blanks;
  text.remove_prefix(blanks);
  return blanks > 0;
}

// A time of day "h:mm[:ss][ AM|PM]" (12-hour with the marker, else 24-hour); checks it and
// consumes it.
void CheckTime(std::string_view& text) {
  std::optional<int> hour = Number(text, 2);
  if (!hour || !Skip(text, ':')) Mismatch();
  std::optional<int> minute = Number(text, 2);
  std::optional<int> second = 0;
  if (Skip(text, ':')) second = Number(text, 2);
  if (!minute || !second || *minute > 59 || *second > 59) Mismatch();
  SkipBlanks(text);
  if (EqualNoCase(text, "AM") || EqualNoCase(text, "PM")) {
    if (*hour < 1 || *hour > 12) Mismatch();
    text = {};
  } else if (*hour > 23) {
    Mismatch();
  }
}

}  // namespace

year_month_day StoredDateDay(std::string_view text) {
  SkipBlanks(text);
  std::optional<int> first = Number(text, 4);
  if (!first) Mismatch();
  int y = 0, m = 0, d = 0;
  if (Skip(text, '-')) {
    std::optional<int> mm = Number(text, 2);
    if (!mm || !Skip(text, '-')) Mismatch();
    std::optional<int> dd = Number(text, 2);
    if (!dd) Mismatch();
    y = *first;
    m = *mm;
    d = *dd;
  } else {
    if (!Skip(text, '/')) Mismatch();
    std::optional<int> dd = Number(text, 2);
    if (!dd || !Skip(text, '/')) Mismatch();
    std::optional<int> yy = Number(text, 4);
    if (!yy) Mismatch();
    m = *first;
    d = *dd;
    y = *yy;
  }
  if (SkipBlanks(text) && !text.empty()) CheckTime(text);
  SkipBlanks(text);
  if (!text.empty()) Mismatch();
  year_month_day date{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
  if (!date.ok()) Mismatch();
  return date;
}

year_month_day DayOf(const std::tm& local) {
  return year_month_day{year(local.tm_year + 1900), month(static_cast<unsigned>(local.tm_mon + 1)),
                        day(static_cast<unsigned>(local.tm_mday))};
}

int CalendarDaysBetween(year_month_day from, year_month_day to) {
  return static_cast<int>((std::chrono::sys_days(to) - std::chrono::sys_days(from)).count());
}

}  // namespace tarnwick
