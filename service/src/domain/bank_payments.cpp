/*
 * Turns the payslips of a processed payroll run into the payments its staff are due. One function
 * reads the run and sorts the payslips into EFT and cash with their totals; the others are built
 * on that result, without the database, and give the bulk-payment CSV, the JSON view and the
 * references. Missing account details do not stop the reading: they are flagged on the payment,
 * and csv is what refuses them.
 */
#include "domain/bank_payments.hpp"

#include "core/api_error.hpp"
#include "domain/employee_pay_details.hpp"
#include "domain/money.hpp"
#include "store/bound_query.hpp"

namespace vessra::bank_payments {
using nlohmann::json;
namespace {

// A field quoted when it holds a separator, a quote or a line end; quotes doubled.
std::string field(const std::string& v) {
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string out = "\"";
  // Any quote inside is written twice, so O"Neil comes out as "O""Neil".
  for (char c : v) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Cash payments go through here too: their bank fields are empty and complete keeps its default of
// true.
json paymentJson(const Payment& p) {
  return {{"employee_id", p.employeeId},
          {"employee_number", p.employeeNumber},
          {"name", p.name},
          {"account_holder", p.accountHolder},
          {"bank_name", p.bankName},
          {"branch_code", p.branchCode},
          {"account_number", p.accountNumber},
          {"account_type", p.accountType},
          {"amount", money::centsText(p.netCents)},
          {"complete", p.complete}};
}

}  // namespace

// Reads the payslips in name order, then looks up how each employee is paid. The order carries
// over into both lists and so into the file.
RunPayments of(soci::session& sql, std::int64_t portfolioId, std::int64_t runId) {
  RunPayments out;
  out.run = payroll_runs::require(sql, portfolioId, runId);
  if (out.run.status != "processed" || out.run.runType == "reversal")
    throw ApiError(409, "Only a processed payroll run that is not a reversal is paid out.");
  std::vector<SqlSlot> into(5);
  into[0].kind = SqlSlot::Kind::Number;
  into[4].kind = SqlSlot::Kind::Number;
  // Payslips are collected before the loop because each lookup of pay details uses the same
  // session.
  std::vector<Payment> all;
  selectInto(sql,
             "SELECT employee_id, employee_number, first_name, last_name, net_cents FROM payslips "
             "WHERE portfolio_id = :p AND payroll_run_id = :r ORDER BY last_name, first_name, id",
             {portfolioId, runId}, into, [&] {
               Payment p;
               p.employeeId = into[0].number;
               p.employeeNumber = into[1].text;
               p.name = into[2].text + " " + into[3].text;
               p.netCents = into[4].number;
               all.push_back(p);
             });
  for (auto& p : all) {
    // The total takes in zero and negative payslips, which are then not paid. Net pays of 1000000
    // and -5000 by EFT give a total of 995000 but an EFT sum of 1000000.
    out.totalNetCents += p.netCents;
    if (p.netCents <= 0) continue;
    auto d = employee_pay_details::get(sql, portfolioId, p.employeeId);
    // Only "cash" leads to the cash list; any other method is treated as EFT.
    if (d.paymentMethod == "cash") {
      out.cashCents += p.netCents;
      out.cash.push_back(p);
      continue;
    }
    p.accountHolder = d.accountHolder.empty() ? p.name : d.accountHolder;
    p.bankName = d.bankName;
    p.branchCode = d.branchCode;
    p.accountNumber = d.accountNumber;
    p.accountType = d.accountType;
    // The bank's name is not required, since the file has no column for it; the holder falls back
    // to the employee's name.
    p.complete = !d.branchCode.empty() && !d.accountNumber.empty() && !d.accountType.empty();
    out.eftCents += p.netCents;
    out.eft.push_back(p);
  }
  return out;
}

// Cuts the month and year out of periodEnd by position, so it must be written YYYY-MM-DD with a
// month from 01 to 12. "2026-06-30" gives 06, months[5] is "Jun", and the year is the first four
// characters.
std::string recipientReference(const payroll_runs::Run& run) {
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string& end = run.periodEnd;
  int month = std::stoi(end.substr(5, 2));
  return std::string("Salary ") + months[month - 1] + " " + end.substr(0, 4);
}

std::string ownReference(const payroll_runs::Run& run) { return "Salaries " + run.runNumber; }

// Gathers the problems of all EFT payments before throwing, so they can be corrected in one go,
// and no partial file is produced.
std::string csv(const RunPayments& payments) {
  json missing = json::array();
  for (const auto& p : payments.eft)
    if (!p.complete)
      missing.push_back(p.name +
                        " is paid by EFT but has no complete bank account details: add them to the "
                        "employee, or mark the employee as paid in cash.");
  if (!missing.empty())
    throw ApiError(422, "Some employees' bank account details are missing.", {{"problems", missing}});
  std::string out =
      "Recipient name,Account number,Branch code,Account type,Amount,Own reference,Recipient reference\r\n";
  // Both references belong to the run, so they are worked out once and repeated on each line.
  const std::string own = ownReference(payments.run), theirs = recipientReference(payments.run);
  for (const auto& p : payments.eft)
    out += field(p.accountHolder) + "," + field(p.accountNumber) + "," + field(p.branchCode) + "," +
           field(p.accountType) + "," + money::centsText(p.netCents) + "," + field(own) + "," + field(theirs) + "\r\n";
  return out;
}

std::string fileName(const payroll_runs::Run& run) { return "salaries-" + run.runNumber + ".csv"; }

// Does not throw on incomplete details; each payment carries its complete flag instead.
json toJson(const RunPayments& payments) {
  json eft = json::array(), cash = json::array();
  for (const auto& p : payments.eft) eft.push_back(paymentJson(p));
  for (const auto& p : payments.cash) cash.push_back(paymentJson(p));
  return {{"run_id", payments.run.id},
          {"run_number", payments.run.runNumber},
          {"own_reference", ownReference(payments.run)},
          {"recipient_reference", recipientReference(payments.run)},
          {"eft", eft},
          {"cash", cash},
          {"total_net", money::centsText(payments.totalNetCents)},
          {"eft_total", money::centsText(payments.eftCents)},
          {"cash_total", money::centsText(payments.cashCents)}};
}

}  // namespace vessra::bank_payments
