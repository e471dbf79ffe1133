#pragma once
// The employer's reconciliation of a half-year (interim: March to August) or a tax year
// (annual: March to February): per month, what the monthly returns declared, what was paid
// against them, and the PAYE, SDL, UIF and incentive of the payslips (what the employees'
// tax certificates carry), with every month where they differ. Certificates are not to be
// issued while any difference remains.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vessra::emp501 {

using nlohmann::json;

struct Period {
  std::string kind = "annual";  // "interim" or "annual"
  int taxYear = 0;              // the year the tax year starts in: 2026 for March 2026 to February 2027
};
// "interim" / "annual" and a year; 422 otherwise.
Period parsePeriod(const std::string& kind, const std::string& year);
std::vector<std::string> months(const Period& p);  // "2026-03" …

struct Difference {
  std::string period;  // the month, "2026-04"
  std::string figure;  // "declaration", "paye", "sdl", "uif", "eti" or "payment"
  std::int64_t expectedCents = 0, actualCents = 0;
  std::string message;
};

struct Month {
  std::string period;
  bool declared = false;
  std::int64_t declaredPaye = 0, declaredSdl = 0, declaredUif = 0, declaredEti = 0, declaredPayable = 0;
  std::int64_t paid = 0;
  std::int64_t payslipPaye = 0, payslipSdl = 0, payslipUif = 0, payslipEti = 0, payslips = 0;
};

struct Reconciliation {
  Period period;
  std::vector<Month> months;
  std::vector<Difference> differences;
  bool agrees() const { return differences.empty(); }
};

Reconciliation reconciliation(soci::session& sql, std::int64_t portfolioId, const Period& period);
// {reconciliation: {kind, tax_year, start, end, due_date, months, totals, differences, agrees}}
json toJson(const Reconciliation& r);

}  // namespace vessra::emp501
