/*
 * Reads payslips joined with their run and employee, shapes them as JSON and builds the e-mail
 * that carries one. Reads share one column list and one FROM clause; the lines come from a further
 * query per payslip, made before the JSON is built, because toJson chooses between those rows and
 * the older JSON text. Sending is split into steps that the caller puts in order: drafts lists
 * what is waiting, compose builds the message around a finished PDF, and markSent stamps the
 * payslip so that drafts leaves it out. An employee's medical aid member count is kept here too.
 */
#include "domain/payslips.hpp"

#include <cctype>

#include "domain/money.hpp"
#include "domain/payslip_lines.hpp"
#include "domain/portfolios.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::payslips {
namespace {

// The prefixes s, r and e are the aliases set in kFrom, so the two must change together. Name,
// e-mail and occupation come from the payslip row and stay as issued, while the ID number, tax
// number and department are read from the employee record as it is now. Those three are wrapped in
// COALESCE because the employee join may find nothing, and the fields are filled as plain text.
const RecordColumns<Payslip>& columns() {
  static const RecordColumns<Payslip> c = {{"s.id", &Payslip::id},
                                           {"s.portfolio_id", &Payslip::portfolioId},
                                           {"s.payroll_run_id", &Payslip::runId},
                                           {"s.employee_id", &Payslip::employeeId},
                                           {"s.payslip_number", &Payslip::payslipNumber},
                                           {"s.employee_number", &Payslip::employeeNumber},
                                           {"s.first_name", &Payslip::firstName},
                                           {"s.last_name", &Payslip::lastName},
                                           {"s.email", &Payslip::email},
                                           {"s.basic_cents", &Payslip::basic},
                                           {"s.allowances_cents", &Payslip::allowances},
                                           {"s.overtime_cents", &Payslip::overtime},
                                           {"s.overtime_hours_hundredths", &Payslip::overtimeHours},
                                           {"s.commissions_cents", &Payslip::commissions},
                                           {"s.gross_cents", &Payslip::gross},
                                           {"s.paye_cents", &Payslip::paye},
                                           {"s.uif_cents", &Payslip::uif},
                                           {"s.medical_aid_cents", &Payslip::medicalAid},
                                           {"s.pension_cents", &Payslip::pension},
                                           {"s.other_deductions_cents", &Payslip::other},
                                           {"s.total_deductions_cents", &Payslip::totalDeductions},
                                           {"s.net_cents", &Payslip::net},
                                           {"s.uif_employer_cents", &Payslip::uifEmployer},
                                           {"s.sdl_cents", &Payslip::sdl},
                                           {"s.employer_total_cents", &Payslip::employerTotal},
                                           {"s.medical_credit_cents", &Payslip::medicalCredit},
                                           {"s.eti_cents", &Payslip::eti},
                                           {"s.eti_hours_hundredths", &Payslip::etiHours},
                                           {"s.eti_month", &Payslip::etiMonth},
                                           {"s.eti_note", &Payslip::etiNote},
                                           {"s.tax_year", &Payslip::taxYear},
                                           {"s.tax_notice", &Payslip::taxNotice},
                                           {"s.lines", &Payslip::lines},
                                           {"s.status", &Payslip::status},
                                           {"s.sent_at", &Payslip::sentAt},
                                           {"s.created_at", &Payslip::createdAt},
                                           {"s.updated_at", &Payslip::updatedAt},
                                           {"r.run_number", &Payslip::runNumber},
                                           {"r.pay_period_start", &Payslip::periodStart},
                                           {"r.pay_period_end", &Payslip::periodEnd},
                                           {"r.payment_date", &Payslip::paymentDate},
                                           {"r.run_type", &Payslip::runType},
                                           {"r.pay_frequency", &Payslip::payFrequency},
                                           {"s.occupation", &Payslip::occupation},
                                           {"s.reason", &Payslip::reason},
                                           {"s.worked_days", &Payslip::workedDays},
                                           {"s.normal_days", &Payslip::normalDays},
                                           {"s.reverses_payslip_id", &Payslip::reversesPayslipId},
                                           {"COALESCE(e.id_number, '')", &Payslip::idNumber},
                                           {"COALESCE(e.tax_number, '')", &Payslip::taxNumber},
                                           {"COALESCE(e.department, '')", &Payslip::department}};
  return c;
}

// The run is required, the employee is not: a payslip whose employee row is gone is still listed,
// with empty employee details. Both joins also match the portfolio, so a payslip cannot pick up a
// run or an employee from another one.
const char* kFrom =
    " FROM payslips s JOIN payroll_runs r ON r.id = s.payroll_run_id AND r.portfolio_id = s.portfolio_id"
    " LEFT JOIN employees e ON e.id = s.employee_id AND e.portfolio_id = s.portfolio_id";

// Money on the wire is decimal text ("1150.00"), as everywhere in the contract.
json rand(std::int64_t cents) { return money::centsText(cents); }

}  // namespace

