#pragma once
// The monthly UIF declaration file ("E03" layout): a creator record, one record per employee
// paid in the month (status code, remuneration, remuneration for UIF up to the ceiling and the
// contribution of employee and employer) and the employer's totals; "code,value" pairs, CRLF,
// ISO-8859-1. Each file made gets the business's next running number in its name.
#include "store/soci.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "domain/code_records.hpp"
#include "domain/payroll_employer.hpp"

namespace vessra::uif_declaration {

struct EmployeeMonth {
  std::int64_t employeeId = 0;
  std::string employeeNumber, surname, firstNames, idNumber, passportNumber, dateOfBirth;
  std::string startDate, endDate, statusCode = "01";
  std::int64_t grossCents = 0;
  bool contributes = true;  // UIF was deducted (not for under 24 hours a month)
};

// R17 712 a month.
inline constexpr std::int64_t kCeilingCents = 1771200;
// The 1 % of the remuneration for UIF, half up to the cent, for employee and employer.
std::int64_t contributionCents(std::int64_t uifRemunerationCents);

// The employees paid in the month ("YYYY-MM"), by surname; 422 for a month not of that form.
std::vector<EmployeeMonth> employeesOf(soci::session& sql, std::int64_t portfolioId, const std::string& month);

std::vector<code_records::Record> records(const payroll_employer::Employer& employer, const std::string& month,
                                          const std::vector<EmployeeMonth>& employees, bool test);
// CRLF lines in ISO-8859-1 (characters it lacks become "?").
std::string write(const std::vector<code_records::Record>& records);
std::string latin1(const std::string& utf8);

// Takes the business's next running number and records the file; returns "<UIF ref>.<NNN>".
// 422 when the employer's UIF reference is not valid.
std::string nextFileName(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                         const payroll_employer::Employer& employer, const std::string& month);

}  // namespace vessra::uif_declaration
