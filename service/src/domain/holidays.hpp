#pragma once
// South African public holidays and the working days between two dates. Pure: no database,
// no clock. Leave is counted in working days: Monday to Friday, less public holidays, where a
// holiday that falls on a Sunday moves to the Monday after it.
#include <optional>
#include <string>
#include <vector>

namespace vessra::holidays {

// A calendar date, read from and written as "YYYY-MM-DD".
struct Date {
  int year = 0, month = 0, day = 0;
  auto operator<=>(const Date&) const = default;
};

std::optional<Date> parse(const std::string& text);
std::string format(const Date& d);
Date addDays(const Date& d, int days);
int weekday(const Date& d);                         // 0 Sunday … 6 Saturday
int daysBetween(const Date& from, const Date& to);  // to - from

// The days off of a year, with the Monday after a Sunday holiday, sorted.
std::vector<Date> publicHolidays(int year);
bool isPublicHoliday(const Date& d);
bool isWorkingDay(const Date& d);

// Working days from `start` to `end`, both included; 0 when end is before start.
int workingDays(const Date& start, const Date& end);

}  // namespace vessra::holidays
