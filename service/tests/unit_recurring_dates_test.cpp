// Due dates of recurring invoices: short months, leap years, quarters and weeks.
#include <gtest/gtest.h>

#include "domain/recurring_invoices.hpp"

namespace vessra {
namespace {

TEST(RecurringDates, NextDateKeepsTheChosenDayWhereTheMonthHasIt) {
  const struct {
    const char* frequency;
    int day;
    const char* previous;
    const char* next;
  } cases[] = {
      {"monthly", 31, "2026-01-31", "2026-02-28"},    // a short month takes its last day
      {"monthly", 31, "2026-02-28", "2026-03-31"},    // and the next month its chosen day again
      {"monthly", 29, "2028-01-29", "2028-02-29"},    // leap year
      {"monthly", 15, "2026-12-15", "2027-01-15"},    // over the year's end
      {"quarterly", 30, "2026-11-30", "2027-02-28"},  // three months on, shortened
      {"yearly", 29, "2028-02-29", "2029-02-28"},    {"weekly", 0, "2026-12-29", "2027-01-05"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(recurring_invoices::nextRunDate(c.frequency, c.day, c.previous), c.next)
        << c.frequency << " " << c.previous;
}

TEST(RecurringDates, FirstDateIsTheChosenDayOnOrAfterTheStart) {
  EXPECT_EQ(recurring_invoices::firstRunDate("monthly", 25, "2026-03-10"), "2026-03-25");
  EXPECT_EQ(recurring_invoices::firstRunDate("monthly", 5, "2026-03-10"), "2026-04-05");
  EXPECT_EQ(recurring_invoices::firstRunDate("monthly", 10, "2026-03-10"), "2026-03-10");
  EXPECT_EQ(recurring_invoices::firstRunDate("quarterly", 1, "2026-03-10"), "2026-06-01");
  EXPECT_EQ(recurring_invoices::firstRunDate("weekly", 0, "2026-03-10"), "2026-03-10");
}

}  // namespace
}  // namespace vessra
