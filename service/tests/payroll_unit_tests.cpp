// Working days of leave: weekends and South African public holidays, with a Sunday holiday
// moved to the Monday after it.
#include <gtest/gtest.h>

#include "domain/holidays.hpp"

namespace vessra::holidays {
namespace {

Date d(const char* text) { return *parse(text); }

TEST(Holidays, MovableAndSundayHolidays) {
  // Easter 2025 is 20 April: Good Friday the 18th, Family Day the 21st.
  EXPECT_TRUE(isPublicHoliday(d("2025-04-18")));
  EXPECT_TRUE(isPublicHoliday(d("2025-04-21")));
  EXPECT_FALSE(isPublicHoliday(d("2025-04-22")));
  // Freedom Day 2025 is a Sunday: Monday the 28th is off.
  EXPECT_TRUE(isPublicHoliday(d("2025-04-28")));
  // Christmas 2022 on a Sunday: the Monday is the Day of Goodwill already; Tuesday is a working day.
  EXPECT_TRUE(isPublicHoliday(d("2022-12-26")));
  EXPECT_FALSE(isPublicHoliday(d("2022-12-27")));
  // Heritage Day 2023 on a Sunday gives Monday 25 September.
  EXPECT_TRUE(isPublicHoliday(d("2023-09-25")));
}

TEST(Holidays, WorkingDays) {
  struct Case {
    const char* start;
    const char* end;
    int days;
  };
  for (const auto& c : std::initializer_list<Case>{
           {"2025-03-03", "2025-03-07", 5},   // Monday to Friday
           {"2025-03-07", "2025-03-10", 2},   // over a weekend
           {"2025-03-08", "2025-03-09", 0},   // the weekend alone
           {"2025-03-17", "2025-03-24", 5},   // Human Rights Day (Friday 21st) and a weekend
           {"2025-04-25", "2025-04-30", 3},   // Freedom Day on Sunday moves to Monday 28th
           {"2025-12-15", "2026-01-02", 11},  // Reconciliation, Christmas, Goodwill, New Year across years
           {"2025-03-10", "2025-03-07", 0},   // end before start
       })
    EXPECT_EQ(workingDays(d(c.start), d(c.end)), c.days) << c.start << " .. " << c.end;
}

TEST(Holidays, ParsesOnlyRealDates) {
  EXPECT_TRUE(parse("2024-02-29"));
  EXPECT_FALSE(parse("2025-02-29"));
  EXPECT_FALSE(parse("2025-13-01"));
  EXPECT_FALSE(parse("2025-1-01"));
  EXPECT_EQ(format(addDays(d("2025-12-31"), 1)), "2026-01-01");
}

}  // namespace
}  // namespace vessra::holidays
