// The employment tax incentive worked by hand from the monthly table, and the carry-forward
// of unused incentive on the monthly return.
#include <gtest/gtest.h>

#include <functional>

#include "domain/emp201.hpp"
#include "domain/eti.hpp"
#include "domain/role_templates.hpp"

namespace vessra {
namespace {

eti::Input youngFullTimer(std::int64_t pay) {
  eti::Input in;
  in.payDate = "2026-03-25";
  in.employmentStart = "2025-09-01";  // March 2026 is month 7
  in.dateOfBirth = "2002-06-10";      // 23
  in.remunerationCents = pay;
  in.minimumWageCentsPerHour = 2879;
  return in;
}

// At 160 hours. First year: R2 500–R5 499.99 → R1 500; from R5 500, 1 500 − ¾ × (pay − 5 500);
// second year half of each. R7 499.99: 1 500 − 0.75 × 1 999.99 = 0.0075 → R0.01; second year
// 750 − 0.375 × 1 999.99 = 0.00375 → R0.00. R6 000: 1 500 − 375 = 1 125, or 750 − 187.50.
TEST(EtiTable, BandEdgesAt160Hours) {
  struct Case {
    std::int64_t pay, first, second;
  } cases[] = {
      {549999, 150000, 75000}, {550000, 150000, 75000}, {600000, 112500, 56250},
      {749999, 1, 0},          {750000, 0, 0},          {1000000, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eti::tableAmount(c.pay, 1), c.first) << c.pay;
    EXPECT_EQ(eti::tableAmount(c.pay, 2), c.second) << c.pay;
  }
  // Under R2 500 (reachable only without a minimum wage): 60 % and 30 % of the pay.
  EXPECT_EQ(eti::tableAmount(200000, 1), 120000);
  EXPECT_EQ(eti::tableAmount(200000, 2), 60000);
}

// 80 hours at R3 000: grossed up to 160 hours R6 000 → R1 125, × 80 ÷ 160 = R562.50. More
// than 160 hours is not scaled up.
TEST(EtiTable, FewerThan160HoursGrossUpThenScale) {
  EXPECT_EQ(eti::amountFor(300000, 8000, 1), 56250);
  EXPECT_EQ(eti::amountFor(300000, 8000, 2), 28125);
  EXPECT_EQ(eti::amountFor(400000, 20000, 1), 150000);
  auto in = youngFullTimer(300000);
  in.hoursHundredths = 8000;  // R37.50 an hour, above the minimum wage
  auto r = eti::compute(in);
  EXPECT_EQ(r.cents, 56250);
  EXPECT_EQ(r.month, 7);
}

TEST(EtiQualifying, WhoIsClaimedFor) {
  struct Case {
    const char* what;
    std::function<void(eti::Input&)> change;
    std::int64_t cents;
  } cases[] = {
      {"qualifies", [](eti::Input&) {}, 150000},
      // R4 000 for 160 hours is R25 an hour, under R28.79; R4 606.40 is exactly the rate.
      {"below minimum wage", [](eti::Input& in) { in.remunerationCents = 400000; }, 0},
      {"at the minimum wage", [](eti::Input& in) { in.remunerationCents = 460640; }, 150000},
      {"no minimum wage yet, R2 500 floor",
       [](eti::Input& in) {
         in.minimumWageCentsPerHour.reset();
         in.remunerationCents = 249999;
       },
       0},
      {"too old: 30 on the pay date", [](eti::Input& in) { in.dateOfBirth = "1996-03-25"; }, 0},
      {"29 the day before turning 30", [](eti::Input& in) { in.dateOfBirth = "1996-03-26"; }, 150000},
      {"17", [](eti::Input& in) { in.dateOfBirth = "2008-03-26"; }, 0},
      {"older, in a special economic zone",
       [](eti::Input& in) {
         in.dateOfBirth = "1980-01-01";
         in.specialZone = true;
       },
       150000},
      {"connected person", [](eti::Input& in) { in.connectedPerson = true; }, 0},
      {"domestic worker", [](eti::Input& in) { in.domesticWorker = true; }, 0},
      {"employed before October 2013", [](eti::Input& in) { in.employmentStart = "2013-09-30"; }, 0},
      {"unknown birth date", [](eti::Input& in) { in.dateOfBirth = ""; }, 0},
  };
  for (const auto& c : cases) {
    auto in = youngFullTimer(500000);
    c.change(in);
    auto r = eti::compute(in);
    EXPECT_EQ(r.cents, c.cents) << c.what;
    EXPECT_EQ(r.note.empty(), c.cents > 0) << c.what << ": " << r.note;
  }
}

// Started 15 March 2025: February 2026 is month 12 (R1 500 at R5 000), March 2026 month 13
// (R750), March 2027 month 25 (none).
TEST(EtiQualifying, FirstAndSecondTwelveMonths) {
  auto in = youngFullTimer(500000);
  in.employmentStart = "2025-03-15";
  struct Case {
    const char* payDate;
    int month;
    std::int64_t cents;
  } cases[] = {{"2025-03-31", 1, 150000}, {"2026-02-25", 12, 150000}, {"2026-03-25", 13, 75000},
               {"2027-02-25", 24, 75000}, {"2027-03-25", 0, 0},       {"2025-02-28", 0, 0}};
  for (const auto& c : cases) {
    in.payDate = c.payDate;
    auto r = eti::compute(in);
    EXPECT_EQ(r.month, c.month) << c.payDate;
    EXPECT_EQ(r.cents, c.cents) << c.payDate;
  }
}

TEST(Emp201Figures, EtiReducesPayeNeverBelowZeroAndCarriesTheRest) {
  emp201::Figures f;
  f.paye = 100000;
  f.etiMonth = 150000;
  f.etiBrought = 20000;
  f.sdl = 5000;
  f.uifEmployee = f.uifEmployer = 4000;
  emp201::applyEti(f);
  EXPECT_EQ(f.etiUsed, 100000);
  EXPECT_EQ(f.etiCarried, 70000);
  EXPECT_EQ(f.payeLessEti(), 0);
  EXPECT_EQ(f.payable(), 13000);
  f.paye = 500000;
  emp201::applyEti(f);
  EXPECT_EQ(f.etiUsed, 170000);
  EXPECT_EQ(f.etiCarried, 0);
}

TEST(Emp201Figures, HalfYears) {
  struct Case {
    const char *period, *start;
  } cases[] = {{"2026-03", "2026-03"}, {"2026-08", "2026-03"}, {"2026-09", "2026-09"},
               {"2026-12", "2026-09"}, {"2027-02", "2026-09"}, {"2027-01", "2026-09"}};
  for (const auto& c : cases) EXPECT_EQ(emp201::halfYearStart(c.period), c.start) << c.period;
  EXPECT_EQ(emp201::nextPeriod("2026-12"), "2027-01");
  EXPECT_EQ(emp201::lastDay("2028-02"), "2028-02-29");
}

// The returns' keys fall to the payroll administrator by their names, and to nobody in sales.
TEST(TaxReturnKeys, HeldByThePayrollAdministrator) {
  const std::vector<std::string> keys = {"Emp201.finalise", "Emp201.pay", "Emp201.read", "Emp501.read", "Invoice.read"};
  EXPECT_EQ(role_templates::keysOf("payroll_administrator", keys),
            (std::vector<std::string>{"Emp201.finalise", "Emp201.pay", "Emp201.read", "Emp501.read"}));
  EXPECT_EQ(role_templates::keysOf("sales", keys), (std::vector<std::string>{"Invoice.read"}));
}

}  // namespace
}  // namespace vessra
