#pragma once
// Paying the staff of a processed run: each payslip's net pay to the employee's bank account,
// as a bulk-payment file the business imports into its bank (CSV with a header row), and the
// employees paid in cash listed apart.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "domain/payroll_runs.hpp"

namespace vessra::bank_payments {

struct Payment {
  std::int64_t employeeId = 0;
  std::string employeeNumber, name, accountHolder, bankName, branchCode, accountNumber, accountType;
  std::int64_t netCents = 0;
  bool complete = true;  // the account details are all there
};

struct RunPayments {
  payroll_runs::Run run;
  std::vector<Payment> eft, cash;
  std::int64_t totalNetCents = 0, eftCents = 0, cashCents = 0;
};

// 409 unless the run is processed and not a reversal.
RunPayments of(soci::session& sql, std::int64_t portfolioId, std::int64_t runId);

// "Salary Jun 2026": what the employee's statement shows.
std::string recipientReference(const payroll_runs::Run& run);
// "Salaries PR-0001": what the business's statement shows.
std::string ownReference(const payroll_runs::Run& run);
// Header row, then one line per EFT payment; CRLF. 422 naming every employee whose account
// details are missing.
std::string csv(const RunPayments& payments);
std::string fileName(const payroll_runs::Run& run);

nlohmann::json toJson(const RunPayments& payments);

}  // namespace vessra::bank_payments
