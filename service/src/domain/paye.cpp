/*
 * Works out PAYE, UIF and SDL in whole cents from yearly tax tables. Tables are read from the
 * built-in JSON and an optional directory, then tableFor picks one by pay date and the
 * calculations take it as an argument. payeFor scales one period's pay to a year, taxes that
 * through taxAfterRebates and taxOnIncome, and divides the result back to the period. Ages are
 * taken at the end of the tax year, since they decide the rebates and thresholds. Nothing is kept
 * between calls, so the caller owns the tables.
 */
#include "domain/paye.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "domain/holidays.hpp"
#include "domain/pay_bounds.hpp"

namespace vessra::paye {
namespace {

// The years we ship, as the revenue service published them. 2024/25 and 2025/26 carry the
// same figures; 2026/27 is the February 2026 Budget's (brackets and rebates up about 3.4 %). A later year is added as a
// file of the same shape (see loadTables).
const char* kBuiltIn = R"([
  {"tax_year": 2024,
   "brackets": [[0, 0, 18], [237100, 42678, 26], [370500, 77362, 31], [512800, 121475, 36],
                [673000, 179147, 39], [857900, 251258, 41], [1817000, 644489, 45]],
   "rebates": {"primary": 17235, "secondary": 9444, "tertiary": 3145},
   "thresholds": {"under_65": 95750, "from_65": 148217, "from_75": 165689},
   "medical_credits": {"main": 364, "first_dependant": 364, "further": 246},
   "retirement": {"percent": 27.5, "cap": 350000},
   "uif": {"percent": 1, "monthly_ceiling": 17712},
   "sdl": {"percent": 1, "payroll_threshold": 500000}},
  {"tax_year": 2025,
   "brackets": [[0, 0, 18], [237100, 42678, 26], [370500, 77362, 31], [512800, 121475, 36],
                [673000, 179147, 39], [857900, 251258, 41], [1817000, 644489, 45]],
   "rebates": {"primary": 17235, "secondary": 9444, "tertiary": 3145},
   "thresholds": {"under_65": 95750, "from_65": 148217, "from_75": 165689},
   "medical_credits": {"main": 364, "first_dependant": 364, "further": 246},
   "retirement": {"percent": 27.5, "cap": 350000},
   "uif": {"percent": 1, "monthly_ceiling": 17712},
   "sdl": {"percent": 1, "payroll_threshold": 500000}},
  {"tax_year": 2026,
   "brackets": [[0, 0, 18], [245100, 44118, 26], [383100, 79998, 31], [530200, 125599, 36],
                [695800, 185215, 39], [887000, 259783, 41], [1878600, 666339, 45]],
   "rebates": {"primary": 17820, "secondary": 9765, "tertiary": 3249},
   "thresholds": {"under_65": 99000, "from_65": 153250, "from_75": 171300},
   "medical_credits": {"main": 376, "first_dependant": 376, "further": 254},
   "retirement": {"percent": 27.5, "cap": 350000},
   "uif": {"percent": 1, "monthly_ceiling": 17712},
   "sdl": {"percent": 1, "payroll_threshold": 500000}}
])";

// Turns a decimal figure into hundredths, rounding because a double may land just below the whole
// number. A missing or non-numeric key throws, so a table never loads with a silent zero.
std::int64_t rand(const nlohmann::json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_number()) throw std::invalid_argument(std::string("tax table: missing ") + key);
  return std::llround(j[key].get<double>() * 100);
}

// Percentages scale the same way as rand: 27.5 becomes 2750 basis points, the unit ofBp expects.
std::int64_t percentBp(const nlohmann::json& j, const char* key) { return rand(j, key); }

const nlohmann::json& part(const nlohmann::json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_object()) throw std::invalid_argument(std::string("tax table: missing ") + key);
  return j[key];
}

// Half up to the cent: value × bp ÷ 10 000 for non-negative values.
std::int64_t ofBp(std::int64_t cents, std::int64_t bp) {
  return pay_bounds::plus(pay_bounds::times(cents, bp), 5000) / 10000;
}

