/*
 * Creates payroll runs and turns a draft into issued payslips. Processing claims the run by
 * changing its status, gathers salary, pay items, overtime and commissions into one input per
 * employee, and computes everybody's pay before writing any payslip, because the levy depends on
 * the gross of the whole run. It then marks the overtime and commissions it used as paid, stores
 * the totals and hands the run to the postings. The claim and all later writes depend on each
 * other, so the caller needs one transaction around them. Money is held in whole cents and becomes
 * text only in toJson.
 */
#include "domain/payroll_runs.hpp"

#include <algorithm>
#include <map>
#include <mutex>

#include "domain/eti.hpp"
#include "domain/holidays.hpp"
#include "domain/identity_numbers.hpp"
#include "domain/money.hpp"
#include "domain/pay_bounds.hpp"
#include "domain/payroll_run_rows.hpp"
#include "domain/payslips_compute.hpp"
#include "domain/postings.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::payroll_runs {
namespace {

using rows::insertPayslip;
using rows::Staff;
using rows::staffColumns;

// The incentive total is not a stored column: it is summed from the payslips at each read, and is
// 0 for a run that has none. The subselect refers to payroll_runs by name, so queries using these
// columns must not give that table an alias.
const RecordColumns<Run>& columns() {
  static const RecordColumns<Run> c = {{"id", &Run::id},
                                       {"portfolio_id", &Run::portfolioId},
                                       {"run_number", &Run::runNumber},
                                       {"pay_period_start", &Run::periodStart},
                                       {"pay_period_end", &Run::periodEnd},
                                       {"payment_date", &Run::paymentDate},
                                       {"status", &Run::status},
                                       {"total_gross_cents", &Run::totalGross},
                                       {"total_deductions_cents", &Run::totalDeductions},
                                       {"total_net_cents", &Run::totalNet},
                                       {"total_employer_cents", &Run::totalEmployer},
                                       {"payslip_count", &Run::payslipCount},
                                       {"tax_year", &Run::taxYear},
                                       {"tax_notice", &Run::taxNotice},
                                       {"notes", &Run::notes},
                                       {"created_by", &Run::createdBy},
                                       {"created_by_name", &Run::createdByName},
                                       {"processed_at", &Run::processedAt},
                                       {"created_at", &Run::createdAt},
                                       {"updated_at", &Run::updatedAt},
                                       {"pay_frequency", &Run::payFrequency},
                                       {"run_type", &Run::runType},
                                       {"reversal_reason", &Run::reversalReason},
                                       {"tax_table", &Run::taxTable},
                                       {"reverses_run_id", &Run::reversesRunId},
                                       {"reversed_by_run_id", &Run::reversedByRunId},
                                       {"(SELECT CAST(COALESCE(SUM(s.eti_cents), 0) AS BIGINT) FROM payslips s"
                                        " WHERE s.payroll_run_id = payroll_runs.id)",
                                        &Run::totalEti}};
  return c;
}

// One active pay item of one employee, with any override already applied.
struct AssignedItem {
  std::int64_t employeeId = 0;
  std::string kind, name, calcType, basis, taxKind;
  std::int64_t value = 0;
};

// The calculation type and the value fall back to the item type separately: an assignment with
// override_hundredths 5000 and no override_type keeps the type's own way of calculating and
// changes only the figure. The query has to name the assignment a and the item type t.
const RecordColumns<AssignedItem>& itemColumns() {
  static const RecordColumns<AssignedItem> c = {
      {"a.employee_id", &AssignedItem::employeeId},
      {"a.kind", &AssignedItem::kind},
      {"t.name", &AssignedItem::name},
      {"COALESCE(a.override_type, t.calc_type)", &AssignedItem::calcType},
      {"t.basis", &AssignedItem::basis},
      {"COALESCE(a.override_hundredths, t.value_hundredths)", &AssignedItem::value},
      {"t.tax_kind", &AssignedItem::taxKind}};
  return c;
}

// Hours and rate are in hundredths, so one and a half hours is 150.
struct OvertimeRow {
  std::int64_t id = 0, employeeId = 0, hours = 0, rate = 0;
  std::string date, rateMode;
};

const RecordColumns<OvertimeRow>& overtimeColumns() {
  static const RecordColumns<OvertimeRow> c = {{"id", &OvertimeRow::id},
                                               {"employee_id", &OvertimeRow::employeeId},
                                               {"hours_hundredths", &OvertimeRow::hours},
                                               {"rate_hundredths", &OvertimeRow::rate},
                                               {"entry_date", &OvertimeRow::date},
                                               {"rate_mode", &OvertimeRow::rateMode}};
  return c;
}

struct CommissionRow {
  std::int64_t id = 0, employeeId = 0, amountCents = 0;
  std::string date, description;
};

const RecordColumns<CommissionRow>& commissionColumns() {
  static const RecordColumns<CommissionRow> c = {{"id", &CommissionRow::id},
                                                 {"employee_id", &CommissionRow::employeeId},
                                                 {"amount_cents", &CommissionRow::amountCents},
                                                 {"entry_date", &CommissionRow::date},
                                                 {"description", &CommissionRow::description}};
  return c;
}

// Money on the wire is decimal text ("1150.00"), as everywhere in the contract.
json rand(std::int64_t cents) { return money::centsText(cents); }

// The tax year a pay date falls in, "2026/27".
std::string taxYearName(const std::string& payDate) {
  // A table with nothing but its start year set is enough to get the name, which keeps the label
  // the same as that of an installed table.
  paye::TaxTable year;
  year.startYear = paye::taxYearOf(payDate);
  return year.name();
}

// Starts at the number of existing runs plus one and counts up until a number is free. With
// PR-0001, PR-0002 and PR-0004 present it tries PR-0004, finds it taken and returns PR-0005.
// Reversals count as runs too, and numbers beyond 9999 simply grow longer.
std::string nextRunNumber(soci::session& sql, std::int64_t portfolioId) {
  std::int64_t n = selectNumber(sql, "SELECT COUNT(*) FROM payroll_runs WHERE portfolio_id = :p", {portfolioId}) + 1;
  for (;; ++n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "PR-%04lld", static_cast<long long>(n));
    if (selectNumber(sql, "SELECT COUNT(*) FROM payroll_runs WHERE portfolio_id = :p AND run_number = :n",
                     {portfolioId, std::string(buf)}) == 0)
      return buf;
  }
}

}  // namespace