// Sorts the line rows into the named lists of the reply and adds the stored totals. The totals
// come from the payslip's columns and are not summed again from the lines, so both must have been
// written to agree. Expects p.rows to be loaded already; when it is empty the lists come from the
// older JSON text.
json toJson(const Payslip& p) {
  // Text that cannot be parsed becomes an empty object, so the lookups below fall back to empty
  // lists and do not throw.
  json lines = json::parse(p.lines, nullptr, false);
  if (!lines.is_object()) lines = json::object();
  json rows = json::array(), allowances = json::array(), deductions = json::array(), employer = json::array();
  json commissions = json::array(), overtime = json::array();
  // Each row goes into the full list of lines and into at most one named list. Basic pay, public
  // holiday pay and tax credits match no branch, so they show only among the full lines; an
  // earning of another kind, apart from commission and overtime, counts as an allowance. Overtime
  // without hours or a rate shows zero in its list but null in the full lines. Its date is the
  // label after the nine characters of "Overtime ", or empty when the label is no longer than
  // that.
  for (const auto& l : p.rows) {
    rows.push_back(payslip_lines::toJson(l));
    json named = {{"name", l.label}, {"kind", l.kind}, {"amount", rand(l.amountCents)}};
    if (l.type == "earning" && l.kind == "commission")
      commissions.push_back({{"id", l.entryId ? json(*l.entryId) : json(nullptr)},
                             {"description", l.label},
                             {"entry_date", l.detail},
                             {"amount", rand(l.amountCents)}});
    else if (l.type == "earning" && l.kind == "overtime")
      overtime.push_back({{"id", l.entryId ? json(*l.entryId) : json(nullptr)},
                          {"date", l.label.size() > 9 ? l.label.substr(9) : std::string()},
                          {"hours", money::formatScaled(l.hours.value_or(0), 2)},
                          {"rate", rand(l.rateCents.value_or(0))},
                          {"amount", rand(l.amountCents)}});
    else if (l.type == "earning" && l.kind != "basic" && l.kind != "public_holiday") allowances.push_back(named);
    else if (l.type == "deduction") deductions.push_back(named);
    else if (l.type == "employer") employer.push_back(named);
  }
  // The choice is made once for the whole payslip, not per list: with rows present, an empty
  // commissions list means there were none, and the older text is not consulted.
  bool fromRows = !p.rows.empty();
  // Here employee_id carries the employee number, the same as employee_number, and the database id
  // is in employee_record_id. The days text is filled only for a part period: 15 days worked out
  // of 22 gives "15 of 22 working days", while 22 of 22 gives an empty string.
  json j = {{"id", p.id},
            {"payslip_number", p.payslipNumber},
            {"payroll_run_id", p.runId},
            {"run_number", p.runNumber},
            {"run_type", p.runType},
            {"pay_frequency", p.payFrequency},
            {"employee_id", p.employeeNumber},
            {"employee_number", p.employeeNumber},
            {"employee_record_id", p.employeeId},
            {"first_name", p.firstName},
            {"last_name", p.lastName},
            {"employee_name", p.firstName + " " + p.lastName},
            {"email", p.email},
            {"occupation", p.occupation},
            {"department", p.department},
            {"id_number", p.idNumber},
            {"tax_number", p.taxNumber},
            {"payment_date", p.paymentDate},
            {"period_start", p.periodStart},
            {"period_end", p.periodEnd},
            {"worked_days", p.workedDays},
            {"normal_days", p.normalDays},
            {"days_text", p.workedDays < p.normalDays
                              ? std::to_string(p.workedDays) + " of " + std::to_string(p.normalDays) + " working days"
                              : std::string()},
            {"reason", p.reason},
            {"reverses_payslip_id", p.reversesPayslipId ? json(*p.reversesPayslipId) : json(nullptr)},
            {"basic_salary", rand(p.basic)},
            {"total_allowances", rand(p.allowances)},
            {"overtime_amount", rand(p.overtime)},
            {"overtime_hours", money::formatScaled(p.overtimeHours, 2)},
            {"commission_amount", rand(p.commissions)},
            {"gross_salary", rand(p.gross)},
            {"tax_deduction", rand(p.paye)},
            {"uif_deduction", rand(p.uif)},
            {"medical_aid_deduction", rand(p.medicalAid)},
            {"pension_deduction", rand(p.pension)},
            {"other_deductions", rand(p.other)},
            {"total_deductions", rand(p.totalDeductions)},
            {"net_salary", rand(p.net)},
            {"medical_tax_credit", rand(p.medicalCredit)},
            {"uif_employer", rand(p.uifEmployer)},
            {"sdl", rand(p.sdl)},
            {"eti", rand(p.eti)},
            {"eti_hours", money::centsText(p.etiHours)},
            {"eti_month", p.etiMonth},
            {"eti_note", p.etiNote},
            {"totals", {{"gross", rand(p.gross)}, {"deductions", rand(p.totalDeductions)}, {"net", rand(p.net)}}},
            {"lines", rows},
            {"allowances", fromRows ? allowances : lines.value("allowances", json::array())},
            {"deductions", fromRows ? deductions : lines.value("deductions", json::array())},
            {"commissions", fromRows ? commissions : lines.value("commissions", json::array())},
            {"overtime", fromRows ? overtime : lines.value("overtime", json::array())},
            {"employer_contributions",
             {{"lines", fromRows ? employer : lines.value("employer_contributions", json::array())},
              {"total", rand(p.employerTotal)}}},
            {"tax_year", p.taxYear},
            {"tax_notice", p.taxNotice},
            {"status", p.status},
            {"sent_at", p.sentAt ? json(*p.sentAt) : json(nullptr)},
            {"currency", "ZAR"},
            {"created_at", p.createdAt},
            {"updated_at", p.updatedAt}};
  return j;
}

