#pragma once
// Employees' tax certificates (IRP5, or IT3(a) when no tax was deducted) for a reconciliation
// period: the interim one (March to August) or the whole tax year (March to February). They are
// made from the processed payslips paid in the period (a reversing run's negative payslips net
// out what they reverse), one per employee, and keep the employee's particulars as they were
// when issued. Issuing again supersedes the period's certificates and numbers the new ones
// afresh: a certificate number is never given twice.
#include "store/soci.hpp"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/payroll_employer.hpp"
#include "domain/payslips_compute.hpp"

namespace vessra::tax_certificates {

// A year of assessment is named by the calendar year it ends in (2027: March 2026 to
// February 2027). "interim" ends in August of the year before, "annual" in February.
struct Period {
  std::int64_t year = 0;
  std::string kind;  // "interim" or "annual"
  std::string start() const;
  std::string end() const;
  std::string code() const;                 // "08" or "02"
  std::string reconciliationMonth() const;  // CCYYMM
};
// 422 for a year outside 2000-2100 or a kind not one of the two.
Period period(std::int64_t year, const std::string& kind);

// The employee as the certificate shows them.
struct Particulars {
  std::int64_t employeeId = 0;
  std::string employeeNumber, surname, firstNames, initials;
  std::string idNumber, passportNumber, dateOfBirth, taxNumber;
  payroll_employer::Address address;
  std::string periodStart, periodEnd;
  std::int64_t periodsInYear = 12, periodsWorked = 0;
  std::string paymentMethod = "eft", accountType, accountNumber, branchCode, bankName, accountHolder;
};

struct Certificate {
  std::int64_t id = 0, employeeId = 0, year = 0, sequence = 0;
  std::string period, number, kind, reasonCode;
  Particulars employee;
  std::map<std::string, std::int64_t> amounts;  // source code -> cents; totals included
  std::optional<std::string> supersededAt;
  std::string createdAt;
};

// The source codes of payslip lines, by their tax kinds, with the totals 3699 (taxable
// income), 3696 (non-taxable income), 4497 (deductions) and 4149 (tax); zero codes left out.
std::map<std::string, std::int64_t> amountsOf(const std::vector<payslips::Line>& lines);
// IRP5 when PAYE was deducted; else IT3(a) with the reason: 02 below the tax threshold, 04
// only non-taxable income.
std::pair<std::string, std::string> kindOf(const std::map<std::string, std::int64_t>& amounts);
// PAYE reference, year, period code and the unique part, zero-padded to 30 characters.
std::string certificateNumber(const std::string& payeReference, const Period& p, std::int64_t sequence);

// Supersedes the period's certificates and issues new ones, in the caller's transaction.
// 422 when the employer's PAYE reference is not valid (it leads every certificate number)
// and when nothing was paid in the period.
std::vector<Certificate> generate(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const Period& p);
// The period's current certificates, by employee surname.
std::vector<Certificate> current(soci::session& sql, std::int64_t portfolioId, const Period& p);
Certificate require(soci::session& sql, std::int64_t portfolioId, std::int64_t certificateId);

nlohmann::json toJson(const Certificate& c);
// "IRP5-<number>.pdf".
std::string pdfFileName(const Certificate& c);

}  // namespace vessra::tax_certificates
