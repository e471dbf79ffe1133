/*
 * Makes employees' yearly or half-yearly tax certificates from the payslips paid in a period and
 * reads them back. Generating groups payslip lines by employee, adds them up under source codes,
 * derives the certificate kind from those sums and stores particulars and amounts together as one
 * JSON text. Reading rebuilds a certificate from that text, so it shows what was true when it was
 * made, not the employee's present details. Generating again marks the period's earlier
 * certificates as superseded and adds new ones under new sequence numbers, so old ones can still
 * be fetched by id.
 */
#include "domain/tax_certificates.hpp"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "core/api_error.hpp"
#include "domain/employee_pay_details.hpp"
#include "domain/employees.hpp"
#include "domain/money.hpp"
#include "domain/pay_kinds.hpp"
#include "domain/repository.hpp"
#include "domain/tax_references.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::tax_certificates {
using nlohmann::json;
namespace {

// The codes amountsOf adds up into 3699 and, in the list below, into 4497. A code in neither list,
// such as 4116, still appears on the certificate but enters neither total.
const std::vector<std::string> kTaxableIncome = {"3601", "3605", "3606", "3607", "3701", "3713", "3801", "3810"};
const std::vector<std::string> kDeductions = {"4001", "4003", "4005", "4006", "4472", "4473", "4474"};

// A stored certificate as the table holds it, with content still as JSON text; fromRow unpacks it.
// An empty supersededAt marks a certificate that is still current.
struct Row {
  std::int64_t id = 0, employeeId = 0, year = 0, sequence = 0;
  std::string period, number, kind, reasonCode, content, createdAt;
  std::optional<std::string> supersededAt;
};

// The employee id may be NULL in the table and is then read as 0; the particulars in content still
// say whom the certificate is about.
const RecordColumns<Row>& columns() {
  static const RecordColumns<Row> c = {{"id", &Row::id},
                                       {"COALESCE(employee_id, 0)", &Row::employeeId},
                                       {"tax_year", &Row::year},
                                       {"sequence", &Row::sequence},
                                       {"period", &Row::period},
                                       {"certificate_number", &Row::number},
                                       {"kind", &Row::kind},
                                       {"reason_code", &Row::reasonCode},
                                       {"content", &Row::content},
                                       {"created_at", &Row::createdAt},
                                       {"superseded_at", &Row::supersededAt}};
  return c;
}

// Used both for the stored content and for the response. The keys must stay the ones
// particularsFrom reads, or certificates already stored would lose those details. The employee id
// is left out because the row has its own column for it.
json particularsJson(const Particulars& p) {
  return {{"employee_number", p.employeeNumber},
          {"surname", p.surname},
          {"first_names", p.firstNames},
          {"initials", p.initials},
          {"id_number", p.idNumber},
          {"passport_number", p.passportNumber},
          {"date_of_birth", p.dateOfBirth},
          {"tax_number", p.taxNumber},
          {"address",
           {{"unit", p.address.unit},
            {"street_number", p.address.streetNumber},
            {"street", p.address.street},
            {"suburb", p.address.suburb},
            {"city", p.address.city},
            {"postal_code", p.address.postalCode}}},
          {"period_start", p.periodStart},
          {"period_end", p.periodEnd},
          {"periods_in_year", p.periodsInYear},
          {"periods_worked", p.periodsWorked},
          {"payment_method", p.paymentMethod},
          {"account_type", p.accountType},
          {"account_number", p.accountNumber},
          {"branch_code", p.branchCode},
          {"bank_name", p.bankName},
          {"account_holder", p.accountHolder}};
}

// Reverses particularsJson. A missing key gives a default, so content stored without it still
// loads: 12 periods in the year, none worked, payment by eft and empty text elsewhere. A key
// holding the wrong type throws.
Particulars particularsFrom(const json& j, std::int64_t employeeId) {
  Particulars p;
  p.employeeId = employeeId;
  auto s = [&](const char* k) { return j.value(k, std::string()); };
  p.employeeNumber = s("employee_number");
  p.surname = s("surname");
  p.firstNames = s("first_names");
  p.initials = s("initials");
  p.idNumber = s("id_number");
  p.passportNumber = s("passport_number");
  p.dateOfBirth = s("date_of_birth");
  p.taxNumber = s("tax_number");
  // Checked first because value() throws when called on something that is not an object.
  if (j.contains("address") && j["address"].is_object()) {
    const json& a = j["address"];
    p.address = {a.value("unit", ""),   a.value("street_number", ""), a.value("street", ""),
                 a.value("suburb", ""), a.value("city", ""),          a.value("postal_code", "")};
  }
  p.periodStart = s("period_start");
  p.periodEnd = s("period_end");
  p.periodsInYear = j.value("periods_in_year", std::int64_t{12});
  p.periodsWorked = j.value("periods_worked", std::int64_t{0});
  p.paymentMethod = j.value("payment_method", std::string("eft"));
  p.accountType = s("account_type");
  p.accountNumber = s("account_number");
  p.branchCode = s("branch_code");
  p.bankName = s("bank_name");
  p.accountHolder = s("account_holder");
  return p;
}

Certificate fromRow(const Row& r) {
  Certificate c;
  c.id = r.id;
  c.employeeId = r.employeeId;
  c.year = r.year;
  c.sequence = r.sequence;
  c.period = r.period;
  c.number = r.number;
  c.kind = r.kind;
  c.reasonCode = r.reasonCode;
  c.supersededAt = r.supersededAt;
  c.createdAt = r.createdAt;
  // Throws if the stored text is not valid JSON. Missing sections, by contrast, are read as empty
  // objects below.
  json content = json::parse(r.content);
  const json employee = content.value("employee", json::object());
  c.employee = particularsFrom(employee, r.employeeId);
  // Held in a variable because items() only refers to its object; looping over a temporary
  // directly could leave the loop with a dangling reference.
  const json amounts = content.value("amounts", json::object());
  for (const auto& [code, cents] : amounts.items()) c.amounts[code] = cents.get<std::int64_t>();
  return c;
}

// Takes the first letter of each part split by spaces or hyphens, in upper case: "Anna-Marie jo"
// gives "AMJ". A part that starts with something other than a letter gives no initial, since start
// is cleared after its first character.
std::string initialsOf(const std::string& names) {
  std::string out;
  bool start = true;
  for (char ch : names) {
    if (ch == ' ' || ch == '-') {
      start = true;
      continue;
    }
    // The casts matter: isalpha and toupper are undefined for negative char values.
    if (start && std::isalpha(static_cast<unsigned char>(ch)))
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    start = false;
  }
  return out;
}

Particulars particularsOf(soci::session& sql, std::int64_t portfolioId, const employees::Employee& e, const Period& p) {
  Particulars out;
  out.employeeId = e.id;
  out.employeeNumber = e.employeeNumber;
  out.surname = e.lastName;
  out.firstNames = e.firstName;
  out.initials = initialsOf(e.firstName);
  // Only the number that belongs to the employee's id type is filled in; the other stays empty.
  if (e.idType == "passport") out.passportNumber = e.passportNumber;
  else out.idNumber = e.idNumber;
  out.dateOfBirth = employees::dateOfBirth(e).value_or("");
  out.taxNumber = e.taxNumber;
  auto d = employee_pay_details::get(sql, portfolioId, e.id);
  out.address = d.address;
  out.paymentMethod = d.paymentMethod;
  out.accountType = d.accountType;
  out.accountNumber = d.accountNumber;
  out.branchCode = d.branchCode;
  out.bankName = d.bankName;
  out.accountHolder = d.accountHolder;
  // Cuts the employment down to the period. Dates written YYYY-MM-DD sort as text, so a start on
  // 2026-06-15 wins over the 2026-03-01 on which tax year 2027 begins. No end date means the
  // period's own end.
  out.periodStart = std::max(e.startDate, p.start());
  out.periodEnd = e.endDate.empty() ? p.end() : std::min(e.endDate, p.end());
  out.periodsInYear = payslips::periodsPerYear(e.payFrequency);
  // Counts payslips of regular runs that are still processed, so extra runs and reversed ones do
  // not raise the number of periods worked. The payment date decides which period a payslip falls
  // in.
  out.periodsWorked = selectNumber(sql,
                                   "SELECT COUNT(*) FROM payslips s JOIN payroll_runs r ON r.id = s.payroll_run_id "
                                   "WHERE s.portfolio_id = :p AND s.employee_id = :e AND r.status = 'processed' "
                                   "AND r.run_type = 'regular' AND r.payment_date >= :s AND r.payment_date <= :t",
                                   {portfolioId, e.id, p.start(), p.end()});
  return out;
}

}  // namespace

