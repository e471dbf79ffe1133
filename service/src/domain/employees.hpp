#pragma once
// A portfolio's staff records. Per-employee paths name an employee by its key: the
// business's own employee number, or, when no employee carries that number, the record id.
// Every employee gets a number (one is assigned when none is given), so the views always
// address employees by number and a number never stands for another record's id.
#include "store/soci.hpp"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::employees {

using nlohmann::json;

struct Employee {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string employeeNumber;
  std::string firstName, lastName, email, phone, address, position, department, employmentType;
  std::string startDate, endDate, salaryType;
  std::int64_t salaryCents = 0;
  std::optional<std::int64_t> hourlyRateCents;
  std::string status, taxNumber, payeNumber, idNumber, notes;
  std::string emergencyContactName, emergencyContactPhone;
  std::string createdAt, updatedAt;
  std::int64_t version = 1;
  // "sa_id" (idNumber, the birth date read from it) or "passport" (passportNumber, an entered date).
  std::string idType = "sa_id", passportNumber, dateOfBirth;
  std::int64_t workDaysPerWeek = 5;
  std::string archivedAt;         // empty while employed; set by the termination
  std::int64_t payslipCount = 0;  // read only: payslips issued to the employee
  // Paid "monthly", "fortnightly" or "weekly"; the normal working weekdays (0 Sunday … 6
  // Saturday, "12345" Monday to Friday) and hours of a working day (hundredths).
  std::string payFrequency = "monthly", workingDays = "12345";
  std::int64_t normalHoursHundredths = 800;
  // For the employment tax incentive: employed in a special economic zone (any age qualifies),
  // a connected person or a domestic worker (neither qualifies). 0 or 1.
  std::int64_t etiSpecialZone = 0, connectedPerson = 0, domesticWorker = 0;
};

struct EmployeeFields {
  std::optional<std::string> employeeNumber;
  std::optional<std::string> firstName, lastName, email, phone, address, position, department, employmentType;
  std::optional<std::string> startDate, endDate, salaryType;
  std::optional<std::int64_t> salaryCents;
  // Set (to a value or to "no rate") only when the request names the hourly rate.
  std::optional<std::optional<std::int64_t>> hourlyRateCents;
  std::optional<std::string> status, taxNumber, payeNumber, idNumber, notes;
  std::optional<std::string> emergencyContactName, emergencyContactPhone;
  std::optional<std::string> idType, passportNumber, dateOfBirth;
  std::optional<std::int64_t> workDaysPerWeek;
  std::optional<std::string> payFrequency, workingDays;
  std::optional<std::int64_t> normalHoursHundredths;
  std::optional<std::int64_t> etiSpecialZone, connectedPerson, domesticWorker;
};

json toJson(const Employee& e);

Employee require(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId);
// By employee number, else (when the key is a whole number no employee carries) by record id.
Employee requireByKey(soci::session& sql, std::int64_t portfolioId, const std::string& key);
// The portfolios, among those `userId` belongs to, with an employee of this key.
std::vector<std::int64_t> portfoliosOfKey(soci::session& sql, std::int64_t userId, const std::string& key);
// The portfolio of an employee record, when `userId` belongs to it.
std::vector<std::int64_t> portfoliosOfRecord(soci::session& sql, std::int64_t userId, std::int64_t employeeId);

// Names, e-mail, phone, position and department are required; the employee number must be
// free in the portfolio, whatever its case (409); a terminated employee needs an end date. An
// identity number must be a valid South African one (its date of birth is kept) and no other
// employee's; with a passport instead, the passport number and date of birth are entered.
Employee create(soci::session& sql, std::int64_t portfolioId, const EmployeeFields& fields);
// 409 when the employee has changed since the editor loaded `version`.
Employee update(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId,
                std::optional<std::int64_t> version, const EmployeeFields& fields);
// Only an employee without payslips is removed: payroll records are kept (five years at
// least), so one with payslips is refused (409) and is terminated instead, which archives it.
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId);

// The date of birth that drives age rebates: read from a valid identity number, else entered.
std::optional<std::string> dateOfBirth(const Employee& e);

// Employees not terminated, by id.
std::vector<Employee> currentStaff(soci::session& sql, std::int64_t portfolioId);

enum class ListFilter { All, Current, Archived };
// {employees, total, pagination}; by last and first name.
json list(soci::session& sql, std::int64_t portfolioId, ListFilter filter = ListFilter::All);

}  // namespace vessra::employees
