#include "domain/holidays.hpp"

#include <algorithm>

namespace vessra::holidays {
namespace {

// Easter Sunday of the Gregorian calendar (the anonymous algorithm).
Date easterSunday(int year) {
  int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
  int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
  int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
  int m = (a + 11 * h + 22 * l) / 451;
  // For 2024, h is 4, l is 5 and m is 0, so the sum is 123: 123 / 31 gives month 3 and 123 % 31 +
  // 1 gives day 31, Easter on 31 March.
  int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
  return {year, month, day};
}

}  // namespace

std::vector<Date> publicHolidays(int year) {
  Date easter = easterSunday(year);
  std::vector<Date> fixed = {
      {year, 1, 1},         // New Year's Day
      {year, 3, 21},        // Human Rights Day
      addDays(easter, -2),  // Good Friday
      addDays(easter, 1),   // Family Day
      {year, 4, 27},        // Freedom Day
      {year, 5, 1},         // Workers' Day
      {year, 6, 16},        // Youth Day
      {year, 8, 9},         // National Women's Day
      {year, 9, 24},        // Heritage Day
      {year, 12, 16},       // Day of Reconciliation
      {year, 12, 25},       // Christmas Day
      {year, 12, 26},       // Day of Goodwill
  };
  // Mondays are added to a copy, because growing the vector being looped over would invalidate its
  // iterators.
  std::vector<Date> days = fixed;
  // A holiday on a Sunday gives the Monday after it, unless that Monday is a holiday already
  // (Christmas on a Sunday: the Day of Goodwill is that Monday).
  for (const auto& d : fixed) {
    if (weekday(d) != 0) continue;
    Date monday = addDays(d, 1);
    if (std::find(days.begin(), days.end(), monday) == days.end()) days.push_back(monday);
  }
  // The binary searches below need ascending order, and the Mondays were appended at the end.
  std::sort(days.begin(), days.end());
  return days;
}

bool isPublicHoliday(const Date& d) {
  // One year's list is enough: the latest entry possible is 27 December, the Monday after a Sunday
  // 26 December, so no moved holiday crosses into the next year.
  auto days = publicHolidays(d.year);
  return std::binary_search(days.begin(), days.end(), d);
}

bool isWorkingDay(const Date& d) {
  int w = weekday(d);
  return w != 0 && w != 6 && !isPublicHoliday(d);
}

int workingDays(const Date& start, const Date& end) {
  if (end < start) return 0;
  int count = 0;
  int year = 0;
  std::vector<Date> off;
  for (Date d = start; d <= end; d = addDays(d, 1)) {
    // The list is rebuilt only when the loop enters another year. From 2024-12-24 to 2025-01-02 it
    // is built twice, and the count is 5: 24, 27, 30 and 31 December and 2 January.
    if (d.year != year) off = publicHolidays(year = d.year);
    int w = weekday(d);
    if (w != 0 && w != 6 && !std::binary_search(off.begin(), off.end(), d)) ++count;
  }
  return count;
}

}  // namespace vessra::holidays