// Unset optional values are sent as null and not left out, so a reader finds the same keys on
// every run.
json toJson(const Run& r) {
  return {{"id", r.id},
          {"portfolio_id", r.portfolioId},
          {"run_number", r.runNumber},
          {"pay_period_start", r.periodStart},
          {"pay_period_end", r.periodEnd},
          {"payment_date", r.paymentDate},
          {"status", r.status},
          {"total_gross", rand(r.totalGross)},
          {"total_deductions", rand(r.totalDeductions)},
          {"total_net", rand(r.totalNet)},
          {"total_employer_contributions", rand(r.totalEmployer)},
          {"payslip_count", r.payslipCount},
          {"total_eti", rand(r.totalEti)},
          {"tax_year", r.taxYear},
          {"tax_notice", r.taxNotice},
          {"notes", r.notes},
          {"created_by", r.createdBy ? json(*r.createdBy) : json(nullptr)},
          {"created_by_name", r.createdByName},
          {"processed_at", r.processedAt ? json(*r.processedAt) : json(nullptr)},
          {"pay_frequency", r.payFrequency},
          {"run_type", r.runType},
          {"tax_table", r.taxTable},
          {"reversal_reason", r.reversalReason},
          {"reverses_run_id", r.reversesRunId ? json(*r.reversesRunId) : json(nullptr)},
          {"reversed_by_run_id", r.reversedByRunId ? json(*r.reversedByRunId) : json(nullptr)},
          {"created_at", r.createdAt},
          {"updated_at", r.updatedAt}};
}

// The portfolio is part of the lookup, so a run that belongs to another business is reported as
// not found.
Run require(soci::session& sql, std::int64_t portfolioId, std::int64_t runId) {
  return requireRow(columns().one(sql, " FROM payroll_runs WHERE id = :id AND portfolio_id = :p", {runId, portfolioId}),
                    "Payroll run not found");
}

