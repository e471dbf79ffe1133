#pragma once
// How much leave an employee has earned by a date, from the start of employment: pure, no
// database, no clock. Days are hundredths (1.25 days = 125).
//
// - annual: an annual cycle runs from the start date's anniversary; it gives three weeks of
//   the employee's normal working days (15 for a five-day week). Salaried staff earn it evenly
//   over the cycle's days; hourly staff earn one day for every 17 days worked.
// - sick: in the first six months, one day for every 26 days worked; after them, six weeks
//   of working days (30 for a five-day week) for each 36-month cycle from the start date, the
//   first cycle including what the first six months gave.
// - family: three days in each annual cycle, once four months are served, for staff who work
//   at least four days a week.
// - yearly: the leave type's own days a year, pro rata by the months worked in the calendar
//   year up to the date's month.
// Days worked are the working days (Monday to Friday, less public holidays) of the employment.
#include <cstdint>
#include <optional>
#include <string>

namespace vessra::leave {

enum class AccrualRule { Yearly, Annual, Sick, Family };

std::optional<AccrualRule> accrualRuleNamed(const std::string& name);
std::string nameOf(AccrualRule rule);

struct Employment {
  std::string startDate;  // "YYYY-MM-DD"
  std::string endDate;    // empty while employed
  std::int64_t daysPerWeek = 5;
  bool hourly = false;
};

struct Accrual {
  std::string cycleStart, cycleEnd;        // the cycle holding the date, both days included
  std::int64_t earned = 0;                 // in this cycle, by the date
  std::string previousStart, previousEnd;  // the cycle before, when the employment had one
  std::int64_t previousEarned = 0;         // all the previous cycle gave
};

// Nothing is earned before the start date or after the end date. `yearlyDays` is the type's
// entitlement, read by the yearly rule only.
Accrual accrue(AccrualRule rule, const Employment& employment, const std::string& asOf, std::int64_t yearlyDays);

}  // namespace vessra::leave