// A tax year is named after the year it ends in: 2027 starts on 2026-03-01.
std::string Period::start() const { return std::to_string(year - 1) + "-03-01"; }
std::string Period::end() const {
  if (kind == "interim") return std::to_string(year - 1) + "-08-31";
  // The annual period ends on the last day of February: 2028 gives the 29th, while 2100, divisible
  // by 100 but not by 400, gives the 28th.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return std::to_string(year) + (leap ? "-02-29" : "-02-28");
}
std::string Period::code() const { return kind == "interim" ? "08" : "02"; }
// Year and month of the period's end: for 2027, "202608" for interim and "202702" for annual.
std::string Period::reconciliationMonth() const {
  return kind == "interim" ? std::to_string(year - 1) + "08" : std::to_string(year) + "02";
}

// The methods of Period treat any kind other than "interim" as annual, so a period built from
// input should come through here, where unknown kinds are refused.
Period period(std::int64_t year, const std::string& kind) {
  if (year < 2000 || year > 2100) throw invalidField("year", "Enter the year of assessment, such as 2027.");
  if (kind != "interim" && kind != "annual")
    throw invalidField("period", "Choose the interim (March to August) or the annual (March to February) period.");
  return {year, kind};
}

// Sums one employee's lines by source code. The kinds with fixed codes are tested before the
// line's type, so a paye line goes to 4102 whatever its type says. Totals follow once all lines
// are in.
std::map<std::string, std::int64_t> amountsOf(const std::vector<payslips::Line>& lines) {
  std::map<std::string, std::int64_t> a;
  std::int64_t nonTaxable = 0;
  for (const auto& l : lines) {
    if (l.kind == "paye") {
      a["4102"] += l.amountCents;
    } else if (l.kind == "uif" || l.kind == "uif_employer") {
      // Both shares go under one code: 17712 cents from the employee and 17712 from the employer
      // make 35424.
      a["4141"] += l.amountCents;
    } else if (l.kind == "sdl") {
      a["4142"] += l.amountCents;
    } else if (l.kind == "medical_credit") {
      a["4116"] += l.amountCents;
    } else if (l.type == "earning") {
      // Non-taxable pay gets no code of its own; it counts only in the total 3696 and stays out of
      // 3699.
      if (pay_kinds::nonTaxable(l.kind)) {
        nonTaxable += l.amountCents;
        continue;
      }
      // An earning without a source code falls back to 3713, so it still counts as taxable income.
      // Deductions and employer contributions without a code are left out instead.
      auto code = pay_kinds::sourceCode(pay_kinds::earningKinds(), l.kind);
      a[code.empty() ? "3713" : code] += l.amountCents;
    } else if (l.type == "deduction") {
      auto code = pay_kinds::sourceCode(pay_kinds::deductionKinds(), l.kind);
      if (!code.empty()) a[code] += l.amountCents;
    } else if (l.type == "employer") {
      // A medical contribution of 150000 cents is booked twice, under 4474 and 3810, and so raises
      // both 4497 and 3699 by that amount.
      auto code = pay_kinds::sourceCode(pay_kinds::contributionKinds(), l.kind);
      if (code.empty()) continue;
      a[code] += l.amountCents;
      // The employer's medical scheme contributions are a fringe benefit of the employee too.
      if (code == "4474") a["3810"] += l.amountCents;
    }
  }
  std::int64_t taxable = 0, deductions = 0;
  // Testing count first keeps the lookup from inserting codes that had no lines.
  for (const auto& c : kTaxableIncome) taxable += a.count(c) ? a[c] : 0;
  for (const auto& c : kDeductions) deductions += a.count(c) ? a[c] : 0;
  a["3699"] = taxable;
  a["3696"] = nonTaxable;
  a["4497"] = deductions;
  // The total of the tax and levy codes: 500000 in 4102, 35424 in 4141 and 25000 in 4142 give
  // 560424. The credit in 4116 is not part of it.
  a["4149"] = (a.count("4102") ? a["4102"] : 0) + (a.count("4115") ? a["4115"] : 0) +
              (a.count("4141") ? a["4141"] : 0) + (a.count("4142") ? a["4142"] : 0);
  // Drops codes that came to zero, computed totals included. When all lines cancel out the map
  // ends up empty, which is how generate knows to skip the employee. Erasing returns the next
  // iterator, so the loop advances only when it keeps an entry.
  for (auto it = a.begin(); it != a.end();) it = it->second == 0 ? a.erase(it) : std::next(it);
  return a;
}

