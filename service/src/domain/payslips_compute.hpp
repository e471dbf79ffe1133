#pragma once
// One employee's payslip for a pay period, worked out from the set-up: basic pay, allowances,
// overtime and commissions taken by the run, gross, PAYE, UIF, the employee's deductions,
// net pay and what the employer pays on top. Pure: the caller reads the inputs and stores
// the result. Amounts are cents; values of pay items and hours are hundredths.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "domain/paye.hpp"

namespace vessra::payslips {

struct PayItem {
  std::string name, calcType, basis;  // calcType "fixed" or "percent"
  std::int64_t value = 0;             // cents, or hundredths of a percent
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
  std::string idNumber, periodStart, periodEnd, payDate;
  int medicalMembers = 0;
  std::vector<PayItem> allowances, deductions, contributions;
  std::vector<OvertimeEntry> overtime;
  std::vector<CommissionEntry> commissions;
};

struct Line {
  std::string name, type, basis;
  std::int64_t value = 0;  // as configured: cents or hundredths of a percent
  std::int64_t amountCents = 0;
};

struct Computed {
  std::int64_t basic = 0, hoursWorked = 0, allowances = 0, overtime = 0, overtimeHours = 0, commissions = 0, gross = 0;
  std::int64_t paye = 0, uif = 0, medicalAid = 0, pension = 0, other = 0, totalDeductions = 0, net = 0;
  std::int64_t medicalCredit = 0, uifEmployer = 0, sdl = 0, employerTotal = 0;
  int periodsPerYear = 12;
  std::vector<Line> allowanceLines, deductionLines, contributionLines;
  std::vector<OvertimeEntry> overtimeTaken;
  std::vector<CommissionEntry> commissionsTaken;
  std::vector<std::int64_t> overtimeAmounts;  // per entry taken, in order
};

// 52 for a week, 26 for a fortnight, else 12.
int periodsPerYear(const std::string& start, const std::string& end);

// A pension, provident or retirement annuity deduction reduces taxable income; a medical
// scheme deduction is shown as medical aid. Both by the item's name.
bool isRetirementItem(const std::string& name);
bool isMedicalItem(const std::string& name);

// Everything except SDL, which depends on the whole run (see addSdl).
Computed compute(const paye::TaxTable& table, const PayInput& in);
void addSdl(Computed& c, const paye::TaxTable& table, std::int64_t annualPayrollCents);

// The stored lines: {allowances, deductions (PAYE and UIF first), employer_contributions,
// overtime, commissions}, amounts as rand numbers.
nlohmann::json linesJson(const Computed& c);

}  // namespace vessra::payslips
