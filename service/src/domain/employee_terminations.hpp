#pragma once
// The end of an employment: one termination record per employee (last day worked, reason and
// the UIF employment status code the declarations carry). Terminating sets the employee's end
// date and status and archives the record; its payslips and runs stay as issued.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/employees.hpp"

namespace vessra::employees {

struct TerminationInput {
  std::string lastDayWorked;  // "YYYY-MM-DD"
  std::string reason;
  std::string uifStatusCode;  // two digits: one of terminationStatusCodes()
  std::string notes;
};

struct Termination {
  std::int64_t id = 0, portfolioId = 0, employeeId = 0;
  std::string lastDayWorked, reason, uifStatusCode, notes;
  std::optional<std::int64_t> createdBy;
  std::string createdAt, updatedAt;
  std::int64_t version = 1;
};

// The UIF employment status codes that end an employment (code, label); "01 active" is not one.
const std::vector<std::pair<std::string, std::string>>& terminationStatusCodes();

// Records the termination, in the caller's transaction (a termination letter writes its own
// document in the same one). 422 for a missing reason, an unknown code, or a last day before
// the start date; 409 when the employee is already terminated this way.
Termination terminate(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> userId,
                      std::int64_t employeeId, const TerminationInput& input);

std::optional<Termination> findTermination(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId);

// With the code's label and the date until which the payroll records are kept (five years on).
nlohmann::json toJson(const Termination& t);

}  // namespace vessra::employees