// The portfolio is part of the lookup, so an id that belongs to another portfolio is treated the
// same as one that does not exist.
Payslip require(soci::session& sql, std::int64_t portfolioId, std::int64_t payslipId) {
  auto p = requireRow(
      columns().one(sql, std::string(kFrom) + " WHERE s.id = :id AND s.portfolio_id = :p", {payslipId, portfolioId}),
      "Payslip not found");
  // Without this step toJson would take the payslip for one that has no rows and use the older
  // text.
  p.rows = payslip_lines::of(sql, portfolioId, p.id);
  return p;
}

namespace {
// Takes the payslips by value so that it can load the lines into them before they are turned into
// JSON. That costs one query per payslip, so the time grows with the length of the list. The same
// array is returned under "payslips" and "items".
json reply(soci::session& sql, std::vector<Payslip> rows) {
  for (auto& p : rows) p.rows = payslip_lines::of(sql, p.portfolioId, p.id);
  json reply = wire::listReply("payslips", rows);
  reply["items"] = reply["payslips"];
  return reply;
}
}  // namespace

// Newest payment first; the id settles the order of payslips paid on the same day, such as a
// regular and a supplementary one.
json listForEmployee(soci::session& sql, const employees::Employee& e) {
  return reply(sql, columns().all(
                        sql,
                        std::string(kFrom) +
                            " WHERE s.portfolio_id = :p AND s.employee_id = :e ORDER BY r.payment_date DESC, s.id DESC",
                        {e.portfolioId, e.id}));
}

json listAll(soci::session& sql, std::int64_t portfolioId) {
  return reply(
      sql, columns().all(sql, std::string(kFrom) + " WHERE s.portfolio_id = :p ORDER BY r.payment_date DESC, s.id DESC",
                         {portfolioId}));
}

// Waiting means no sent time, whatever the status says. Oldest payment comes first here, the
// reverse of the other lists. The run type is tested as well as the amount, because reversing a
// payslip with a net of -500 gives one of +500, which would pass the amount test alone.
json drafts(soci::session& sql, std::int64_t portfolioId) {
  json r =
      reply(sql, columns().all(sql,
                               std::string(kFrom) + " WHERE s.portfolio_id = :p AND s.sent_at IS NULL AND s.net_cents "
                                                    "> 0 AND r.run_type <> 'reversal' ORDER BY r.payment_date, s.id",
                               {portfolioId}));
  // A third name for the same array, next to "payslips" and "items".
  r["drafts"] = r["items"];
  return r;
}

