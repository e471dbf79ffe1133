#pragma once
// South African employees' tax: PAYE by the annualising method, UIF and SDL. The statutory
// figures live in tax tables, one per tax year (1 March to the end of February), kept as data:
// the years we ship are built in, and a newer year's table can be read from a JSON file.
// Every amount is integer cents; percentages are basis points (1 % = 100).
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::paye {

struct Bracket {
  std::int64_t aboveCents = 0;    // the bracket starts above this annual income
  std::int64_t baseTaxCents = 0;  // tax on the income up to aboveCents
  std::int64_t rateBp = 0;        // on the amount above it
};

struct TaxTable {
  int startYear = 0;  // 2025 for 2025/26
  std::vector<Bracket> brackets;
  std::int64_t primaryRebateCents = 0, secondaryRebateCents = 0, tertiaryRebateCents = 0;
  std::int64_t thresholdUnder65Cents = 0, threshold65Cents = 0, threshold75Cents = 0;
  std::int64_t medicalMainCents = 0, medicalFirstDependantCents = 0, medicalFurtherCents = 0;  // a month
  std::int64_t retirementCapBp = 0, retirementCapCents = 0;                                    // a year
  std::int64_t uifRateBp = 0, uifCeilingCents = 0;                                             // a month
  std::int64_t sdlRateBp = 0, sdlPayrollThresholdCents = 0;                                    // a year
  std::string name() const;                                                                    // "2025/26"
};

// A table from its JSON form (rand amounts as numbers, rates in percent); throws
// std::invalid_argument naming what is missing or wrong.
TaxTable tableFromJson(const nlohmann::json& j);

// The built-in years, plus every *.json table in `extraDir` (when it exists), by start year.
std::vector<TaxTable> loadTables(const std::optional<std::filesystem::path>& extraDir = std::nullopt);

// The table of the tax year a pay date (YYYY-MM-DD) falls in; when that year has none, the
// latest earlier one, with a notice saying so.
struct TableChoice {
  const TaxTable* table = nullptr;
  std::string notice;  // "" when the year's own table is used
};
TableChoice tableFor(const std::vector<TaxTable>& tables, const std::string& payDate);

int taxYearOf(const std::string& payDate);  // 2025 for 2026-02-28, 2026 for 2026-03-01

// The age on the last day of the tax year, from a 13-digit identity number (YYMMDD…); the
// century is the one that does not put the birth after the pay date. nullopt when unreadable.
std::optional<int> ageFromIdNumber(const std::string& idNumber, const std::string& payDate);
// The same from a date of birth ("YYYY-MM-DD"), as entered for a passport holder.
std::optional<int> ageFromBirthDate(const std::string& birthDate, const std::string& payDate);

struct Employee {
  std::int64_t remunerationCents = 0;  // this period's taxable pay
  std::int64_t retirementCents = 0;    // this period's pension, provident and annuity contributions
  int periodsPerYear = 12;
  int age = 0;             // unknown ages count as under 65
  int medicalMembers = 0;  // the member and dependants on a medical scheme; 0 = none
};

struct Paye {
  std::int64_t annualEquivalentCents = 0;  // taxable income a year, after the retirement deduction
  std::int64_t annualTaxCents = 0;         // after rebates
  std::int64_t medicalCreditCents = 0;     // this period's credit used
  std::int64_t payeCents = 0;              // this period
};

std::int64_t taxOnIncome(const TaxTable& t, std::int64_t annualCents);  // before rebates
// A year's tax after the rebates of the age; 0 below the age's threshold.
std::int64_t taxAfterRebates(const TaxTable& t, std::int64_t annualCents, int age);
Paye payeFor(const TaxTable& t, const Employee& e);
// The annual-payment method for a bonus: tax on (the annual equivalent of regular pay + the
// payment) less tax on the annual equivalent alone, rebates on both sides.
std::int64_t annualPaymentTax(const TaxTable& t, std::int64_t regularAnnualCents, std::int64_t paymentCents, int age);
// The monthly ceiling spread over the year's periods: weekly 17 712 × 12 ÷ 52 = 4 087.38.
std::int64_t uifCeiling(const TaxTable& t, int periodsPerYear);
// The employee's UIF, which the employer matches; none for under 24 hours a month.
std::int64_t uifFor(const TaxTable& t, std::int64_t remunerationCents, bool under24HoursAMonth = false,
                    int periodsPerYear = 12);
// Due only when the employer's payroll for the year is expected to exceed the threshold.
std::int64_t sdlFor(const TaxTable& t, std::int64_t remunerationCents, std::int64_t annualPayrollCents);

}  // namespace vessra::paye
