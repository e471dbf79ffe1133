#pragma once
// South African public holidays and the working days between two dates. Pure: no database,
// no clock. Leave is counted in working days: Monday to Friday, less public holidays, where a
// holiday that falls on a Sunday moves to the Monday after it.
#include <optional>
#include <string>
#include <vector>

#include "core/calendar.hpp"

namespace vessra::holidays {

// Dates and their arithmetic are the calendar's (core/calendar.hpp).
using calendar::addDays;
using calendar::Date;
using calendar::daysBetween;
using calendar::format;
using calendar::parse;
using calendar::weekday;

// The days off of a year, with the Monday after a Sunday holiday, sorted.
std::vector<Date> publicHolidays(int year);
bool isPublicHoliday(const Date& d);
bool isWorkingDay(const Date& d);

// Working days from `start` to `end`, both included; 0 when end is before start.
int workingDays(const Date& start, const Date& end);

}  // namespace vessra::holidays
