#pragma once
// The printed returns, as the domain decides them: an employee's tax certificate and the
// UI-19 (the employer's declaration that an employment ended). The PDF adapter lays them out.
#include "store/soci.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "domain/payroll_employer.hpp"
#include "domain/printed_document.hpp"
#include "domain/tax_certificates.hpp"

namespace vessra::payroll_return_documents {

pdf::Document certificate(const payroll_employer::Employer& employer, const tax_certificates::Certificate& c);

struct Ui19 {
  payroll_employer::Employer employer;
  std::string employeeName, idNumber, passportNumber, startDate, lastDay, reason, statusCode, statusLabel;
  std::string hoursPerMonth;                                 // "173.33"
  std::vector<std::pair<std::string, std::int64_t>> months;  // "2026-06", gross cents; oldest first
};

// 409 when the employee has not been terminated.
Ui19 ui19(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId);
pdf::Document ui19Document(const Ui19& form);

}  // namespace vessra::payroll_return_documents
