/*
 * Turns payroll records into the title, stamp and HTML body of two printed returns. The tax
 * certificate is rendered straight from data the caller passes in. The termination form takes two
 * steps: ui19 reads the employee, the termination, the employer and the payslips into a Ui19, and
 * ui19Document then renders that struct without touching the database. Both renderers share the
 * small helpers below, and amounts stay in whole cents until rands prints them.
 */
#include "domain/payroll_return_documents.hpp"

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "core/html_escape.hpp"
#include "domain/employee_terminations.hpp"
#include "domain/employees.hpp"
#include "domain/money.hpp"
#include "store/bound_query.hpp"

namespace vessra::payroll_return_documents {
namespace {

// Both texts are escaped here, so callers pass them raw; escaping first would turn "&" into a
// visible "&amp;". An empty value prints as a dash, which keeps a missing reference noticeable on
// paper.
std::string row(const std::string& label, const std::string& value) {
  return "<tr><td><strong>" + escapeHtml(label) + "</strong></td><td>" + escapeHtml(value.empty() ? "—" : value) +
         "</td></tr>";
}

std::string rands(std::int64_t cents) { return "R " + money::centsText(cents); }

// A linear search of a fixed table. An unlisted code gives an empty text, so the certificate still
// prints its code and amount with a blank description. The results point at string literals and
// never need freeing.
const char* codeLabel(const std::string& code) {
  static const std::pair<const char*, const char*> labels[] = {
      {"3601", "Salary"},
      {"3605", "Annual payment (bonus)"},
      {"3606", "Commission"},
      {"3607", "Overtime"},
      {"3701", "Travel allowance"},
      {"3713", "Other allowances"},
      {"3801", "Fringe benefits"},
      {"3810", "Employer medical scheme contributions"},
      {"3696", "Gross non-taxable income"},
      {"3699", "Gross taxable remuneration"},
      {"4001", "Pension fund contributions"},
      {"4003", "Provident fund contributions"},
      {"4005", "Medical scheme fees"},
      {"4006", "Retirement annuity contributions"},
      {"4472", "Employer pension fund contributions"},
      {"4473", "Employer provident fund contributions"},
      {"4474", "Employer medical scheme contributions"},
      {"4497", "Total deductions and contributions"},
      {"4102", "PAYE"},
      {"4115", "PAYE on lump sums"},
      {"4116", "Medical scheme fees tax credit"},
      {"4141", "UIF (employee and employer)"},
      {"4142", "SDL"},
      {"4149", "Total tax, SDL and UIF"},
  };
  for (const auto& [c, label] : labels)
    if (code == c) return label;
  return "";
}

}  // namespace

pdf::Document certificate(const payroll_employer::Employer& e, const tax_certificates::Certificate& c) {
  const auto& p = c.employee;
  std::string html = "<h2>Employer</h2><table>" + row("Trading name", e.tradingName) +
                     row("PAYE reference", e.payeReference) + row("SDL reference", e.sdlReference) +
                     row("UIF reference", e.uifReference) + row("Address", payroll_employer::addressLine(e.address)) +
                     "</table>";
  // The identity number decides which row is printed: the passport row appears only when it is
  // empty, and shows a dash when both are missing.
  html += "<h2>Employee</h2><table>" + row("Surname", p.surname) + row("First names", p.firstNames) +
          row("Initials", p.initials) +
          (p.idNumber.empty() ? row("Passport number", p.passportNumber) : row("Identity number", p.idNumber)) +
          row("Date of birth", p.dateOfBirth) + row("Income tax number", p.taxNumber) +
          row("Employee number", p.employeeNumber) + row("Address", payroll_employer::addressLine(p.address)) +
          row("Period of employment", p.periodStart + " to " + p.periodEnd) +
          row("Pay periods in the year / worked",
              std::to_string(p.periodsInYear) + " / " + std::to_string(p.periodsWorked)) +
          "</table>";
  html += "<h2>Income, deductions and tax</h2><table><tr><th>Code</th><th>Description</th><th>Amount</th></tr>";
  for (const auto& [code, cents] : c.amounts)
    html += "<tr><td>" + code + "</td><td>" + escapeHtml(codeLabel(code)) + "</td><td>" + rands(cents) + "</td></tr>";
  html += "</table>";
  // Every kind other than "IRP5" is handled as an IT3(a), here and in the title. Reason code 02
  // has its own wording; any other code reads as non-taxable income.
  if (c.kind != "IRP5")
    html += "<p>No employees' tax was deducted. Reason code " + escapeHtml(c.reasonCode) +
            (c.reasonCode == "02" ? ": remuneration below the tax threshold." : ": non-taxable income only.") + "</p>";
  pdf::Document doc;
  doc.title = (c.kind == "IRP5" ? "IRP5 employee tax certificate" : "IT3(a) employee tax certificate");
  doc.stamp = "Certificate " + c.number + " · year of assessment " + std::to_string(c.year) +
              (c.period == "interim" ? " (interim, March to August)" : " (March to February)") +
              (c.supersededAt ? " · superseded" : "");
  doc.bodyHtml = html;
  return doc;
}

// The termination is checked before the employer and payslips are read, so an employee still in
// service stops with the 409 early. Everything the form prints is copied into the result, which
// can be rendered later without a session.
Ui19 ui19(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId) {
  auto e = employees::require(sql, portfolioId, employeeId);
  auto t = employees::findTermination(sql, portfolioId, employeeId);
  if (!t) throw ApiError(409, "A UI-19 is made when an employment ends: terminate the employee first.");
  Ui19 f;
  f.employer = payroll_employer::get(sql, portfolioId);
  f.employeeName = e.firstName + " " + e.lastName;
  // Only one of the two numbers is filled, and ui19Document chooses its row by whether idNumber is
  // empty.
  if (e.idType == "passport") f.passportNumber = e.passportNumber;
  else f.idNumber = e.idNumber;
  f.startDate = e.startDate;
  f.lastDay = t->lastDayWorked;
  f.reason = t->reason;
  f.statusCode = t->uifStatusCode;
  for (const auto& [code, label] : employees::terminationStatusCodes())
    if (code == t->uifStatusCode) f.statusLabel = label;
  // Normal hours a day over the working days of a week, 52 weeks over 12 months.
  const std::int64_t hundredths =
      (e.normalHoursHundredths * static_cast<std::int64_t>(e.workingDays.size()) * 52 + 6) / 12;
  // Adding 6 before dividing by 12 rounds to the nearest hundredth. Eight hours over five days is
  // (800 * 5 * 52 + 6) / 12 = 17333 hundredths, and centsText prints that as 173.33 because
  // hundredths of an hour format just like cents.
  f.hoursPerMonth = money::centsText(hundredths);
  // The six calendar months up to the last day worked.
  std::string month = f.lastDay.substr(0, 7);
  // The walk goes backwards from the last month, so each month is inserted at the front to leave
  // the oldest first.
  std::vector<std::string> months;
  for (int i = 0; i < 6; ++i) {
    months.insert(months.begin(), month);
    // m is already the previous month here, so January gives 0 and rolls over to December of the
    // year before. A last day of 2026-02-15 collects 2026-02 and 2026-01, then 2025-12 back to
    // 2025-09.
    int y = std::stoi(month.substr(0, 4)), m = std::stoi(month.substr(5, 2)) - 1;
    if (m == 0) {
      m = 12;
      --y;
    }
    // The zero padding matters: the next pass cuts the month out by position, and the query
    // compares these texts with payment dates.
    month = std::to_string(y) + "-" + (m < 10 ? "0" : "") + std::to_string(m);
  }
  for (const auto& m : months) {
    // Pay counts in the month it was paid, not the period it was for. A reversed run stays in the
    // sum because its reversing run is itself processed with negative amounts, so the two cancel
    // when paid in the same month. Day 31 serves as the upper bound for every month, as
    // "2026-02-31" sorts after any February date. A month without payslips gives 0 and keeps its
    // place in the list.
    std::int64_t gross = selectNumber(sql,
                                      "SELECT CAST(COALESCE(SUM(s.gross_cents), 0) AS BIGINT) FROM payslips s "
                                      "JOIN payroll_runs r ON r.id = s.payroll_run_id WHERE s.portfolio_id = :p "
                                      "AND s.employee_id = :e AND r.status IN ('processed', 'reversed') "
                                      "AND r.payment_date >= :s AND r.payment_date <= :t",
                                      {portfolioId, employeeId, m + "-01", m + "-31"});
    f.months.emplace_back(m, gross);
  }
  return f;
}

pdf::Document ui19Document(const Ui19& f) {
  const auto& e = f.employer;
  std::string html = "<h2>Employer</h2><table>" + row("Employer name", e.tradingName) +
                     row("UIF reference", e.uifReference) + row("PAYE reference", e.payeReference) +
                     row("Address", payroll_employer::addressLine(e.address)) +
                     row("Contact", e.contactName + (e.contactPhone.empty() ? "" : ", " + e.contactPhone)) + "</table>";
  html += "<h2>Employee</h2><table>" + row("Name", f.employeeName) +
          (f.idNumber.empty() ? row("Passport number", f.passportNumber) : row("Identity number", f.idNumber)) +
          row("Start date", f.startDate) + row("Last day worked", f.lastDay) + row("Reason", f.reason) +
          row("Status code", f.statusCode + " " + f.statusLabel) + row("Hours worked a month", f.hoursPerMonth) +
          "</table>";
  html += "<h2>Remuneration of the last six months</h2><table><tr><th>Month</th><th>Remuneration</th></tr>";
  for (const auto& [month, cents] : f.months) html += "<tr><td>" + month + "</td><td>" + rands(cents) + "</td></tr>";
  html += "</table><p>I declare that the information given is true and correct.</p>";
  pdf::Document doc;
  doc.title = "UI-19 Declaration of an employee's termination";
  doc.stamp = "Employee " + f.employeeName + " · last day worked " + f.lastDay;
  doc.bodyHtml = html;
  doc.signatures.push_back(pdf::SignatureBlock{"Employer", e.contactName, "", "", "", "", true});
  return doc;
}

}  // namespace vessra::payroll_return_documents