json list(soci::session& sql, std::int64_t portfolioId) {
  auto runs = columns().all(sql, " FROM payroll_runs WHERE portfolio_id = :p ORDER BY payment_date DESC, id DESC",
                            {portfolioId});
  json reply = wire::listReply("items", runs);
  // The same list is sent under both names, so a reader of either key gets every run.
  reply["runs"] = reply["items"];
  return reply;
}

// Only records the draft; no pay is worked out until process. Reversal uses it as well, so each
// check here also applies to a reversing run.
Run create(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const RunFields& f) {
  if (f.periodEnd < f.periodStart) throw invalidField("pay_period_end", "Pay period end must be after start");
  auto from = holidays::parse(f.periodStart), to = holidays::parse(f.periodEnd);
  // Both ends count: 1 to 30 June is 29 days apart and so 30 days long.
  int days = from && to ? holidays::daysBetween(*from, *to) + 1 : 0;
  // A weekly run from 1 to 8 June has 8 days and is refused. Any frequency other than weekly or
  // fortnightly gets the 31 days of the longest month.
  int longest = f.payFrequency == "weekly" ? 7 : f.payFrequency == "fortnightly" ? 14 : 31;
  if (days > longest)
    throw invalidField("pay_period_end",
                       "A " + f.payFrequency + " pay period is at most " + std::to_string(longest) + " days.");
  // An empty number is treated like a missing one. The duplicate check that follows covers chosen
  // and generated numbers alike.
  std::string number = f.runNumber && !f.runNumber->empty() ? *f.runNumber : nextRunNumber(sql, portfolioId);
  if (selectNumber(sql, "SELECT COUNT(*) FROM payroll_runs WHERE portfolio_id = :p AND run_number = :n",
                   {portfolioId, number}) > 0)
    throw ApiError(409, "A payroll run with this number already exists.");
  std::string creator;
  std::vector<SqlSlot> into(3);
  // The creator's name is copied onto the run, with the email standing in when the name is empty,
  // so the run still shows it if the user record changes later.
  selectInto(sql, "SELECT first_name, last_name, email FROM users WHERE id = :id", {userId}, into, [&] {
    creator = into[0].text + (into[1].text.empty() ? "" : " " + into[1].text);
    if (creator.empty()) creator = into[2].text;
  });
  // The tax year follows the payment date and not the period: pay for February that is paid in
  // March belongs to the new year.
  auto id = insertRecord(sql, "payroll_runs",
                         Columns()
                             .set("portfolio_id", portfolioId)
                             .set("run_number", number)
                             .set("pay_period_start", f.periodStart)
                             .set("pay_period_end", f.periodEnd)
                             .set("payment_date", f.paymentDate)
                             .set("status", std::string("draft"))
                             .set("pay_frequency", f.payFrequency)
                             .set("run_type", f.runType)
                             .set("tax_year", taxYearName(f.paymentDate))
                             .set("notes", f.notes.value_or(""))
                             .set("created_by", userId)
                             .set("created_by_name", creator));
  return require(sql, portfolioId, id);
}

