// PAYE, UIF and SDL against the published figures, to the cent.
#include <gtest/gtest.h>

#include <fstream>

#include "domain/paye.hpp"

using namespace vessra::paye;

namespace {

// Checks PAYE, UIF, SDL and the age read from an identity number, then the choice and loading of
// tax tables, and last the payslip built on these figures. Most cases use the 2025/26 table
// through year2025(). The installed tables are loaded once into a static that the tests share; the
// test that adds a data file loads its own list from a temporary directory and leaves the shared
// one alone. Amounts are in cents.
const std::vector<TaxTable>& tables() {
  static const std::vector<TaxTable> t = loadTables();
  return t;
}

// Any pay date from 1 March 2025 to 28 February 2026 would pick the same table.
const TaxTable& year2025() { return *tableFor(tables(), "2025-06-30").table; }

// Both amounts are for one month. The medical count includes the member, so 3 is a member and two
// dependants.
struct PayeCase {
  const char* who;
  std::int64_t monthlyCents, retirementCents;
  int age, medicalMembers;
  std::int64_t expectedPayeCents;
};

}  // namespace

TEST(Paye, MonthlyFiguresMatchThePublishedTables) {
  // R20 000 a month is 240 000 a year: 42 678 + 26 % × 2 900 = 43 432, less 17 235 = 26 197, or 2
  // 183.08 a month. In the capped case 27.5 % of 600 000 is 165 000, so that much of the 240 000
  // contributed comes off and 435 000 is taxed.
  const PayeCase cases[] = {
      {"worked check, under 65", 2'000'000, 0, 40, 0, 218'308},
      {"65 to 74: secondary rebate", 2'000'000, 0, 70, 0, 139'608},
      {"75 and older: tertiary rebate", 2'000'000, 0, 80, 0, 113'400},
      {"below the under-65 threshold", 700'000, 0, 30, 0, 0},
      {"below the 65-74 threshold, above the under-65 one", 1'200'000, 0, 66, 0, 0},
      {"above the UIF ceiling", 3'000'000, 0, 45, 0, 478'308},
      {"top bracket", 20'000'000, 0, 50, 0, 7'413'367},
      {"medical credits for member and two dependants", 2'000'000, 0, 40, 3, 120'908},
      {"medical credits larger than the tax", 800'000, 0, 40, 4, 0},
      {"retirement contribution deducted", 2'000'000, 150'000, 40, 0, 189'375},
      {"retirement contribution capped at 27.5 %", 5'000'000, 2'000'000, 40, 0, 667'683},
  };
  for (const auto& c : cases) {
    // A new employee for each case, so no field carries over from the one before.
    Employee e;
    e.remunerationCents = c.monthlyCents;
    e.retirementCents = c.retirementCents;
    e.age = c.age;
    e.medicalMembers = c.medicalMembers;
    EXPECT_EQ(payeFor(year2025(), e).payeCents, c.expectedPayeCents) << c.who;
  }
}

TEST(Paye, WorkedCheckIntermediateFigures) {
  // Tax before rebates, R43 432; the annual tax checked below is after the R17 235 rebate, R26
  // 197.
  EXPECT_EQ(taxOnIncome(year2025(), 24'000'000), 4'343'200);
  Employee e;
  e.remunerationCents = 2'000'000;
  auto p = payeFor(year2025(), e);
  EXPECT_EQ(p.annualEquivalentCents, 24'000'000);
  EXPECT_EQ(p.annualTaxCents, 2'619'700);
}

TEST(Paye, UifAndSdl) {
  const auto& t = year2025();
  EXPECT_EQ(uifFor(t, 1'000'000), 10'000);
  // Pay exactly at the monthly ceiling of R17 712, the largest amount on which the full 1 % is
  // still due.
  EXPECT_EQ(uifFor(t, 1'771'200), 17'712);
  EXPECT_EQ(uifFor(t, 3'000'000), 17'712);         // the ceiling
  EXPECT_EQ(uifFor(t, 200'000, true), 0);          // under 24 hours a month
  // The last argument is the yearly payroll in cents, and the levy starts strictly above R500 000.
  // Once due, it is 1 % of the month's amount: R200 on R20 000.
  EXPECT_EQ(sdlFor(t, 2'000'000, 24'000'000), 0);  // payroll R240 000 a year
  EXPECT_EQ(sdlFor(t, 2'000'000, 50'000'000), 0);  // exactly R500 000 does not exceed
  EXPECT_EQ(sdlFor(t, 2'000'000, 60'000'000), 20'000);
}

TEST(Paye, AgeFromIdentityNumberOnTheLastDayOfTheTaxYear) {
  // Pay date in 2025/26, which ends on 2026-02-28.
  EXPECT_EQ(ageFromIdNumber("6001015800085", "2025-06-30"), 66);
  // Born on 15 February 1961: still 64 on the pay date, but 65 on 28 February 2026, the day that
  // counts.
  EXPECT_EQ(ageFromIdNumber("6102155800085", "2025-06-30"), 65);  // turns 65 before the year ends
  // Born on 1 March 1961, one day too late to be 65 within this tax year.
  EXPECT_EQ(ageFromIdNumber("6103015800085", "2025-06-30"), 64);
  EXPECT_EQ(ageFromIdNumber("3001015800085", "2025-06-30"), 96);  // not born in the future: 1930
  // Two-digit year 05 is read as 2005, since that is already past; 30 above cannot be 2030 and
  // falls back a century.
  EXPECT_EQ(ageFromIdNumber("0501015800089", "2025-06-30"), 21);
  // A number that cannot be read gives no age instead of an exception, so callers have to handle
  // the empty result.
  EXPECT_EQ(ageFromIdNumber("12345", "2025-06-30"), std::nullopt);
  EXPECT_EQ(ageFromIdNumber("6013015800085", "2025-06-30"), std::nullopt);  // month 13
}

TEST(Paye, TableChosenByPayDateAndLaterYearsSaySo) {
  // The last day of February and the first of March lie in different tax years.
  EXPECT_EQ(tableFor(tables(), "2025-02-28").table->name(), "2024/25");
  auto own = tableFor(tables(), "2025-03-01");
  EXPECT_EQ(own.table->name(), "2025/26");
  EXPECT_EQ(own.notice, "");
  // With no table for 2027/28, the latest one is used and the notice names both years. PAYE then
  // matches the 2026/27 figure, 40 572 ÷ 12.
  auto later = tableFor(tables(), "2027-03-31");
  EXPECT_EQ(later.table->name(), "2026/27");
  EXPECT_EQ(later.notice, "PAYE calculated with the 2026/27 tables: tables for 2027/28 are not installed");
  Employee e;
  e.remunerationCents = 2'500'000;
  EXPECT_EQ(payeFor(*later.table, e).payeCents, 338'100);
  // Going back is different: before the first installed year there is no earlier table to fall
  // back on.
  EXPECT_THROW(tableFor(tables(), "2020-06-30"), std::invalid_argument);
}

TEST(Paye, ANewYearIsAddedAsADataFile) {
  // The process id keeps test runs that go on at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("paye-tables-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // tax_year is the year in which the tax year starts, so 2026 covers a pay date in April 2026.
  // The single bracket taxes everything from the first rand at 20 %.
  nlohmann::json j = {{"tax_year", 2026},
                      {"brackets", {{0, 0, 20}}},
                      {"rebates", {{"primary", 10000}, {"secondary", 0}, {"tertiary", 0}}},
                      {"thresholds", {{"under_65", 50000}, {"from_65", 50000}, {"from_75", 50000}}},
                      {"medical_credits", {{"main", 0}, {"first_dependant", 0}, {"further", 0}}},
                      {"retirement", {{"percent", 27.5}, {"cap", 350000}}},
                      {"uif", {{"percent", 1}, {"monthly_ceiling", 20000}}},
                      {"sdl", {{"percent", 1}, {"payroll_threshold", 500000}}}};
  // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
  // file before loadTables reads it.
  std::ofstream(dir / "2026.json") << j.dump();
  auto withFile = loadTables(dir);
  auto chosen = tableFor(withFile, "2026-04-30");
  EXPECT_EQ(chosen.notice, "");
  Employee e;
  e.remunerationCents = 2'000'000;  // 240 000 × 20 % − 10 000 = 38 000 a year
  // Proves that the file's figures were used: the installed 2026/27 table would give 43 200 − 17
  // 820 = 25 380 a year, or R2 115.00 a month.
  EXPECT_EQ(payeFor(*chosen.table, e).payeCents, 316'667);
  // Opening the file again empties it first. A table with nothing but its year is refused when
  // loading, not later when tax is computed.
  std::ofstream(dir / "2026.json") << R"({"tax_year": 2026})";
  EXPECT_THROW(loadTables(dir), std::invalid_argument);
  std::filesystem::remove_all(dir);
}

#include "domain/payslips_compute.hpp"

TEST(PayslipCompute, PercentItemsRetirementAndDeductionLines) {
  vessra::payslips::PayInput in;
  in.salaryType = "monthly";
  in.salaryCents = 2'000'000;
  in.periodStart = "2025-06-01";
  in.periodEnd = "2025-06-30";
  in.payDate = "2025-06-25";
  in.allowances = {{"Cell phone", "percent", "basic", 1000, "other_allowance"}};  // 10 % of basic: R2 000
  // Percentages are in hundredths: 750 is 7.5 %, here of the R22 000 gross including the
  // allowance, so R1 650.
  in.deductions = {{"Pension fund", "percent", "gross", 750, "pension_fund"},
                   {"Union", "fixed", "basic", 5000, "union_fee"}};
  auto c = vessra::payslips::compute(year2025(), in);
  EXPECT_EQ(c.gross, 2'200'000);
  EXPECT_EQ(c.pension, 165'000);
  // (264 000 − 19 800 pension) a year: 42 678 + 26 % × 7 100 − 17 235 = 27 289 → 2 274.08 a month.
  EXPECT_EQ(c.paye, 227'408);
  EXPECT_EQ(c.uif, 17'712);
  // The employee's four deductions; the employer's own UIF contribution is a line on the payslip
  // but does not reduce the net pay.
  EXPECT_EQ(c.totalDeductions, 227'408 + 17'712 + 165'000 + 5'000);
  EXPECT_EQ(c.net, c.gross - c.totalDeductions);
  std::vector<std::string> kinds;
  for (const auto& l : c.lines) kinds.push_back(l.type + ":" + l.kind);
  // The order is part of the result: earnings, then PAYE and UIF, then the employee's other
  // deductions as entered, then the employer's line. The two checks by index below rely on it.
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"earning:basic", "earning:other_allowance", "deduction:paye", "deduction:uif",
                                      "deduction:pension_fund", "deduction:union_fee", "employer:uif_employer"}));
  EXPECT_EQ(c.lines[1].amountCents, 200'000);
  EXPECT_EQ(c.lines[4].sourceCode, "4001");
}

#include "core/api_error.hpp"

// Figures far beyond what the forms accept (stored before they were bounded, or written to the
// database by hand) are refused with a clear error, never wrapped round into a wrong payslip.
TEST(PayslipCompute, FiguresBeyondTheBoundsAreRefusedRatherThanWrappedRound) {
  using vessra::payslips::PayInput;
  struct Case {
    const char* why;
    PayInput in;
  };
  PayInput base;
  base.salaryType = "monthly";
  base.salaryCents = 2'000'000;  // R 20 000.00
  base.periodStart = "2025-06-01";
  base.periodEnd = "2025-06-30";
  base.payDate = "2025-06-25";
  std::vector<Case> cases;
  {
    PayInput in = base;  // x1 000 000 on a R 1 000 000 000.00 salary: 10^11 x 12 / 2340 x 10^8 x 2400
    in.salaryCents = 100'000'000'000;
    in.overtime.push_back({1, "2025-06-10", "multiplier", 2'400, 100'000'000});
    cases.push_back({"an overtime multiplier of a million", in});
  }
  {
    PayInput in = base;
    in.salaryCents = 4'000'000'000'000'000'000;
    in.allowances.push_back({"Housing", "fixed", "basic", 4'000'000'000'000'000'000, "other_allowance"});
    cases.push_back({"allowances that overflow the gross", in});
  }
  {
    PayInput in = base;
    in.salaryCents = 400'000'000'000'000'000;  // x 12 periods overflows the annual figure
    cases.push_back({"an annual figure beyond 64 bits", in});
  }
  for (const auto& c : cases) {
    // Caught by hand so that both status and message are checked, and so that a payslip that does
    // get computed shows its wrong figures in the failure.
    try {
      auto computed = vessra::payslips::compute(year2025(), c.in);
      ADD_FAILURE() << c.why << ": computed a gross of " << computed.gross << " and PAYE of " << computed.paye;
    } catch (const vessra::ApiError& e) {
      EXPECT_EQ(e.status, 422) << c.why;
      EXPECT_NE(std::string(e.what()).find("too large to compute"), std::string::npos) << c.why;
    }
  }
  // Within the bounds, the largest salary and multiplier still compute.
  PayInput top = base;
  // R100 000 000 a month, with 24 hours of overtime at three times the rate. The test asks merely
  // for positive results, which a wrapped sum could easily miss.
  top.salaryCents = 10'000'000'000;
  top.overtime.push_back({1, "2025-06-10", "multiplier", 2'400, 300});
  auto c = vessra::payslips::compute(year2025(), top);
  EXPECT_GT(c.paye, 0);
  EXPECT_GT(c.net, 0);
}
