/*
 * Computes the leave earned by a date from employment data alone, in integer hundredths of a day.
 * accrue parses the dates, then either takes the calendar-year path or finds the cycle by counting
 * whole months from the start date. The date is capped at the end of employment before a rule's
 * formula runs. Once the date parses, the cycle bounds are filled in ahead of the later early
 * returns, so a caller gets them even when nothing is earned.
 */
#include "domain/leave_accrual.hpp"

#include <algorithm>

#include "domain/holidays.hpp"

namespace vessra::leave {
namespace {

using holidays::Date;

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// The same day `months` later; the 31st becomes the month's last day where there is none.
Date addMonths(const Date& d, int months) {
  // Counting months from zero lets the division carry into the year: 2023-11-30 plus 3 gives
  // February 2024, with the day cut to 29.
  int index = d.year * 12 + (d.month - 1) + months;
  Date out{index / 12, index % 12 + 1, 0};
  out.day = std::min(d.day, daysInMonth(out.year, out.month));
  return out;
}

// Whole months from `from` to `to` (0 when `to` is earlier).
int monthsBetween(const Date& from, const Date& to) {
  // The difference ignores days, so the loop steps back while the anniversary is still ahead: 15
  // January to 14 March starts at 2 and drops to 1.
  int months = (to.year - from.year) * 12 + (to.month - from.month);
  while (months > 0 && addMonths(from, months) > to) --months;
  return std::max(months, 0);
}

struct Cycle {
  Date start, end;
  bool hasPrevious = false;
  Date previousStart, previousEnd;
};

// The cycle of `months` months from `start` that holds `date`.
Cycle cycleOf(const Date& start, int months, const Date& date) {
  int k = monthsBetween(start, date) / months;
  Cycle c;
  // Bounds are counted from the original start, so a day shortened in one cycle does not carry
  // into the next. Start 2022-03-15 with 12 months and date 2024-03-14 gives k = 1, the cycle
  // 2023-03-15 to 2024-03-14.
  c.start = addMonths(start, k * months);
  c.end = holidays::addDays(addMonths(start, (k + 1) * months), -1);
  if (k > 0) {
    c.hasPrevious = true;
    c.previousStart = addMonths(start, (k - 1) * months);
    c.previousEnd = holidays::addDays(c.start, -1);
  }
  return c;
}

std::int64_t worked(const Date& from, const Date& to) { return to < from ? 0 : holidays::workingDays(from, to); }

std::int64_t annualEarned(const Employment& e, std::int64_t entitlement, const Date& from, const Date& cycleEnd,
                          const Date& upTo) {
  if (upTo < from) return 0;
  // Multiplying before dividing keeps part days: 40 days worked give 4000 / 17 = 235.
  if (e.hourly) return std::min(entitlement, worked(from, upTo) * 100 / 17);
  // Evenly over the cycle's days, to the hundredth, half up.
  std::int64_t days = holidays::daysBetween(from, cycleEnd) + 1;
  std::int64_t elapsed = std::min<std::int64_t>(holidays::daysBetween(from, upTo) + 1, days);
  // For 1500 over 365 days, day 100 gives (300000 + 365) / 730 = 411.
  return (entitlement * elapsed * 2 + days) / (days * 2);
}

std::string text(const Date& d) { return holidays::format(d); }

}  // namespace

std::optional<AccrualRule> accrualRuleNamed(const std::string& name) {
  if (name == "yearly") return AccrualRule::Yearly;
  if (name == "annual") return AccrualRule::Annual;
  if (name == "sick") return AccrualRule::Sick;
  if (name == "family") return AccrualRule::Family;
  return std::nullopt;
}

std::string nameOf(AccrualRule rule) {
  switch (rule) {
    case AccrualRule::Annual: return "annual";
    case AccrualRule::Sick: return "sick";
    case AccrualRule::Family: return "family";
    case AccrualRule::Yearly: break;
  }
  return "yearly";
}

Accrual accrue(AccrualRule rule, const Employment& employment, const std::string& asOf, std::int64_t yearlyDays) {
  Accrual out;
  auto date = holidays::parse(asOf);
  auto start = holidays::parse(employment.startDate);
  if (!date) return out;
  if (rule == AccrualRule::Yearly || !start) {
    // The calendar year, from the start month in the year of joining.
    Date first{date->year, 1, 1}, last{date->year, 12, 31};
    out.cycleStart = text(first), out.cycleEnd = text(last);
    Date upTo = *date;
    if (auto end = holidays::parse(employment.endDate); end && *end < upTo) upTo = *end;
    if (start && *start > upTo) return out;
    auto months = [&](int year, int lastMonth) -> std::int64_t {
      int firstMonth = start && start->year == year ? start->month : 1;
      return std::max(0, lastMonth - firstMonth + 1);
    };
    if (rule != AccrualRule::Yearly) return out;  // a statutory rule needs a start date
    // An employment that ended in an earlier year passes month 0 and earns nothing. Adding 6
    // rounds to the nearest hundredth: 1000 over 5 months is 5006 / 12 = 417.
    out.earned = (yearlyDays * months(date->year, upTo.year == date->year ? upTo.month : 0) + 6) / 12;
    if (!start || start->year < date->year) {
      out.previousStart = text({date->year - 1, 1, 1}), out.previousEnd = text({date->year - 1, 12, 31});
      out.previousEarned = (yearlyDays * months(date->year - 1, 12) + 6) / 12;
    }
    return out;
  }

  const int cycleMonths = rule == AccrualRule::Sick ? 36 : 12;
  // A date before the start is moved up to it, so the first cycle is reported.
  Cycle cycle = cycleOf(*start, cycleMonths, std::max(*date, *start));
  out.cycleStart = text(cycle.start), out.cycleEnd = text(cycle.end);
  if (cycle.hasPrevious) out.previousStart = text(cycle.previousStart), out.previousEnd = text(cycle.previousEnd);
  Date upTo = *date;
  if (auto end = holidays::parse(employment.endDate); end && *end < upTo) upTo = *end;
  if (upTo < *start) return out;
  const std::int64_t week = std::clamp<std::int64_t>(employment.daysPerWeek, 1, 7);

  switch (rule) {
    case AccrualRule::Annual:
      out.earned = annualEarned(employment, 3 * week * 100, cycle.start, cycle.end, upTo);
      if (cycle.hasPrevious)
        out.previousEarned = annualEarned(employment, 3 * week * 100, cycle.previousStart, cycle.previousEnd,
                                          std::min(upTo, cycle.previousEnd));
      break;
    case AccrualRule::Sick:
      // Dividing first grants whole days only: 60 days worked give 2 * 100 = 200.
      if (upTo < addMonths(*start, 6)) out.earned = worked(*start, upTo) / 26 * 100;
      else out.earned = 6 * week * 100;
      break;
    case AccrualRule::Family:
      if (week >= 4 && !(upTo < addMonths(*start, 4))) out.earned = 300;
      break;
    case AccrualRule::Yearly: break;
  }
  return out;
}

}  // namespace vessra::leave
