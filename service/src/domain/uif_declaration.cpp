/*
 * Turns a month's payslips into the text of a declaration file. `employeesOf` adds up payslips per
 * employee and looks up personal, status and termination details; `records` turns that list into
 * coded records with running totals, without touching the database; `write` renders them as bytes.
 * `nextFileName` stands apart from this path: it checks the employer's reference, inserts a row
 * for the file and returns its name. Money stays in whole cents until a record is filled.
 */
#include "domain/uif_declaration.hpp"

#include <algorithm>
#include <map>
#include <tuple>

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/employee_pay_details.hpp"
#include "domain/employee_terminations.hpp"
#include "domain/employees.hpp"
#include "domain/repository.hpp"
#include "domain/tax_references.hpp"

namespace vessra::uif_declaration {
namespace {

// Drops the dashes, so "2024-03-05" becomes "20240305". An empty date stays empty, which is how an
// employee without an end date gets an empty field.
std::string compactDate(const std::string& iso) {
  std::string out;
  for (char c : iso)
    if (c != '-') out += c;
  return out;
}

// Steps forward from the 1st until the next day falls in another month, so leap years need no
// special case: "2024-02" stops at 2024-02-29. The parse result is dereferenced unchecked, so the
// month must already be validated, as `employeesOf` does.
std::string monthEnd(const std::string& month) {
  auto first = calendar::parse(month + "-01");
  auto d = *first;
  for (int i = 0; i < 31; ++i) {
    auto next = calendar::addDays(d, 1);
    if (calendar::format(next).substr(0, 7) != month) break;
    d = next;
  }
  return calendar::format(d);
}

}  // namespace

// Adding 50 before the integer division rounds to the nearest cent: 12349 gives 123 and 12350
// gives 124. This is one party's share; `records` doubles it.
std::int64_t contributionCents(std::int64_t remuneration) { return (remuneration + 50) / 100; }

std::vector<EmployeeMonth> employeesOf(soci::session& sql, std::int64_t portfolioId, const std::string& month) {
  if (month.size() != 7 || !calendar::parse(month + "-01")) throw invalidField("month", "Choose the month as YYYY-MM.");
  const std::string start = month + "-01", end = monthEnd(month);
  // Keyed by employee so that several payslips in the month, from different runs, add up to one
  // entry.
  std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> paid;  // employee -> gross, UIF deducted
  std::vector<SqlSlot> into(3);
  for (auto& s : into) s.kind = SqlSlot::Kind::Number;
  // The run's payment date decides the month, with both ends included.
  selectInto(sql,
             "SELECT s.employee_id, s.gross_cents, s.uif_cents FROM payslips s "
             "JOIN payroll_runs r ON r.id = s.payroll_run_id WHERE s.portfolio_id = :p "
             "AND r.status IN ('processed', 'reversed') AND r.payment_date >= :s AND r.payment_date <= :e",
             {portfolioId, start, end}, into, [&] {
               auto& [gross, uif] = paid[into[0].number];
               gross += into[1].number;
               uif += into[2].number;
             });
  std::vector<EmployeeMonth> out;
  for (const auto& [id, sums] : paid) {
    if (sums.first <= 0) continue;  // reversed in full
    auto e = employees::require(sql, portfolioId, id);
    EmployeeMonth m;
    m.employeeId = id;
    m.employeeNumber = e.employeeNumber;
    m.surname = e.lastName;
    m.firstNames = e.firstName;
    // Just one of the two identity fields is filled; the other stays empty and goes into the
    // record that way.
    if (e.idType == "passport") m.passportNumber = e.passportNumber;
    else m.idNumber = e.idNumber;
    m.dateOfBirth = employees::dateOfBirth(e).value_or("");
    m.startDate = e.startDate;
    m.grossCents = sums.first;
    // Decided by what was actually deducted over the month, not by a setting on the employee.
    m.contributes = sums.second > 0;
    m.statusCode = employee_pay_details::get(sql, portfolioId, id).employmentStatus;
    // ISO dates compare correctly as text. For March 2024, a last day of 2024-03-31 replaces the
    // status and sets the end date, while 2024-04-05 leaves the current employment status and an
    // empty end date.
    if (auto t = employees::findTermination(sql, portfolioId, id); t && t->lastDayWorked <= end) {
      m.statusCode = t->uifStatusCode;
      m.endDate = t->lastDayWorked;
    }
    out.push_back(m);
  }
  // The id breaks ties between employees with equal names, so the order is the same on each run.
  std::sort(out.begin(), out.end(), [](const EmployeeMonth& a, const EmployeeMonth& b) {
    return std::tie(a.surname, a.firstNames, a.employeeId) < std::tie(b.surname, b.firstNames, b.employeeId);
  });
  return out;
}

// The month must be "YYYY-MM", because the period is cut out by position: "2024-03" becomes
// "202403". The creator record comes first and the employer record last, since its totals are
// known only after the employees have been gone through.
std::vector<code_records::Record> records(const payroll_employer::Employer& e, const std::string& month,
                                          const std::vector<EmployeeMonth>& employees, bool test) {
  const std::string period = month.substr(0, 4) + month.substr(5, 2);
  std::vector<code_records::Record> out;
  code_records::Record creator;
  creator.text(8000, "UICR")
      .text(8010, "U1")
      .text(8015, "E03")
      .text(8020, e.uifReference)
      .text(8030, test ? "TEST" : "LIVE")
      .text(8040, e.contactName)
      .number(8050, e.contactPhone)
      .text(8060, e.contactEmail)
      .number(8070, period);
  out.push_back(creator);
  std::int64_t gross = 0, uifRemuneration = 0, contributions = 0;
  for (const auto& m : employees) {
    // Gross of 2000000 cents is capped at 1771200, and the contribution is 17712 * 2 = 35424.
    // Someone who does not contribute gets 0 for both but still counts in the gross total.
    const std::int64_t capped = m.contributes ? std::min(m.grossCents, kCeilingCents) : 0;
    // Each share is rounded before doubling, so 12350 gives 124 * 2 = 248 rather than the 247 that
    // 2 % in one step would give.
    const std::int64_t contribution = m.contributes ? contributionCents(capped) * 2 : 0;
    // The totals add the same rounded cents that go into the employee records, so the employer
    // record agrees with their sum.
    gross += m.grossCents;
    uifRemuneration += capped;
    contributions += contribution;
    code_records::Record r;
    r.text(8001, "UIWK")
        .text(8110, e.uifReference)
        .number(8200, m.idNumber)
        .text(8210, m.passportNumber)
        .text(8220, m.employeeNumber)
        .text(8230, m.surname)
        .text(8240, m.firstNames)
        .number(8250, compactDate(m.dateOfBirth))
        .number(8260, compactDate(m.startDate))
        .number(8270, compactDate(m.endDate))
        .number(8280, m.statusCode)
        .number(8290, m.contributes ? "" : "01")
        .number(8300, code_records::randsAndCents(m.grossCents))
        .number(8310, code_records::randsAndCents(capped))
        .number(8320, code_records::randsAndCents(contribution));
    out.push_back(r);
  }
  code_records::Record employer;
  employer.text(8002, "UIEM")
      .text(8115, e.uifReference)
      .number(8120, e.payeReference)
      .number(8130, code_records::randsAndCents(gross))
      .number(8135, code_records::randsAndCents(uifRemuneration))
      .number(8140, code_records::randsAndCents(contributions))
      .number(8150, std::to_string(employees.size()));
  out.push_back(employer);
  return out;
}

// Walks the UTF-8 input one character at a time, so a multi-byte character gives a single output
// byte.
std::string latin1(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    unsigned cp = 0;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      // Joins five bits of the first byte with six of the second: "é" (C3 A9) becomes E9. Two-byte
      // characters above FF turn into "?" below.
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      // Three-byte characters lie beyond ISO-8859-1, so any value over FF will do to select the
      // "?".
      cp = 0x100;
      len = 3;
    } else {
      cp = 0x100;
      len = 4;
    }
    out += cp <= 0xFF ? static_cast<char>(cp) : '?';
    i += len;
  }
  return out;
}

