// Payslips worked out by hand from the published tables: the 2026/27 year, pay frequencies,
// part periods, hourly pay with holidays, medical credits, deduction kinds, bonuses, overtime.
#include <gtest/gtest.h>

#include "domain/paye.hpp"
#include "domain/payslips_compute.hpp"

using namespace vessra;
using payslips::PayInput;

namespace {

// Works out PAYE and whole payslips for the 2025/26 and 2026/27 tax years and compares them with
// figures done by hand. Most tests start from monthly(), change the few inputs under test, and
// pass the result to payslips::compute with the table that tableOn picks for the pay date. Money
// is in cents throughout, while hours, multipliers and percentages are in hundredths. The tables
// are loaded on first use and kept in a static, which every test shares and none changes.
const std::vector<paye::TaxTable>& tables() {
  static const std::vector<paye::TaxTable> t = paye::loadTables();
  return t;
}
// The pay date decides the tax year, not the period worked. A date before the earliest table makes
// tableFor throw, so no null is dereferenced.
const paye::TaxTable& tableOn(const std::string& payDate) { return *paye::tableFor(tables(), payDate).table; }

// The common starting point: one period's salary in cents, with the remaining inputs at their
// defaults. Tests then override single fields.
PayInput monthly(std::int64_t salaryCents, const std::string& start, const std::string& end, const std::string& pay) {
  PayInput in;
  in.salaryType = "monthly";
  in.salaryCents = salaryCents;
  in.periodStart = start;
  in.periodEnd = end;
  in.payDate = pay;
  return in;
}

// Amount of the first line of the given kind, or -1 when there is none; no expected amount is
// negative, so a missing line fails the comparison.
std::int64_t lineAmount(const payslips::Computed& c, const std::string& kind) {
  for (const auto& l : c.lines)
    if (l.kind == kind) return l.amountCents;
  return -1;
}

}  // namespace

TEST(TaxYear2026, BracketEdgesAndTheTableChosenByPayDate) {
  const auto& t = tableOn("2026-12-25");
  EXPECT_EQ(t.name(), "2026/27");
  // An empty notice means that the date's own tax year is installed and no older table stood in
  // for it.
  EXPECT_EQ(paye::tableFor(tables(), "2026-12-25").notice, "");
  EXPECT_EQ(tableOn("2026-02-25").name(), "2025/26");
  // Each edge's tax is the next bracket's base; one rand above it adds that bracket's rate.
  struct Edge {
    std::int64_t annualRand, taxCents;
  };
  const Edge edges[] = {
      {245'100, 4'411'800},    {245'101, 4'411'826},     // 18 % × 245 100; + 26 c
      {383'100, 7'999'800},    {383'101, 7'999'831},     // 44 118 + 26 % × 138 000
      {530'200, 12'559'900},   {530'201, 12'559'936},    // 79 998 + 31 % × 147 100
      {695'800, 18'521'500},   {695'801, 18'521'539},    // 125 599 + 36 % × 165 600
      {887'000, 25'978'300},   {887'001, 25'978'341},    // 185 215 + 39 % × 191 200
      {1'878'600, 66'633'900}, {1'878'601, 66'633'945},  // 259 783 + 41 % × 991 600
      {2'000'000, 72'096'900},                           // 666 339 + 45 % × 121 400
  };
  // The edges are in whole rand, so they are turned into cents here. The result is the tax before
  // any rebate.
  for (const auto& e : edges) EXPECT_EQ(paye::taxOnIncome(t, e.annualRand * 100), e.taxCents) << e.annualRand;
}