// Expects a non-negative value and a positive divisor: 1000000 / 12 gives 83333.
std::int64_t divideHalfUp(std::int64_t value, std::int64_t by) { return (value + by / 2) / by; }

}  // namespace

std::string TaxTable::name() const {
  // The modulo and the padding keep two digits: 2024 gives "2024/25" and 2008 gives "2008/09".
  int next = (startYear + 1) % 100;
  return std::to_string(startYear) + "/" + (next < 10 ? "0" : "") + std::to_string(next);
}

TaxTable tableFromJson(const nlohmann::json& j) {
  TaxTable t;
  if (!j.contains("tax_year") || !j["tax_year"].is_number_integer())
    throw std::invalid_argument("tax table: missing tax_year");
  t.startYear = j["tax_year"].get<int>();
  // An empty list is refused because taxOnIncome reads the first bracket without checking.
  if (!j.contains("brackets") || !j["brackets"].is_array() || j["brackets"].empty())
    throw std::invalid_argument("tax table: missing brackets");
  for (const auto& b : j["brackets"]) {
    if (!b.is_array() || b.size() != 3)
      throw std::invalid_argument("tax table: a bracket is [above, base tax, percent]");
    t.brackets.push_back({std::llround(b[0].get<double>() * 100), std::llround(b[1].get<double>() * 100),
                          std::llround(b[2].get<double>() * 100)});
  }
  // taxOnIncome keeps the last bracket the income passes, which is the right one only in ascending
  // order.
  std::sort(t.brackets.begin(), t.brackets.end(), [](auto& a, auto& b) { return a.aboveCents < b.aboveCents; });
  const auto& r = part(j, "rebates");
  t.primaryRebateCents = rand(r, "primary");
  t.secondaryRebateCents = rand(r, "secondary");
  t.tertiaryRebateCents = rand(r, "tertiary");
  const auto& th = part(j, "thresholds");
  t.thresholdUnder65Cents = rand(th, "under_65");
  t.threshold65Cents = rand(th, "from_65");
  t.threshold75Cents = rand(th, "from_75");
  const auto& m = part(j, "medical_credits");
  t.medicalMainCents = rand(m, "main");
  t.medicalFirstDependantCents = rand(m, "first_dependant");
  t.medicalFurtherCents = rand(m, "further");
  const auto& ret = part(j, "retirement");
  t.retirementCapBp = percentBp(ret, "percent");
  t.retirementCapCents = rand(ret, "cap");
  const auto& u = part(j, "uif");
  t.uifRateBp = percentBp(u, "percent");
  t.uifCeilingCents = rand(u, "monthly_ceiling");
  const auto& s = part(j, "sdl");
  t.sdlRateBp = percentBp(s, "percent");
  t.sdlPayrollThresholdCents = rand(s, "payroll_threshold");
  return t;
}

std::vector<TaxTable> loadTables(const std::optional<std::filesystem::path>& extraDir) {
  std::vector<TaxTable> tables;
  for (const auto& j : nlohmann::json::parse(kBuiltIn)) tables.push_back(tableFromJson(j));
  std::error_code ec;
  // The error code form treats a directory that does not exist as having no extra tables. A file
  // that cannot be parsed still throws and stops the whole load.
  if (extraDir && std::filesystem::is_directory(*extraDir, ec)) {
    for (const auto& entry : std::filesystem::directory_iterator(*extraDir)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      TaxTable t = tableFromJson(nlohmann::json::parse(in));
      // A file for a year already loaded replaces that table whole, so it must carry every
      // section, not just the changed figures.
      std::erase_if(tables, [&](const TaxTable& o) { return o.startYear == t.startYear; });
      tables.push_back(std::move(t));
    }
  }
  // tableFor relies on this order to find the latest year that is not after the pay date.
  std::sort(tables.begin(), tables.end(), [](auto& a, auto& b) { return a.startYear < b.startYear; });
  return tables;
}

