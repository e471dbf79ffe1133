#pragma once
// What the returns and the bank need of an employee beyond the staff record: the structured
// physical address, how the employee is paid (a bank account, or cash) and the employment
// status the UIF declaration reports while the employee is employed. One record per employee,
// made on its first save; until then every field is empty and the employee is paid by EFT.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/payroll_employer.hpp"

namespace vessra::employee_pay_details {

struct Details {
  std::int64_t employeeId = 0;
  payroll_employer::Address address;
  std::string paymentMethod = "eft";  // "eft" or "cash"
  std::string accountHolder, bankName, branchCode, accountNumber, accountType;
  std::string employmentStatus = "01";
  std::int64_t version = 0;  // 0 while nothing has been saved
};

struct DetailsFields {
  std::optional<std::string> unit, streetNumber, street, suburb, city, postalCode;
  std::optional<std::string> paymentMethod, accountHolder, bankName, branchCode, accountNumber, accountType;
  std::optional<std::string> employmentStatus;
};

// Account types a bank payment file names.
inline constexpr const char* kAccountTypes[] = {"current", "savings", "transmission"};
// The statuses of someone still employed (01 active and the kinds of leave); the codes that
// end an employment are the termination's.
const std::vector<std::pair<std::string, std::string>>& employmentStatuses();

Details get(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId);
// Paid by EFT needs the account holder, bank, a six-digit branch code and the account number
// (422 per field); the first save names no version, later ones the version loaded (409).
Details save(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId, std::optional<std::int64_t> version,
             const DetailsFields& fields);

nlohmann::json toJson(const Details& d);

}  // namespace vessra::employee_pay_details
