// Leave earned from the start date, worked by hand. Working days: Monday to Friday less public
// holidays (none fall in January to mid-February 2025 after New Year's Day).
#include <gtest/gtest.h>

#include "domain/leave_accrual.hpp"

namespace vessra::leave {
namespace {

struct Case {
  AccrualRule rule;
  Employment employment;
  const char* asOf;
  std::int64_t earned;  // hundredths of a day
  const char* cycleStart;
  std::int64_t previousEarned;
};

TEST(LeaveAccrual, EarnedFromTheStartDate) {
  const Employment joined{"2025-01-06", "", 5, false};  // a Monday
  const Employment hourly{"2025-01-06", "", 5, true};
  const Employment threeDays{"2025-01-06", "", 3, false};
  const Employment left{"2025-01-06", "2025-03-16", 5, false};
  const Case cases[] = {
      // Annual, salaried: 15 days over the cycle's 365 days, half up to the hundredth.
      // 6 to 20 January is 15 days: 15 x 15 / 365 = 0.616 -> 0.62.
      {AccrualRule::Annual, joined, "2025-01-20", 62, "2025-01-06", 0},
      {AccrualRule::Annual, joined, "2026-01-05", 1500, "2025-01-06", 0},  // the cycle's last day
      // A new cycle: one day of 365 (0.04), and the whole previous cycle behind it.
      {AccrualRule::Annual, joined, "2026-01-06", 4, "2026-01-06", 1500},
      // Starter on 16 July 2026, on 31 December: 169 of 365 days, 15 x 169 / 365 = 6.945 -> 6.95.
      {AccrualRule::Annual, {"2026-07-16", "", 5, false}, "2026-12-31", 695, "2026-07-16", 0},
      // A leaver earns nothing after the last day: 6 January to 16 March is 70 days -> 2.88.
      {AccrualRule::Annual, left, "2025-12-31", 288, "2025-01-06", 0},
      // Hourly staff: one day per 17 worked. 6 to 31 January: 20 working days -> 1.17.
      {AccrualRule::Annual, hourly, "2025-01-31", 117, "2025-01-06", 0},
      // Nothing before the start.
      {AccrualRule::Annual, joined, "2024-12-31", 0, "2025-01-06", 0},
      // Sick, first six months: a whole day per 26 worked. 20 days by 31 January: none;
      // 27 by Tuesday 11 February: one.
      {AccrualRule::Sick, joined, "2025-01-31", 0, "2025-01-06", 0},
      {AccrualRule::Sick, joined, "2025-02-11", 100, "2025-01-06", 0},
      // Six months served (6 July): 30 days for the 36-month cycle; the next cycle starts 2028.
      {AccrualRule::Sick, joined, "2025-07-06", 3000, "2025-01-06", 0},
      {AccrualRule::Sick, joined, "2028-01-06", 3000, "2028-01-06", 0},
      // Family responsibility: three days once four months are served (6 May), four days a week or more.
      {AccrualRule::Family, joined, "2025-05-05", 0, "2025-01-06", 0},
      {AccrualRule::Family, joined, "2025-05-06", 300, "2025-01-06", 0},
      {AccrualRule::Family, threeDays, "2025-12-31", 0, "2025-01-06", 0},
      // A type's own 15 days a year: three months of 2026 are 3.75; 2025 gave all 15.
      {AccrualRule::Yearly, {"2024-01-15", "", 5, false}, "2026-03-31", 375, "2026-01-01", 1500},
      // Joined in July: July to December is six months, 7.50, and no year before.
      {AccrualRule::Yearly, {"2025-07-16", "", 5, false}, "2025-12-31", 750, "2025-01-01", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(nameOf(c.rule) + " as of " + c.asOf + " from " + c.employment.startDate);
    Accrual a = accrue(c.rule, c.employment, c.asOf, 1500);
    EXPECT_EQ(a.earned, c.earned);
    EXPECT_EQ(a.cycleStart, c.cycleStart);
    EXPECT_EQ(a.previousEarned, c.previousEarned);
  }
}

TEST(LeaveAccrual, CyclesEndTheDayBeforeTheAnniversary) {
  // 31 January plus a year of months: the cycle ends 30 January; 29 February starts fall back.
  EXPECT_EQ(accrue(AccrualRule::Annual, {"2025-01-31", "", 5, false}, "2025-06-01", 0).cycleEnd, "2026-01-30");
  EXPECT_EQ(accrue(AccrualRule::Annual, {"2024-02-29", "", 5, false}, "2025-03-01", 0).cycleStart, "2025-02-28");
  EXPECT_EQ(accrue(AccrualRule::Sick, {"2025-01-06", "", 5, false}, "2025-02-01", 0).cycleEnd, "2028-01-05");
}

}  // namespace
}  // namespace vessra::leave