namespace {

// Regular runs already processed for an overlapping period, by employee number.
std::vector<std::string> alreadyPaid(soci::session& sql, const Run& run) {
  std::vector<std::string> numbers;
  std::vector<SqlSlot> into(1);
  // Two periods overlap when each starts on or before the day the other ends, so sharing a single
  // day is enough. This run must be excluded by id because process has already set it to
  // processed. Reversed runs fail the status test, and reversing and supplementary runs fail the
  // type test, so reversing a run frees its period to be paid again.
  selectInto(sql,
             "SELECT DISTINCT s.employee_number FROM payslips s JOIN payroll_runs r ON r.id = s.payroll_run_id"
             " JOIN employees e ON e.id = s.employee_id"
             " WHERE r.portfolio_id = :p AND r.id <> :id AND r.status = 'processed' AND r.run_type = 'regular'"
             " AND r.pay_period_start <= :e AND r.pay_period_end >= :s AND e.pay_frequency = :f"
             " ORDER BY s.employee_number",
             {run.portfolioId, run.id, run.periodEnd, run.periodStart, run.payFrequency}, into,
             [&] { numbers.push_back(into[0].text); });
  return numbers;
}

// The national minimum wage an hour on `date`; none before the first rate kept.
std::optional<std::int64_t> minimumWageOn(soci::session& sql, const std::string& date) {
  std::optional<std::int64_t> rate;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  // The newest rate that has already started wins: with rates from 2025-03-01 and 2026-03-01, the
  // date 2026-02-28 gets the first.
  selectInto(sql,
             "SELECT cents_per_hour FROM minimum_wages WHERE effective_from <= :d ORDER BY effective_from DESC LIMIT 1",
             {date}, into, [&] { rate = into[0].number; });
  return rate;
}

// The incentive of one payslip of a regular run (a supplementary run's extra pay is not
// claimed for). Hours: an hourly employee's hours of the run; 160 for a monthly salary; the
// normal hours of the period for a weekly or fortnightly one, so four weekly payslips claim
// about what one monthly payslip would.
void addEti(payslips::Computed& c, const Staff& s, const Run& run, std::optional<std::int64_t> minimumWage) {
  // Needs the payslip already computed, as it reads the gross and the hours worked. For a run that
  // is not regular the payslip's incentive fields are left as they were.
  if (run.runType != "regular") return;
  eti::Input in;
  in.payDate = run.paymentDate;
  in.employmentStart = s.startDate;
  in.dateOfBirth = s.dateOfBirth;
  // A recorded date of birth wins; the identity number is read only when there is none.
  if (in.dateOfBirth.empty())
    in.dateOfBirth = identity_numbers::read(s.idNumber, run.paymentDate).dateOfBirth.value_or("");
  in.specialZone = s.etiSpecialZone != 0;
  in.connectedPerson = s.connectedPerson != 0;
  in.domesticWorker = s.domesticWorker != 0;
  in.remunerationCents = c.gross;
  // The order of these cases matters. Hours entered for a salaried employee take precedence over
  // any assumed figure, and a monthly salary without them falls through all three and keeps the
  // default of the input.
  if (s.salaryType == "hourly") in.hoursHundredths = c.hoursWorked;
  else if (s.hoursWorked) in.hoursHundredths = *s.hoursWorked;  // a salaried part-timer's hours of the run
  else if (run.payFrequency != "monthly") {
    // The same cut to the time employed as in hours(), so the normal hours listed there are the
    // ones used here.
    std::string from = std::max(run.periodStart, s.startDate);
    std::string to = s.endDate.empty() ? run.periodEnd : std::min(run.periodEnd, s.endDate);
    in.hoursHundredths = payslips::normalHours(from, to, s.workingDays, s.normalHours);
  }
  in.minimumWageCentsPerHour = minimumWage;
  auto result = eti::compute(in);
  // The hours are kept even when the incentive comes to nothing, so the payslip shows what the
  // result was based on.
  c.eti = result.cents;
  c.etiHours = in.hoursHundredths;
  c.etiMonth = result.month;
  c.etiNote = result.note;
}

}  // namespace

