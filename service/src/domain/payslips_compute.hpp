#pragma once
// One employee's payslip for a pay period, worked out from the set-up: basic pay (pro-rated
// to the working days within employment, or hours for hourly staff), allowances, overtime and
// commissions taken by the run, gross, PAYE, UIF, the employee's deductions, net pay and what
// the employer pays on top. Pure: the caller reads the inputs and stores the result. Amounts
// are cents; values of pay items and hours are hundredths.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/paye.hpp"

namespace vessra::payslips {

struct PayItem {
  std::string name, calcType, basis;  // calcType "fixed" or "percent"
  std::int64_t value = 0;             // cents, or hundredths of a percent
  std::string taxKind = "other";      // see pay_kinds
};

struct OvertimeEntry {
  std::int64_t id = 0;
  std::string date, rateMode;        // "multiplier" or "fixed"
  std::int64_t hours = 0, rate = 0;  // hundredths
};

struct CommissionEntry {
  std::int64_t id = 0;
  std::string date, description;
  std::int64_t amountCents = 0;
};

struct PayInput {
  std::string salaryType;  // "monthly" or "hourly"
  std::int64_t salaryCents = 0, hourlyRateCents = 0;
  std::string payFrequency = "monthly";        // "monthly", "fortnightly" or "weekly"
  std::string workingDays = "12345";           // the normal working weekdays, 0 Sunday … 6 Saturday
  std::int64_t normalHoursPerDay = 800;        // hundredths
  std::string employmentStart, employmentEnd;  // "" when open
  std::optional<std::int64_t> hoursWorked;     // hourly staff: this run's hours, hundredths
  std::string idNumber, periodStart, periodEnd, payDate;
  std::string dateOfBirth;  // entered for a passport holder; the ID number's date otherwise
  int medicalMembers = 0;
  // A supplementary run pays other earnings only (overtime, commissions, bonuses), taxed on
  // top of the regular pay's annual equivalent.
  bool supplementary = false;
  std::vector<PayItem> allowances, deductions, contributions;
  std::vector<OvertimeEntry> overtime;
  std::vector<CommissionEntry> commissions;
};

// One row of a payslip. type "earning", "deduction", "employer" or "credit"; kind as pay_kinds
// lists them, and "paye", "uif", "uif_employer", "sdl", "medical_credit" for the statutory ones.
struct Line {
  std::string type, kind, label;
  std::optional<std::int64_t> hours;      // hundredths
  std::optional<std::int64_t> rateCents;  // per hour, as shown; the amount is not worked from it
  std::int64_t amountCents = 0;
  std::string sourceCode, detail;
  std::optional<std::int64_t> entryId;  // the overtime or commission entry paid
};

struct Computed {
  std::int64_t basic = 0, hoursWorked = 0, allowances = 0, overtime = 0, overtimeHours = 0, commissions = 0, gross = 0;
  std::int64_t taxable = 0;
  std::int64_t paye = 0, uif = 0, medicalAid = 0, pension = 0, other = 0, totalDeductions = 0, net = 0;
  std::int64_t medicalCredit = 0, uifEmployer = 0, sdl = 0, employerTotal = 0;
  // The employment tax incentive of this payslip: it reduces the PAYE paid over on the monthly
  // return, never the employee's pay.
  std::int64_t eti = 0, etiHours = 0;
  int etiMonth = 0;
  std::string etiNote;
  int periodsPerYear = 12;
  int workedDays = 0, normalDays = 0;  // normal working days within employment, and in the period
  std::vector<Line> lines;
  std::vector<std::int64_t> overtimeTaken, commissionsTaken;  // entry ids
};

int periodsPerYear(const std::string& payFrequency);  // 52, 26 or 12

// The normal working days from start to end, both included, on the pattern's weekdays; public
// holidays on those days count (they are paid).
int patternDays(const std::string& start, const std::string& end, const std::string& workingDays);

// The hours an hourly employee works by default: the normal hours of each pattern day from
// start to end that is not a public holiday (holidays are paid on their own line).
std::int64_t normalHours(const std::string& start, const std::string& end, const std::string& workingDays,
                         std::int64_t hoursPerDay);

// Everything except SDL, which depends on the whole run (see addSdl).
Computed compute(const paye::TaxTable& table, const PayInput& in);
void addSdl(Computed& c, const paye::TaxTable& table, std::int64_t annualPayrollCents);

}  // namespace vessra::payslips