// Builds the message and changes nothing in the database; recording that it went out is left to
// markSent. A missing address is refused first, as an error on the email field, before any text is
// put together.
MailMessage compose(const Payslip& p, const json& portfolio, std::string pdf) {
  if (p.email.empty()) throw invalidField("email", "This employee has no e-mail address.");
  std::string business = portfolio.value("trading_name", "");
  // The trading name is preferred, and the registered name of the portfolio stands in when it is
  // absent or empty.
  if (business.empty()) business = portfolio.value("name", "");
  // The figures are the stored totals in cents, written as decimal text. A tax notice gets its
  // full stop and blank line here, so it is stored without them; an empty one leaves no gap.
  std::string body = "Hello " + p.firstName + ",\n\nYour payslip " + p.payslipNumber + " from " + business + " for " +
                     p.periodStart + " to " + p.periodEnd + ", paid on " + p.paymentDate + ":\n\n" + "Gross pay: R " +
                     money::centsText(p.gross) + "\nPAYE: R " + money::centsText(p.paye) + "\nUIF: R " +
                     money::centsText(p.uif) + "\nTotal deductions: R " + money::centsText(p.totalDeductions) +
                     "\nNet pay: R " + money::centsText(p.net) + "\n\n" +
                     (p.taxNotice.empty() ? "" : p.taxNotice + ".\n\n") +
                     "The full payslip is attached as a PDF. Please report any discrepancy to your payroll "
                     "administrator.\n\n" +
                     business + "\n";
  MailMessage m{p.email, mailSubject("Payslip ", p.payslipNumber + " from " + business), body};
  // The PDF is moved into the attachment to avoid copying it, so pdf must not be read after this.
  m.attachments.push_back({pdfFileName(p), "application/pdf", std::move(pdf)});
  return m;
}

// Replaces each character other than a letter, digit, hyphen, underscore or dot, so that a slash
// or a space in a payslip number cannot end up in the file name: "A/1 B" becomes
// "payslip-A_1_B.pdf". An empty number falls back to the id, so id 42 gives "payslip-42.pdf".
std::string pdfFileName(const Payslip& p) {
  std::string name;
  // The cast to unsigned char is needed because isalnum is undefined for negative values, which
  // the bytes of accented letters can be where char is signed.
  for (char c : p.payslipNumber)
    name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
  return "payslip-" + (name.empty() ? std::to_string(p.id) : name) + ".pdf";
}

// Sets the status and the time together, since drafts goes by the time alone. Nothing checks for
// an earlier sending, so sending again replaces the first time with the latest.
void markSent(soci::session& sql, std::int64_t portfolioId, std::int64_t payslipId) {
  applyPatch(sql, RowRef{"payslips", payslipId, portfolioId, "Payslip not found"},
             Columns().set("status", std::string("sent")).set("sent_at", nowIso()));
}

// The query goes by the employee's database id, but the reply names the employee by number, as the
// payslip JSON does.
json taxProfile(soci::session& sql, const employees::Employee& e) {
  std::int64_t members = selectNumber(
      sql, "SELECT medical_aid_members FROM employee_tax_profiles WHERE employee_id = :e AND portfolio_id = :p",
      {e.id, e.portfolioId});
  return {{"employee_id", e.employeeNumber}, {"medical_aid_members", members}};
}

// Tries the update first and inserts only when it touched no row, so an employee's first save
// creates the profile and later ones change it. The count is stored as given, which leaves its
// range to the caller.
json setTaxProfile(soci::session& sql, const employees::Employee& e, std::int64_t members) {
  if (execute(sql,
              "UPDATE employee_tax_profiles SET medical_aid_members = :m, updated_at = :t "
              "WHERE employee_id = :e AND portfolio_id = :p",
              {members, nowIso(), e.id, e.portfolioId}) == 0)
    insertRecord(
        sql, "employee_tax_profiles",
        Columns().set("portfolio_id", e.portfolioId).set("employee_id", e.id).set("medical_aid_members", members));
  // Answers from the table and not from the argument, so the caller gets what was stored, in the
  // same form as a plain read.
  return taxProfile(sql, e);
}

}  // namespace vessra::payslips
