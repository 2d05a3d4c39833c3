// Dates kept as text in the settings store, read back as calendar days, and the calendar
// day count between two of them (the password-expiry prompt is shown once per day).
#pragma once

#include <chrono>
#include <ctime>
#include <string_view>

namespace tarnwick {

// The calendar day of a stored or published date and time, read as a Windows date
// conversion reads the workstation's dates: the general form that GeneralDate writes,
// "M/D/YYYY[ h:mm[:ss][ AM|PM]]", with "/", "-" or "." between the fields; the year first
// when written in more than two digits ("YYYY-MM-DD"); a month's name or its first three
// letters in place of its number ("Jun 1, 2026", "1-June-2026"); a year of one or two digits
// in the window 1930 to 2029 ("6/1/26" is 2026, "6/1/30" is 1930); a day before the month
// when the month cannot be one ("13/1/2026"). Anything else, a date without its year or an
// impossible date or time included, raises ControlError 13 "Type mismatch".
std::chrono::year_month_day StoredDateDay(std::string_view text);

// The calendar day of local calendar fields.
std::chrono::year_month_day DayOf(const std::tm& local);

// Day boundaries crossed from `from` to `to`: 1 from 23:59 to 00:01 the next day, 0 within
// one day however many hours apart, negative when `to` comes first.
int CalendarDaysBetween(std::chrono::year_month_day from, std::chrono::year_month_day to);

}  // namespace tarnwick
