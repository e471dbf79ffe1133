#pragma once
// The rows payroll processing and reversal share: what a run reads of an employee, and the
// insert of one payslip with its lines. Internal to the payroll run files.
#include "store/soci.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "domain/payslips_compute.hpp"
#include "store/record.hpp"

namespace vessra::payroll_runs::rows {

// What processing reads of an employee.
struct Staff {
  std::int64_t id = 0;
  std::string number, firstName, lastName, email, salaryType, idNumber, position, startDate, endDate, workingDays;
  std::string dateOfBirth;
  std::int64_t salaryCents = 0, medicalMembers = 0, normalHours = 800;
  std::int64_t etiSpecialZone = 0, connectedPerson = 0, domesticWorker = 0;
  std::optional<std::int64_t> hourlyRateCents, hoursWorked;
};

const RecordColumns<Staff>& staffColumns();
// The employees a run of this frequency pays, with the hours entered on the run.
const char* const kStaffOfRun =
    " FROM employees e LEFT JOIN employee_tax_profiles t ON t.employee_id = e.id AND t.portfolio_id = e.portfolio_id"
    " LEFT JOIN payroll_run_hours h ON h.employee_id = e.id AND h.payroll_run_id = :r"
    " WHERE e.portfolio_id = :p AND e.status <> 'inactive' AND e.pay_frequency = :f";

void insertPayslip(soci::session& sql, std::int64_t portfolioId, std::int64_t runId, const std::string& number,
                   std::int64_t employeeId, const std::string& employeeNumber, const std::string& firstName,
                   const std::string& lastName, const std::string& email, const std::string& occupation,
                   const payslips::Computed& c, const std::string& taxYear, const std::string& notice,
                   const std::string& reason, std::optional<std::int64_t> reverses);

}  // namespace vessra::payroll_runs::rows