std::string write(const std::vector<code_records::Record>& records) {
  std::string out;
  for (const auto& r : records) out += latin1(r.line()) + "\r\n";
  return out;
}

std::string nextFileName(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                         const payroll_employer::Employer& e, const std::string& month) {
  // Checked before the insert, so a refused reference uses up no number.
  if (auto problem = tax_references::uifProblem(e.uifReference); !problem.empty())
    throw ApiError(422, "Enter the employer's UIF reference in Payroll settings first.",
                   {{"uif_reference", nlohmann::json::array({problem})}});
  std::int64_t n =
      selectNumber(sql, "SELECT COALESCE(MAX(running_number), 0) FROM uif_declaration_files WHERE portfolio_id = :p",
                   {portfolioId}) +
      1;
  // The name carries the last three digits while the row keeps the full number: 7 gives "007" and
  // 1007 gives "007" too. The remainder has at most three digits, so the padding length cannot go
  // negative.
  std::string number = std::to_string(n % 1000);
  number.insert(0, 3 - number.size(), '0');
  std::string name = e.uifReference + "." + number;
  insertRecord(sql, "uif_declaration_files",
               Columns()
                   .set("portfolio_id", portfolioId)
                   .set("period", month.substr(0, 4) + month.substr(5, 2))
                   .set("running_number", n)
                   .set("file_name", name)
                   .set("created_by", userId));
  return name;
}

}  // namespace vessra::uif_declaration
