#pragma once
// Issued payslips: lists per employee and per portfolio, the pending (unsent) ones, one
// payslip with its lines, and the e-mail that sends it. Every figure is the one stored when
// the run was processed.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/employees.hpp"
#include "domain/mail_message.hpp"
#include "domain/payslips_compute.hpp"

namespace vessra::payslips {

using nlohmann::json;

struct Payslip {
  std::int64_t id = 0, portfolioId = 0, runId = 0, employeeId = 0;
  std::string payslipNumber, employeeNumber, firstName, lastName, email;
  std::int64_t basic = 0, allowances = 0, overtime = 0, overtimeHours = 0, commissions = 0, gross = 0;
  std::int64_t paye = 0, uif = 0, medicalAid = 0, pension = 0, other = 0, totalDeductions = 0, net = 0;
  std::int64_t uifEmployer = 0, sdl = 0, employerTotal = 0, medicalCredit = 0;
  std::int64_t eti = 0, etiHours = 0, etiMonth = 0;
  std::string etiNote;
  std::string taxYear, taxNotice, lines, status;
  std::string occupation, reason;
  std::int64_t workedDays = 0, normalDays = 0;
  std::optional<std::int64_t> reversesPayslipId;
  // From the employee record (kept when the employee is archived).
  std::string idNumber, taxNumber, department;
  // The rows of lines; read by require(), not by the lists.
  std::vector<Line> rows;
  std::optional<std::string> sentAt;
  std::string createdAt, updatedAt;
  // From the run.
  std::string runNumber, periodStart, periodEnd, paymentDate, runType, payFrequency;
};

json toJson(const Payslip& p);

Payslip require(soci::session& sql, std::int64_t portfolioId, std::int64_t payslipId);
// {payslips, items, total, pagination}, newest payment first.
json listForEmployee(soci::session& sql, const employees::Employee& e);
json listAll(soci::session& sql, std::int64_t portfolioId);
// Payslips not yet sent, every one of them (no page limit), oldest run first.
json drafts(soci::session& sql, std::int64_t portfolioId);

// The e-mail to the employee with the payslip's PDF attached; 422 when the payslip has no
// e-mail address. `portfolio` as portfolios::brief gives it.
MailMessage compose(const Payslip& p, const json& portfolio, std::string pdf);
// "payslip-{number}.pdf" (the number made safe for a file name), "payslip-{id}.pdf" without one.
std::string pdfFileName(const Payslip& p);
void markSent(soci::session& sql, std::int64_t portfolioId, std::int64_t payslipId);

// Medical scheme members (the employee and dependants) used for the PAYE credit.
json taxProfile(soci::session& sql, const employees::Employee& e);
json setTaxProfile(soci::session& sql, const employees::Employee& e, std::int64_t medicalAidMembers);

}  // namespace vessra::payslips