// Turns a draft into payslips and returns the run with its totals. Everything it pays is chosen by
// the run's period, while the tax table, the tax year and the minimum wage are chosen by the
// payment date.
Run process(soci::session& sql, std::int64_t portfolioId, std::int64_t runId, const std::vector<paye::TaxTable>& tables,
            std::int64_t userId) {
  std::string now = nowIso();
  // The claim comes first: a second request waits on this row and then finds nothing to claim.
  if (execute(sql,
              "UPDATE payroll_runs SET status = 'processed', processed_at = :t, updated_at = :t2 "
              "WHERE id = :id AND portfolio_id = :p AND status = 'draft'",
              {now, now, runId, portfolioId}) == 0) {
    // Tells the two failures apart: a run that does not exist stops here as not found, and one
    // that does goes on to the 409.
    require(sql, portfolioId, runId);
    throw ApiError(409, "This payroll run has already been processed.");
  }
  Run run = require(sql, portfolioId, runId);
  const bool supplementary = run.runType == "supplementary";
  // The claim has already been written when this check throws, so the caller's transaction has to
  // be rolled back; otherwise the run would stay processed without payslips. A supplementary run
  // skips the check because it is meant to pay people a second time for the same period.
  if (!supplementary) {
    auto paid = alreadyPaid(sql, run);
    if (!paid.empty()) {
      std::string list;
      for (const auto& n : paid) list += (list.empty() ? "" : ", ") + n;
      throw ApiError(409, "Already paid for this period by another processed run: " + list +
                              ". Reverse that run first, or make a supplementary run for other earnings.");
    }
  }
  // The notice that comes with the chosen table is stored on each payslip and on the run. The
  // table is used directly, so the caller must pass a list from which one can be chosen.
  auto choice = paye::tableFor(tables, run.paymentDate);
  const paye::TaxTable& table = *choice.table;

  auto staff = staffColumns().all(
      sql,
      std::string(rows::kStaffOfRun) +
          " AND (e.start_date = '' OR e.start_date <= :end) AND (e.end_date = '' OR e.end_date >= :start)"
          " ORDER BY e.employee_id",
      {runId, portfolioId, run.payFrequency, run.periodEnd, run.periodStart});
  // One input per employee of the run. The loops below look people up with find and skip those not
  // in the map, because their queries cover the whole portfolio and not just this run's staff.
  std::map<std::int64_t, payslips::PayInput> inputs;
  for (const auto& s : staff) {
    auto& in = inputs[s.id];
    in.salaryType = s.salaryType;
    in.salaryCents = s.salaryCents;
    in.hourlyRateCents = s.hourlyRateCents.value_or(0);
    in.payFrequency = run.payFrequency;
    in.workingDays = s.workingDays;
    in.normalHoursPerDay = s.normalHours;
    in.employmentStart = s.startDate;
    in.employmentEnd = s.endDate;
    // Passed on as an optional, so the calculation can tell hours never entered from zero hours.
    in.hoursWorked = s.hoursWorked;
    in.idNumber = s.idNumber;
    in.dateOfBirth = s.dateOfBirth;
    in.periodStart = run.periodStart;
    in.periodEnd = run.periodEnd;
    in.payDate = run.paymentDate;
    in.medicalMembers = static_cast<int>(s.medicalMembers);
    in.supplementary = supplementary;
  }
  // Both the assignment and its type must be active, so switching off a type stops it for
  // everybody at the next run.
  for (const auto& a : itemColumns().all(sql,
                                         " FROM employee_pay_items a JOIN pay_item_types t ON t.id = a.type_id"
                                         " AND t.deleted_at IS NULL AND t.is_active = 1"
                                         " WHERE a.portfolio_id = :p AND a.is_active = 1 ORDER BY t.name, a.id",
                                         {portfolioId})) {
    auto it = inputs.find(a.employeeId);
    if (it == inputs.end()) continue;
    // Any kind other than "allowance" or "deduction" is added to the contributions.
    payslips::PayItem item{a.name, a.calcType, a.basis, a.value, a.taxKind};
    (a.kind == "allowance"   ? it->second.allowances
     : a.kind == "deduction" ? it->second.deductions
                             : it->second.contributions)
        .push_back(item);
  }
  // Only approved, unpaid entries dated within the period are taken. One dated outside it stays
  // unpaid until a run covers its date, and one approved too late can still be paid by a
  // supplementary run for the same period.
  for (const auto& o :
       overtimeColumns().all(sql,
                             " FROM employee_overtime WHERE portfolio_id = :p AND approved = 1 AND paid = 0"
                             " AND entry_date >= :s AND entry_date <= :e ORDER BY entry_date, id",
                             {portfolioId, run.periodStart, run.periodEnd})) {
    auto it = inputs.find(o.employeeId);
    if (it != inputs.end()) it->second.overtime.push_back({o.id, o.date, o.rateMode, o.hours, o.rate});
  }
  // The same rule as for overtime, except that approval is held here as a status text and not as a
  // flag.
  for (const auto& k :
       commissionColumns().all(sql,
                               " FROM employee_commissions WHERE portfolio_id = :p AND status = 'approved' AND paid = 0"
                               " AND entry_date >= :s AND entry_date <= :e ORDER BY entry_date, id",
                               {portfolioId, run.periodStart, run.periodEnd})) {
    auto it = inputs.find(k.employeeId);
    if (it != inputs.end()) it->second.commissions.push_back({k.id, k.date, k.description, k.amountCents});
  }

  // Nobody is issued a payslip with nothing on it (a salary of 0, or nothing extra to pay).
  std::vector<std::pair<const Staff*, payslips::Computed>> computed;
  // The first pass computes pay and adds up the gross; the second needs that sum to estimate the
  // year's payroll for the levy. A monthly run with R 50000.00 gross stands for R 600000.00 a
  // year.
  std::int64_t runGross = 0;
  for (const auto& s : staff) {
    auto c = payslips::compute(table, inputs[s.id]);
    // Both figures must be zero: somebody with a taxable amount but no gross still gets a payslip.
    if (c.gross == 0 && c.taxable == 0) continue;
    runGross = pay_bounds::plus(runGross, c.gross);
    // The pair points into staff, so that vector must not be changed while computed is in use.
    computed.emplace_back(&s, std::move(c));
  }
  // The year's payroll is expected from this run's.
  std::int64_t annualPayroll = pay_bounds::times(runGross, payslips::periodsPerYear(run.payFrequency));
  std::int64_t totalDeductions = 0, totalNet = 0, totalEmployer = 0;
  const auto minimumWage = minimumWageOn(sql, run.paymentDate);
  for (auto& [s, c] : computed) {
    // The levy and the incentive are added before the totals and the insert, so whatever they
    // change on the payslip reaches both.
    payslips::addSdl(c, table, annualPayroll);
    addEti(c, *s, run, minimumWage);
    totalDeductions += c.totalDeductions;
    totalNet += c.net;
    totalEmployer += c.employerTotal;
    // The payslip number joins the run number and the employee number: employee E12 in run PR-0007
    // gets PR-0007-E12.
    insertPayslip(sql, portfolioId, runId, run.runNumber + "-" + s->number, s->id, s->number, s->firstName, s->lastName,
                  s->email, s->position, c, table.name(), choice.notice, "", std::nullopt);
    // Only the entries the calculation reports as used are marked, so any it passed over stay open
    // for a later run. Reversal sets the same flag back to 0.
    for (auto id : c.overtimeTaken)
      execute(sql, "UPDATE employee_overtime SET paid = 1, updated_at = :t WHERE id = :id AND portfolio_id = :p",
              {now, id, portfolioId});
    for (auto id : c.commissionsTaken)
      execute(sql, "UPDATE employee_commissions SET paid = 1, updated_at = :t WHERE id = :id AND portfolio_id = :p",
              {now, id, portfolioId});
  }
  // The count is of payslips issued, which can be lower than the number of staff because people
  // with nothing to pay were left out.
  applyPatch(sql, RowRef{"payroll_runs", runId, portfolioId, "Payroll run not found"},
             Columns()
                 .set("total_gross_cents", runGross)
                 .set("total_deductions_cents", totalDeductions)
                 .set("total_net_cents", totalNet)
                 .set("total_employer_cents", totalEmployer)
                 .set("payslip_count", static_cast<std::int64_t>(computed.size()))
                 .set("tax_year", taxYearName(run.paymentDate))
                 .set("tax_table", table.name())
                 .set("tax_notice", choice.notice));
  // The posting is given only ids, so the payslips and totals have to be stored before it is
  // called.
  postings::payrollRunProcessed(sql, portfolioId, userId, runId);
  // Read again because the local copy was loaded before the totals were written.
  return require(sql, portfolioId, runId);
}

// The tables are loaded once per process, even when several threads ask at the same time. The
// directory of the first successful call counts and later arguments are ignored, so changed table
// files need a restart. If loading throws, the flag is not set and the next call tries again.
const std::vector<paye::TaxTable>& installedTables(const std::string& dataDir) {
  static std::once_flag once;
  static std::vector<paye::TaxTable> tables;
  std::call_once(once, [&] { tables = paye::loadTables(std::filesystem::path(dataDir) / "tax-tables"); });
  return tables;
}

}  // namespace vessra::payroll_runs