// Rebates add up with age: 17 820 under 65, 9 765 more from 65 and another 3 249 from 75. Ages 64,
// 65, 74 and 75 stand on either side of the two steps.
TEST(TaxYear2026, AgeBandsThresholdsAndMedicalCredits) {
  const auto& t = tableOn("2026-06-25");
  struct Case {
    const char* why;
    std::int64_t monthlyCents;
    // The count includes the employee: 0 is no medical aid, 1 the member alone, 4 the member and
    // three dependants.
    int age, members;
    std::int64_t payeCents;
  };
  const Case cases[] = {
      // 300 000 a year: 44 118 + 26 % × 54 900 = 58 392.
      {"under 65: less 17 820", 2'500'000, 40, 0, 338'100},      // 40 572 ÷ 12
      {"65 to 74: less 27 585", 2'500'000, 65, 0, 256'725},      // 30 807 ÷ 12
      {"75 and older: less 30 834", 2'500'000, 75, 0, 229'650},  // 27 558 ÷ 12
      // 180 000 a year: 32 400 before rebates.
      {"under 65 on 180 000", 1'500'000, 64, 0, 121'500},  // 14 580 ÷ 12
      {"74 on 180 000", 1'500'000, 74, 0, 40'125},         // 4 815 ÷ 12
      {"80 on 180 000", 1'500'000, 80, 0, 13'050},         // 1 566 ÷ 12
      // At each threshold the tax is nil: 99 000, 153 250, 171 300 a year.
      {"under-65 threshold", 825'000, 30, 0, 0},
      {"65 threshold", 1'277'084, 66, 0, 0},  // 153 250.08 a year: 27 585.01 − 27 585, 0.0008 a month
      {"75 threshold", 1'427'500, 76, 0, 0},
      // Credits of R376, R376 and R254 each further member, from 3 381.00.
      {"medical aid, member only", 2'500'000, 40, 1, 300'500},
      {"member and one dependant", 2'500'000, 40, 2, 262'900},
      {"member and three dependants", 2'500'000, 40, 4, 212'100},  // 3 381 − 752 − 508
      {"credits never below nil", 900'000, 40, 4, 0},
  };
  for (const auto& c : cases) {
    paye::Employee e;
    e.remunerationCents = c.monthlyCents;
    e.age = c.age;
    e.medicalMembers = c.members;
    // In the last case 108 000 a year gives 19 440 − 17 820 = 1 620, or R135 a month. Credits of
    // R1 260 exceed that, and PAYE stops at nil.
    EXPECT_EQ(paye::payeFor(t, e).payeCents, c.payeCents) << c.why;
  }
}

// Each period's pay is multiplied up to a year, taxed, and divided by the same number of periods:
// 5 000 × 52 and 10 000 × 26 both come to 260 000. The monthly UIF ceiling is likewise spread over
// the year, so a week's contribution stops at R40.87 although 1 % of the pay would be R50.
TEST(PayFrequency, WeeklyAndFortnightlyAnnualiseAndProRateTheUifCeiling) {
  struct Case {
    const char* frequency;
    std::int64_t salaryCents;
    const char *start, *end;
    std::int64_t payeCents, uifCents;
  };
  const Case cases[] = {
      // 260 000 a year: 44 118 + 26 % × 14 900 − 17 820 = 30 172.
      {"weekly", 500'000, "2026-06-01", "2026-06-07", 58'023, 4'087},  // ÷ 52; 1 % of 17 712 × 12 ÷ 52 = 4 087.38
      {"fortnightly", 1'000'000, "2026-06-01", "2026-06-14", 116'046, 8'175},  // ÷ 26; 1 % of 8 174.77
      {"monthly", 2'166'667, "2026-06-01", "2026-06-30", 251'433, 17'712},     // 260 000.04 a year ÷ 12
  };
  for (const auto& c : cases) {
    // The salary type stays monthly while the frequency changes. The salary is then the pay for
    // one period, which is why the basic must equal it.
    auto in = monthly(c.salaryCents, c.start, c.end, c.end);
    in.payFrequency = c.frequency;
    auto p = payslips::compute(tableOn(c.end), in);
    EXPECT_EQ(p.basic, c.salaryCents) << c.frequency;
    EXPECT_EQ(p.paye, c.payeCents) << c.frequency;
    EXPECT_EQ(p.uif, c.uifCents) << c.frequency;
  }
}

// Tax is worked out on the full month's salary and then cut by the days worked. Treating the
// starter's R10 434.78 as an ordinary month would annualise to 125 217 and give about R442 instead
// of R1 139.00. UIF needs no such step: it is 1 % of what was paid, up to the ceiling.
TEST(PartPeriod, StarterAndLeaverArePaidTheirWorkingDaysAndTaxedByTheSameFraction) {
  struct Case {
    const char* who;
    // An empty employedTo stands for someone still employed.
    const char *start, *end, *pay, *employedFrom, *employedTo;
    int worked, normal;
    std::int64_t basic, paye, uif;
  };
  const Case cases[] = {
      // July 2025 has 23 weekdays; from Wednesday 16 July 12. 20 000 × 12 ÷ 23 = 10 434.78;
      // PAYE 2 183.08 × 12 ÷ 23 = 1 139.00; UIF 1 % = 104.35.
      {"starter on 16 July", "2025-07-01", "2025-07-31", "2025-07-25", "2025-07-16", "", 12, 23, 1'043'478, 113'900,
       10'435},
      // December 2025: 23 weekdays, the 16th, 25th and 26th public holidays among them (they
      // count); to Wednesday 10 December 8. 20 000 × 8 ÷ 23 = 6 956.52; 2 183.08 × 8 ÷ 23 = 759.33.
      {"leaver on 10 December", "2025-12-01", "2025-12-31", "2025-12-24", "2020-01-01", "2025-12-10", 8, 23, 695'652,
       75'933, 6'957},
      {"the whole month", "2025-12-01", "2025-12-31", "2025-12-24", "2020-01-01", "", 23, 23, 2'000'000, 218'308,
       17'712},
  };
  for (const auto& c : cases) {
    auto in = monthly(2'000'000, c.start, c.end, c.pay);
    in.employmentStart = c.employedFrom;
    in.employmentEnd = c.employedTo;
    auto p = payslips::compute(tableOn(c.pay), in);
    EXPECT_EQ(p.workedDays, c.worked) << c.who;
    EXPECT_EQ(p.normalDays, c.normal) << c.who;
    EXPECT_EQ(p.basic, c.basic) << c.who;
    EXPECT_EQ(p.paye, c.paye) << c.who;
    EXPECT_EQ(p.uif, c.uif) << c.who;
  }
  // The payslip's first line is the basic pay, and its detail must show the fraction that was
  // used.
  auto in = monthly(2'000'000, "2025-07-01", "2025-07-31", "2025-07-25");
  in.employmentStart = "2025-07-16";
  EXPECT_EQ(payslips::compute(tableOn("2025-07-25"), in).lines.front().detail, "12 of 23 working days");
}

TEST(HourlyPay, HoursWorkedPublicHolidaysAndTheUnder24HoursRule) {
  // April 2026: 22 weekdays; Good Friday (3rd), Family Day (6th) and Freedom Day (27th) among
  // them. R100 an hour, 8 hours a day.
  auto base = monthly(0, "2026-04-01", "2026-04-30", "2026-04-25");
  base.salaryType = "hourly";
  base.hourlyRateCents = 10'000;
  struct Case {
    const char* why;
    // Hundredths of an hour, so 14'000 is 140 hours. With no value, the hours come from the
    // working days of the period.
    std::optional<std::int64_t> hours;
    // One digit for each weekday worked, Monday being 1; "2" is Tuesdays only. It also decides
    // which public holidays are paid.
    std::string workingDays;
    // hoursPaid holds the holiday hours as well, again in hundredths: 152 + 24 hours is 17'600.
    std::int64_t hoursPaid, gross, paye, uif;
  };
  const Case cases[] = {
      // 19 days × 8 = 152 hours + 24 holiday hours: R17 600; 211 200 a year: 38 016 − 17 820
      // = 20 196 → 1 683.00.
      {"normal hours by default", std::nullopt, "12345", 17'600, 1'760'000, 168'300, 17'600},
      // 140 hours + 24 holiday hours: R16 400; 196 800 × 18 % − 17 820 = 17 604 → 1 467.00.
      {"hours entered", 14'000, "12345", 16'400, 1'640'000, 146'700, 16'400},
      // Tuesdays only (7, 14, 21, 28), no holiday: 20 hours, R2 000, no UIF.
      {"under 24 hours a month", 2'000, "2", 2'000, 200'000, 0, 0},
  };
  for (const auto& c : cases) {
    auto in = base;
    in.hoursWorked = c.hours;
    in.workingDays = c.workingDays;
    auto p = payslips::compute(tableOn("2026-04-25"), in);
    EXPECT_EQ(p.hoursWorked, c.hoursPaid) << c.why;
    EXPECT_EQ(p.gross, c.gross) << c.why;
    EXPECT_EQ(p.paye, c.paye) << c.why;
    EXPECT_EQ(p.uif, c.uif) << c.why;
  }
  auto in = base;
  auto p = payslips::compute(tableOn("2026-04-25"), in);
  // Holidays get a line of their own: 3 days × 8 hours × R100 = R2 400.
  EXPECT_EQ(lineAmount(p, "public_holiday"), 240'000);
}

// Names and kinds are crossed on purpose: a loan and a gift club that sound like retirement
// savings bring no relief, while "RA contribution" does. Relief is worth R199.33 a month, since
// the R12 000 a year comes partly off the 26 % bracket and partly off the 18 % one.
TEST(DeductionKinds, RetirementReliefFollowsTheKindNeverTheName) {
  // R20 000 a month, 2025/26, R1 000 deducted. Relief: (240 000 − 12 000) × 18 % − 17 235 =
  // 23 805 → 1 983.75; none: 2 183.08.
  struct Case {
    const char *name, *kind;
    std::int64_t paye;
  };
  const Case cases[] = {
      {"Pension fund", "pension_fund", 198'375},
      {"Provident fund", "provident_fund", 198'375},
      {"RA contribution", "retirement_annuity", 198'375},
      {"Medical aid", "medical_aid", 218'308},
      {"Union", "union_fee", 218'308},
      {"Pension loan repayment", "loan_repayment", 218'308},
      {"Garnishee", "garnishee", 218'308},
      {"Retirement gift club", "other", 218'308},
  };
  for (const auto& c : cases) {
    auto in = monthly(2'000'000, "2025-06-01", "2025-06-30", "2025-06-25");
    in.deductions = {{c.name, "fixed", "basic", 100'000, c.kind}};
    auto p = payslips::compute(tableOn("2025-06-25"), in);
    EXPECT_EQ(p.paye, c.paye) << c.name;
    // The R1 000 leaves the net pay whatever its kind; the kind alters the tax alone. UIF is at
    // its ceiling of R177.12.
    EXPECT_EQ(p.net, 2'000'000 - p.paye - 17'712 - 100'000) << c.name;
    EXPECT_EQ(lineAmount(p, c.kind), 100'000) << c.name;
  }
}

// The bonus is taxed on the difference it makes to the year: tax on 325 000 less tax on 300 000,
// deducted whole in this run. Annualising the month's R50 000 as regular pay would tax 600 000 a
// year and give R11 075.58 in 2026/27 instead of R9 881.00.
TEST(AnnualBonus, TaxedByTheAnnualPaymentMethod) {
  // R25 000 a month and a R25 000 bonus. 2025/26: regular 3 483.08 + (65 532 − 59 032) =
  // R9 983.08; 2026/27: 3 381.00 + (64 892 − 58 392) = R9 881.00. A supplementary run that pays
  // only the bonus deducts the 6 500.00, and UIF only up to the ceiling left (none here).
  struct Case {
    const char* pay;
    bool supplementary;
    std::int64_t paye, uif;
  };
  const Case cases[] = {
      {"2026-02-25", false, 998'308, 17'712}, {"2026-12-20", false, 988'100, 17'712}, {"2026-12-20", true, 650'000, 0}};
  for (const auto& c : cases) {
    // Keeps the hyphen, as in "2026-02-", so a day can be appended. The last day is 28 for that
    // month and 31 otherwise, which suits December.
    std::string month = std::string(c.pay).substr(0, 8);
    auto in = monthly(2'500'000, month + "01", month + (month == "2026-02-" ? "28" : "31"), c.pay);
    // The salary stays set in a supplementary run. It is not paid again, but it fixes the rate for
    // the bonus and has already used up the UIF ceiling.
    in.supplementary = c.supplementary;
    in.allowances = {{"Annual bonus", "fixed", "basic", 2'500'000, "bonus"}};
    auto p = payslips::compute(tableOn(c.pay), in);
    EXPECT_EQ(p.paye, c.paye) << c.pay << (c.supplementary ? " supplementary" : "");
    EXPECT_EQ(p.uif, c.uif) << c.pay;
    EXPECT_EQ(p.gross, c.supplementary ? 2'500'000 : 5'000'000) << c.pay;
  }
}

TEST(Overtime, RoundedOnceAtTheLineAndPercentagesOfGross) {
  auto in = monthly(2'000'000, "2025-06-01", "2025-06-30", "2025-06-25");
  // 15 hours at one and a half times, both in hundredths. The leading 7 is the entry's id.
  in.overtime = {{7, "2025-06-10", "multiplier", 1'500, 150}};
  in.commissions = {{9, "2025-06-12", "June sales", 500'000}};
  // 1'000 is 10 %. A percentage of gross is taken on the other earnings and leaves itself out,
  // otherwise the amount would depend on its own result.
  in.allowances = {{"Cell phone", "percent", "gross", 1'000, "other_allowance"}};
  auto p = payslips::compute(tableOn("2025-06-25"), in);
  // 20 000 × 12 ÷ 2 340 × 1.5 × 15 = 2 307.692 → R2 307.69 (not 102.56 × 1.5 × 15 = 2 307.60).
  EXPECT_EQ(p.overtime, 230'769);
  // 10 % of the other earnings: 20 000 + 2 307.69 + 5 000 = 2 730.77 (not 10 % of basic).
  EXPECT_EQ(lineAmount(p, "other_allowance"), 273'077);
  EXPECT_EQ(p.gross, 2'000'000 + 230'769 + 500'000 + 273'077);
  // The ids of the entries that were paid come back with the payslip: 7 for the overtime, 9 for
  // the commission.
  ASSERT_EQ(p.overtimeTaken, std::vector<std::int64_t>{7});
  ASSERT_EQ(p.commissionsTaken, std::vector<std::int64_t>{9});
}