// Any positive tax in 4102 and 4115 together makes an IRP5, which has no reason code. Without it
// the certificate is an IT3(a), with reason 02 if there was taxable income and 04 if not.
std::pair<std::string, std::string> kindOf(const std::map<std::string, std::int64_t>& amounts) {
  auto at = [&](const char* c) { return amounts.count(c) ? amounts.at(c) : 0; };
  if (at("4102") + at("4115") > 0) return {"IRP5", ""};
  return {"IT3(a)", at("3699") > 0 ? "02" : "04"};
}

// Pads the sequence with zeros to 30 characters in all. A ten-character reference, the year and
// the period code take 16, so sequence 7 becomes 13 zeros and a 7. The size test keeps the
// unsigned subtraction from wrapping; a longer number is left unpadded.
std::string certificateNumber(const std::string& paye, const Period& p, std::int64_t sequence) {
  std::string head = paye + std::to_string(p.year) + p.code();
  std::string unique = std::to_string(sequence);
  if (head.size() + unique.size() < 30) unique.insert(0, 30 - head.size() - unique.size(), '0');
  return head + unique;
}

// Both refusals, a bad PAYE reference and a period without payslips, come before the first write,
// so a failed call leaves the current certificates as they were.
std::vector<Certificate> generate(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const Period& p) {
  auto employer = payroll_employer::get(sql, portfolioId);
  if (auto problem = tax_references::payeProblem(employer.payeReference); !problem.empty())
    throw ApiError(422,
                   "Enter the employer's PAYE reference in Payroll settings first: it leads every certificate "
                   "number.",
                   {{"paye_reference", json::array({problem})}});
  // Every line of the payslips paid in the period, by employee.
  std::map<std::int64_t, std::vector<payslips::Line>> byEmployee;
  // One slot per selected column, in the same order and of matching kind. The callback reads them
  // for each row, so a change to the SELECT must be made here and there too.
  std::vector<SqlSlot> into(4);
  into[0].kind = SqlSlot::Kind::Number;
  into[1].kind = SqlSlot::Kind::Text;
  into[2].kind = SqlSlot::Kind::Text;
  into[3].kind = SqlSlot::Kind::Number;
  // Lines of runs marked reversed are read as well, unlike in the count of periods worked.
  selectInto(sql,
             "SELECT s.employee_id, l.type, l.kind, l.amount_cents FROM payslip_lines l "
             "JOIN payslips s ON s.id = l.payslip_id JOIN payroll_runs r ON r.id = s.payroll_run_id "
             "WHERE l.portfolio_id = :p AND s.portfolio_id = :p2 AND r.status IN ('processed', 'reversed') "
             "AND r.payment_date >= :s AND r.payment_date <= :e ORDER BY s.employee_id, l.id",
             {portfolioId, portfolioId, p.start(), p.end()}, into, [&] {
               payslips::Line l;
               l.type = into[1].text;
               l.kind = into[2].text;
               l.amountCents = into[3].number;
               byEmployee[into[0].number].push_back(l);
             });
  if (byEmployee.empty())
    throw ApiError(422, "No processed payslips were paid from " + p.start() + " to " + p.end() + ".");
  const std::string now = nowIso();
  // Must run before the inserts: the new rows have the same year and period and no superseded
  // date, so a later update would retire them too.
  execute(sql,
          "UPDATE tax_certificates SET superseded_at = :t, updated_at = :t2 WHERE portfolio_id = :p "
          "AND tax_year = :y AND period = :k AND superseded_at IS NULL",
          {now, now, portfolioId, p.year, p.kind});
  // Taken over the whole portfolio, with all years and superseded certificates, so a number in the
  // table is not given out again: after 12 comes 13, even for another period.
  std::int64_t sequence = selectNumber(
      sql, "SELECT COALESCE(MAX(sequence), 0) FROM tax_certificates WHERE portfolio_id = :p", {portfolioId});
  for (const auto& [employeeId, lines] : byEmployee) {
    auto amounts = amountsOf(lines);
    if (amounts.empty()) continue;  // everything paid was reversed
    auto e = employees::require(sql, portfolioId, employeeId);
    auto [kind, reason] = kindOf(amounts);
    // Freezes the employee's details as they are now; later changes to the employee do not reach
    // this certificate.
    json content = {{"employee", particularsJson(particularsOf(sql, portfolioId, e, p))}, {"amounts", amounts}};
    // Raised only after the skip above, so an employee without amounts leaves no gap in the
    // numbers.
    ++sequence;
    insertRecord(sql, "tax_certificates",
                 Columns()
                     .set("portfolio_id", portfolioId)
                     .set("employee_id", employeeId)
                     .set("tax_year", p.year)
                     .set("period", p.kind)
                     .set("sequence", sequence)
                     .set("certificate_number", certificateNumber(employer.payeReference, p, sequence))
                     .set("kind", kind)
                     .set("reason_code", reason)
                     .set("content", content.dump())
                     .set("created_by", userId));
  }
  return current(sql, portfolioId, p);
}

