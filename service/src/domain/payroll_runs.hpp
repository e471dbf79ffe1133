#pragma once
// Payroll runs: a pay period, payment date and pay frequency, created as a draft and processed
// exactly once. Processing works out the payslip of every current employee paid at that
// frequency and takes the approved overtime and commissions of the period (marking them paid)
// in one transaction: a run is either a draft with no payslips or processed with all of them.
// An employee is paid by one regular run per period; a supplementary run pays other earnings
// on top. A processed run is never edited or deleted: it is reversed by a run of negative
// payslips, after which a corrected run may follow.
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
  std::int64_t totalEti = 0;  // the incentive of its payslips, as processed
  std::string taxYear, taxNotice, notes;
  std::string payFrequency = "monthly", runType = "regular", reversalReason, taxTable;
  std::optional<std::int64_t> reversesRunId, reversedByRunId;
  std::optional<std::int64_t> createdBy;
  std::string createdByName;
  std::optional<std::string> processedAt;
  std::string createdAt, updatedAt;
};

struct RunFields {
  std::string periodStart, periodEnd, paymentDate;  // YYYY-MM-DD, checked by the caller
  std::optional<std::string> runNumber, notes;
  std::string payFrequency = "monthly";  // "monthly", "fortnightly" or "weekly"
  std::string runType = "regular";       // or "supplementary"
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

// Reverses a processed run: a new run of payslips with every figure and line negated, the
// reason on each; the run is marked reversed and its overtime and commissions are open to be
// paid again. 409 unless the run is processed and not itself a reversal. Run inside one write
// transaction. Returns the reversing run.
Run reverse(soci::session& sql, std::int64_t portfolioId, std::int64_t runId, std::int64_t userId,
            const std::string& reason);

// Hours worked this run (hundredths): an hourly employee is paid them; a salaried employee's
// count towards the employment tax incentive only. 409 unless the run is a draft.
json setHours(soci::session& sql, std::int64_t portfolioId, std::int64_t runId, std::int64_t employeeId,
              std::int64_t hoursHundredths);
// {hours: [{employee_id, employee_number, name, hours, normal_hours, salary_type}]} of the run's
// staff, hourly staff first; a monthly salary's normal hours are 160.
json hours(soci::session& sql, std::int64_t portfolioId, std::int64_t runId);

// The shipped tables and any added under DATA/tax-tables, read once.
const std::vector<paye::TaxTable>& installedTables(const std::string& dataDir);

}  // namespace vessra::payroll_runs
