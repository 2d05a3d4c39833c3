// Dates kept as text in the settings store, read back as calendar days, and the calendar
// day count between two of them (the password-expiry prompt is shown once per day).
#pragma once

#include <chrono>
#include <ctime>
#include <string_view>

namespace tarnwick {

// The calendar day of a stored date and time: the general date form that GeneralDate
// writes, "M/D/YYYY[ h:mm[:ss][ AM|PM]]", or "YYYY-MM-DD[ hh:mm[:ss]]". Anything else, an
// impossible date or time included, raises ControlError 13 "Type mismatch".
std::chrono::year_month_day StoredDateDay(std::string_view text);

// The calendar day of local calendar fields.
std::chrono::year_month_day DayOf(const std::tm& local);

// Day boundaries crossed from `from` to `to`: 1 from 23:59 to 00:01 the next day, 0 within
// one day however many hours apart, negative when `to` comes first.
int CalendarDaysBetween(std::chrono::year_month_day from, std::chrono::year_month_day to);

}  // namespace tarnwick
