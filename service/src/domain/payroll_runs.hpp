#pragma once
// Payroll runs: a pay period and payment date, created as a draft and processed exactly once.
// Processing works out every current employee's payslip and takes the approved overtime and
// commissions of the period (marking them paid) in one transaction: a run is either a draft
// with no payslips or processed with all of them.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/paye.hpp"

namespace vessra::payroll_runs {

using nlohmann::json;

struct Run {
  std::int64_t id = 0, portfolioId = 0;
  std::string runNumber, periodStart, periodEnd, paymentDate, status;
  std::int64_t totalGross = 0, totalDeductions = 0, totalNet = 0, totalEmployer = 0, payslipCount = 0;
  std::string taxYear, taxNotice, notes;
  std::optional<std::int64_t> createdBy;
  std::string createdByName;
  std::optional<std::string> processedAt;
  std::string createdAt, updatedAt;
};

struct RunFields {
  std::string periodStart, periodEnd, paymentDate;  // YYYY-MM-DD, checked by the caller
  std::optional<std::string> runNumber, notes;
};

json toJson(const Run& r);

Run require(soci::session& sql, std::int64_t portfolioId, std::int64_t runId);
// {items, runs, total, pagination}; newest first.
json list(soci::session& sql, std::int64_t portfolioId);
// The creator is the signed-in user; the run number is the next "PR-0001" unless given (409
// when taken). The period end may equal its start but not come before it.
Run create(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const RunFields& fields);
// 409 when the run is not a draft. Run inside one write transaction.
// The processed run posts its payroll entry as `userId`.
Run process(soci::session& sql, std::int64_t portfolioId, std::int64_t runId, const std::vector<paye::TaxTable>& tables,
            std::int64_t userId = 0);

// The shipped tables and any added under DATA/tax-tables, read once.
const std::vector<paye::TaxTable>& installedTables(const std::string& dataDir);

}  // namespace vessra::payroll_runs