std::vector<Certificate> current(soci::session& sql, std::int64_t portfolioId, const Period& p) {
  std::vector<Certificate> out;
  for (const auto& r : columns().all(sql,
                                     " FROM tax_certificates WHERE portfolio_id = :p AND tax_year = :y AND period = :k "
                                     "AND superseded_at IS NULL ORDER BY sequence",
                                     {portfolioId, p.year, p.kind}))
    out.push_back(fromRow(r));
  // Sorted here because the names lie inside the JSON content, where the query does not reach
  // them. The stable sort keeps people with equal names in sequence order.
  std::stable_sort(out.begin(), out.end(), [](const Certificate& a, const Certificate& b) {
    return std::tie(a.employee.surname, a.employee.firstNames) < std::tie(b.employee.surname, b.employee.firstNames);
  });
  return out;
}

// Does not filter on superseded_at, so an older certificate can still be opened by its id.
Certificate require(soci::session& sql, std::int64_t portfolioId, std::int64_t certificateId) {
  return fromRow(requireRow(
      columns().one(sql, " FROM tax_certificates WHERE id = :id AND portfolio_id = :p", {certificateId, portfolioId}),
      "Certificate not found"));
}

// Amounts go out as text made from the cents, and an empty reason code as null.
nlohmann::json toJson(const Certificate& c) {
  json amounts = json::object();
  for (const auto& [code, cents] : c.amounts) amounts[code] = money::centsText(cents);
  return {{"id", c.id},
          {"employee_id", c.employeeId},
          {"year", c.year},
          {"period", c.period},
          {"certificate_number", c.number},
          {"kind", c.kind},
          {"reason_code", c.reasonCode.empty() ? json(nullptr) : json(c.reasonCode)},
          {"employee", particularsJson(c.employee)},
          {"employee_name", c.employee.firstNames + " " + c.employee.surname},
          {"amounts", amounts},
          {"superseded", c.supersededAt.has_value()},
          {"created_at", c.createdAt}};
}

// Writes IT3a without the brackets of the stored kind, keeping them out of the file name.
std::string pdfFileName(const Certificate& c) {
  return std::string(c.kind == "IRP5" ? "IRP5" : "IT3a") + "-" + c.number + ".pdf";
}

}  // namespace vessra::tax_certificates