int taxYearOf(const std::string& payDate) {
  auto d = holidays::parse(payDate);
  if (!d) throw std::invalid_argument("pay date must be YYYY-MM-DD");
  // The tax year is named by the year it starts in, on 1 March: 2025-02-28 belongs to 2024 and
  // 2025-03-01 to 2025.
  return d->month >= 3 ? d->year : d->year - 1;
}

// Falls back to the newest earlier table and says so in the notice; a date before the first table
// throws. The choice points into `tables`, so that vector must outlive it and stay unchanged.
TableChoice tableFor(const std::vector<TaxTable>& tables, const std::string& payDate) {
  int year = taxYearOf(payDate);
  const TaxTable* best = nullptr;
  for (const auto& t : tables)
    if (t.startYear <= year) best = &t;
  if (!best) throw std::invalid_argument("no tax table for " + payDate);
  TableChoice c{best, ""};
  if (best->startYear != year) {
    TaxTable wanted;
    wanted.startYear = year;
    c.notice =
        "PAYE calculated with the " + best->name() + " tables: tables for " + wanted.name() + " are not installed";
  }
  return c;
}

std::optional<int> ageFromBirthDate(const std::string& birthDate, const std::string& payDate) {
  auto pay = holidays::parse(payDate);
  auto born = holidays::parse(birthDate);
  if (!pay || !born || *born > *pay) return std::nullopt;
  // The last day of the tax year is the end of February after its March start.
  int endYear = taxYearOf(payDate) + 1;
  int age = endYear - born->year;
  // Takes a year off when the birthday falls after the last day of February. For pay in June 2025
  // the year ends on 2026-02-28, so someone born 1961-02-28 counts as 65 and someone born
  // 1961-03-01 as 64.
  if (born->month > 2 ||
      (born->month == 2 && born->day > (holidays::parse(std::to_string(endYear) + "-02-29") ? 29 : 28)))
    --age;
  return age;
}

std::optional<int> ageFromIdNumber(const std::string& id, const std::string& payDate) {
  auto pay = holidays::parse(payDate);
  if (!pay || id.size() != 13 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int yy = std::stoi(id.substr(0, 2)), mm = std::stoi(id.substr(2, 2)), dd = std::stoi(id.substr(4, 2));
  // Two digits do not give the century, so 20yy is tried first and moved back 100 years if it lies
  // after the pay date: for pay in 2025, 61 becomes 1961 and 20 stays 2020. An impossible date
  // ends as nullopt in ageFromBirthDate.
  int year = 2000 + yy;
  char buf[11];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, mm, dd);
  auto born = holidays::parse(buf);
  if (born && *born > *pay) {
    year -= 100;
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, mm, dd);
  }
  return ageFromBirthDate(buf, payDate);
}

std::int64_t taxOnIncome(const TaxTable& t, std::int64_t annualCents) {
  if (annualCents <= 0) return 0;
  const Bracket* b = &t.brackets.front();
  for (const auto& x : t.brackets)
    if (annualCents > x.aboveCents) b = &x;
  // With the 2025 table, R300 000 passes R237 100, so the tax is 42 678 plus 26 % of 62 900, or
  // R59 032.
  return b->baseTaxCents + ofBp(annualCents - b->aboveCents, b->rateBp);
}

std::int64_t taxAfterRebates(const TaxTable& t, std::int64_t annualCents, int age) {
  std::int64_t threshold = age >= 75 ? t.threshold75Cents : age >= 65 ? t.threshold65Cents : t.thresholdUnder65Cents;
  if (annualCents < threshold) return 0;
  // Rebates add up with age: at 75 all three apply, R29 824 in the 2025 table.
  std::int64_t rebates =
      t.primaryRebateCents + (age >= 65 ? t.secondaryRebateCents : 0) + (age >= 75 ? t.tertiaryRebateCents : 0);
  return std::max<std::int64_t>(0, taxOnIncome(t, annualCents) - rebates);
}

