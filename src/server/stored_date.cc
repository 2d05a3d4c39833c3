// Reading stored dates and counting calendar days.
#include "server/stored_date.h"

#include <array>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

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

// One field of a date: a number (with how many digits it was written in) or a month name.
struct DateField {
  int value = 0;
  size_t digits = 0;  // 0: a month name, `value` its month
};

constexpr std::string_view kMonthNames[] = {"january",   "february", "march",    "april",
                                            "may",       "june",     "july",     "august",
                                            "september", "october",  "november", "december"};

// A month's full English name or its first three letters, in any letter case.
std::optional<DateField> MonthName(std::string_view& text) {
  size_t letters = 0;
  while (letters < text.size() && std::isalpha(static_cast<unsigned char>(text[letters])))
    ++letters;
  const std::string_view word = text.substr(0, letters);
  for (size_t m = 0; m < std::size(kMonthNames); ++m) {
    if (EqualNoCase(word, kMonthNames[m]) ||
        (word.size() == 3 && EqualNoCase(word, kMonthNames[m].substr(0, 3)))) {
      text.remove_prefix(letters);
      return DateField{static_cast<int>(m) + 1, 0};
    }
  }
  return std::nullopt;
}

std::optional<DateField> Field(std::string_view& text) {
  const size_t before = text.size();
  if (std::optional<int> number = Number(text, 4)) {
    return DateField{*number, before - text.size()};
  }
  return MonthName(text);
}

// Between two fields: one of "/", "-", "." or ",", or blanks, or both ("Jun. 1, 2026").
bool Separator(std::string_view& text) {
  const size_t before = text.size();
  SkipBlanks(text);
  if (!Skip(text, '/') && !Skip(text, '-') && !Skip(text, '.')) Skip(text, ',');
  SkipBlanks(text);
  return text.size() < before;
}

// A year as written: one or two digits fall in the window 1930 to 2029, as Windows reads
// them; more digits are the year itself.
int FullYear(const DateField& year) {
  if (year.digits > 2) return year.value;
  return year.value < 30 ? 2000 + year.value : 1900 + year.value;
}

// The three fields of a date in the order the workstation writes them (month, day, year),
// or year first when the first is written in more than two digits; with a month name the
// two numbers are the day and then the year, unless the first is plainly a year.
year_month_day DateOf(const std::array<DateField, 3>& fields) {
  std::vector<DateField> numbers;
  std::optional<int> named_month;
  for (const DateField& field : fields) {
    if (field.digits == 0) {
      if (named_month) Mismatch();
      named_month = field.value;
    } else {
      numbers.push_back(field);
    }
  }
  int y = 0, m = 0, d = 0;
  if (named_month) {
    m = *named_month;
    const bool year_first = numbers[0].digits > 2 || numbers[0].value > 31;
    d = numbers[year_first ? 1 : 0].value;
    y = FullYear(numbers[year_first ? 0 : 1]);
  } else if (numbers[0].digits > 2) {
    y = numbers[0].value;
    m = numbers[1].value;
    d = numbers[2].value;
  } else {
    m = numbers[0].value;
    d = numbers[1].value;
    y = FullYear(numbers[2]);
    // A month that cannot be one, before a day that can be a month: the day came first.
    if (m > 12 && d <= 12) std::swap(m, d);
  }
  if (m < 1 || m > 12 || d < 1) Mismatch();
  year_month_day date{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
  if (!date.ok()) Mismatch();
  return date;
}

}  // namespace

year_month_day StoredDateDay(std::string_view text) {
  SkipBlanks(text);
  std::array<DateField, 3> fields;
  for (size_t at = 0; at < fields.size(); ++at) {
    if (at > 0 && !Separator(text)) Mismatch();
    std::optional<DateField> field = Field(text);
    if (!field) Mismatch();
    fields[at] = *field;
  }
  if (SkipBlanks(text) && !text.empty()) CheckTime(text);
  SkipBlanks(text);
  if (!text.empty()) Mismatch();
  return DateOf(fields);
}

year_month_day DayOf(const std::tm& local) {
  return year_month_day{year(local.tm_year + 1900), month(static_cast<unsigned>(local.tm_mon + 1)),
                        day(static_cast<unsigned>(local.tm_mday))};
}

int CalendarDaysBetween(year_month_day from, year_month_day to) {
  return static_cast<int>((std::chrono::sys_days(to) - std::chrono::sys_days(from)).count());
}

}  // namespace tarnwick