std::int64_t annualPaymentTax(const TaxTable& t, std::int64_t regularAnnualCents, std::int64_t paymentCents, int age) {
  if (paymentCents <= 0) return 0;
  // The payment is taxed at the rates it reaches on top of regular pay. With the 2025 table and
  // age 40, R20 000 on R300 000 stays in the 26 % bracket and costs R5 200.
  return taxAfterRebates(t, pay_bounds::plus(regularAnnualCents, paymentCents), age) -
         taxAfterRebates(t, regularAnnualCents, age);
}

Paye payeFor(const TaxTable& t, const Employee& e) {
  Paye p;
  // A missing or negative period count means monthly, which also keeps the divisions below from
  // dividing by zero.
  std::int64_t periods = e.periodsPerYear > 0 ? e.periodsPerYear : 12;
  std::int64_t annualPay = pay_bounds::times(e.remunerationCents, periods);
  // The deduction is the least of the actual contributions, the percentage of pay and the yearly
  // cap, all as yearly figures. The floor below stops a negative contribution from raising taxable
  // income.
  std::int64_t retirement = std::min(
      {pay_bounds::times(e.retirementCents, periods), ofBp(annualPay, t.retirementCapBp), t.retirementCapCents});
  p.annualEquivalentCents = std::max<std::int64_t>(0, annualPay - std::max<std::int64_t>(0, retirement));
  p.annualTaxCents = taxAfterRebates(t, p.annualEquivalentCents, e.age);
  // With the 2025 table, R25 000 a month less R2 000 retirement is R276 000 a year; under 65 the
  // tax is R35 557, or R2 963.08 a month.
  std::int64_t periodTax = divideHalfUp(p.annualTaxCents, periods);
  std::int64_t monthlyCredit = 0;
  if (e.medicalMembers >= 1) monthlyCredit += t.medicalMainCents;
  if (e.medicalMembers >= 2) monthlyCredit += t.medicalFirstDependantCents;
  if (e.medicalMembers >= 3) monthlyCredit += t.medicalFurtherCents * (e.medicalMembers - 2);
  // Credits are set per month, so they go through a yearly sum: three members earn R974 a month,
  // or R224.77 a week over 52 periods.
  std::int64_t credit = divideHalfUp(monthlyCredit * 12, periods);
  // Capped at the period's tax so PAYE cannot go below zero; the result reports the credit used,
  // not the full entitlement.
  p.medicalCreditCents = std::min(credit, periodTax);
  p.payeCents = periodTax - p.medicalCreditCents;
  return p;
}

std::int64_t uifCeiling(const TaxTable& t, int periodsPerYear) {
  if (periodsPerYear <= 0 || periodsPerYear == 12) return t.uifCeilingCents;
  // The monthly ceiling of R17 712 becomes R4 087.38 for 52 weekly periods.
  return divideHalfUp(pay_bounds::times(t.uifCeilingCents, 12), periodsPerYear);
}

std::int64_t uifFor(const TaxTable& t, std::int64_t remunerationCents, bool under24HoursAMonth, int periodsPerYear) {
  if (under24HoursAMonth || remunerationCents <= 0) return 0;
  // Pay above the ceiling adds nothing: R20 000 a month at 1 % gives R177.12.
  return ofBp(std::min(remunerationCents, uifCeiling(t, periodsPerYear)), t.uifRateBp);
}

std::int64_t sdlFor(const TaxTable& t, std::int64_t remunerationCents, std::int64_t annualPayrollCents) {
  // A payroll exactly at the threshold pays nothing; above it the levy falls on the whole
  // remuneration, not just the excess.
  if (annualPayrollCents <= t.sdlPayrollThresholdCents || remunerationCents <= 0) return 0;
  return ofBp(remunerationCents, t.sdlRateBp);
}

}  // namespace vessra::paye
