#include "domain/payroll_runs.hpp"

#include <map>

#include <mutex>
#include "core/calendar.hpp"

#include "domain/holidays.hpp"
#include "domain/money.hpp"
#include "domain/pay_bounds.hpp"
#include "domain/payslip_lines.hpp"
#include "domain/payslips.hpp"
#include "domain/payslips_compute.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::payroll_runs {
namespace {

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
                                       {"reversed_by_run_id", &Run::reversedByRunId}};
  return c;
}

// What processing reads of an employee.
struct Staff {
  std::int64_t id = 0;
  std::string number, firstName, lastName, email, salaryType, idNumber, position, startDate, endDate, workingDays;
  std::int64_t salaryCents = 0, medicalMembers = 0, normalHours = 800;
  std::optional<std::int64_t> hourlyRateCents, hoursWorked;
};

const RecordColumns<Staff>& staffColumns() {
  static const RecordColumns<Staff> c = {{"e.id", &Staff::id},
                                         {"e.employee_id", &Staff::number},
                                         {"e.first_name", &Staff::firstName},
                                         {"e.last_name", &Staff::lastName},
                                         {"e.email", &Staff::email},
                                         {"e.salary_type", &Staff::salaryType},
                                         {"e.id_number", &Staff::idNumber},
                                         {"e.salary_cents", &Staff::salaryCents},
                                         {"COALESCE(t.medical_aid_members, 0)", &Staff::medicalMembers},
                                         {"e.hourly_rate_cents", &Staff::hourlyRateCents},
                                         {"e.position", &Staff::position},
                                         {"e.start_date", &Staff::startDate},
                                         {"e.end_date", &Staff::endDate},
                                         {"e.working_days", &Staff::workingDays},
                                         {"e.normal_hours_hundredths", &Staff::normalHours},
                                         {"h.hours_hundredths", &Staff::hoursWorked}};
  return c;
}

struct AssignedItem {
  std::int64_t employeeId = 0;
  std::string kind, name, calcType, basis, taxKind;
  std::int64_t value = 0;
};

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
  paye::TaxTable year;
  year.startYear = paye::taxYearOf(payDate);
  return year.name();
}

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

Run require(soci::session& sql, std::int64_t portfolioId, std::int64_t runId) {
  return requireRow(columns().one(sql, " FROM payroll_runs WHERE id = :id AND portfolio_id = :p", {runId, portfolioId}),
                    "Payroll run not found");
}

json list(soci::session& sql, std::int64_t portfolioId) {
  auto runs = columns().all(sql, " FROM payroll_runs WHERE portfolio_id = :p ORDER BY payment_date DESC, id DESC",
                            {portfolioId});
  json reply = wire::listReply("items", runs);
  reply["runs"] = reply["items"];
  return reply;
}

Run create(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const RunFields& f) {
  if (f.periodEnd < f.periodStart) throw invalidField("pay_period_end", "Pay period end must be after start");
  auto from = holidays::parse(f.periodStart), to = holidays::parse(f.periodEnd);
  int days = from && to ? holidays::daysBetween(*from, *to) + 1 : 0;
  int longest = f.payFrequency == "weekly" ? 7 : f.payFrequency == "fortnightly" ? 14 : 31;
  if (days > longest)
    throw invalidField("pay_period_end",
                       "A " + f.payFrequency + " pay period is at most " + std::to_string(longest) + " days.");
  std::string number = f.runNumber && !f.runNumber->empty() ? *f.runNumber : nextRunNumber(sql, portfolioId);
  if (selectNumber(sql, "SELECT COUNT(*) FROM payroll_runs WHERE portfolio_id = :p AND run_number = :n",
                   {portfolioId, number}) > 0)
    throw ApiError(409, "A payroll run with this number already exists.");
  std::string creator;
  std::vector<SqlSlot> into(3);
  selectInto(sql, "SELECT first_name, last_name, email FROM users WHERE id = :id", {userId}, into, [&] {
    creator = into[0].text + (into[1].text.empty() ? "" : " " + into[1].text);
    if (creator.empty()) creator = into[2].text;
  });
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

void insertPayslip(soci::session& sql, std::int64_t portfolioId, std::int64_t runId, const std::string& number,
                   std::int64_t employeeId, const std::string& employeeNumber, const std::string& firstName,
                   const std::string& lastName, const std::string& email, const std::string& occupation,
                   const payslips::Computed& c, const std::string& taxYear, const std::string& notice,
                   const std::string& reason, std::optional<std::int64_t> reverses) {
  auto id = insertRecord(sql, "payslips",
                         Columns()
                             .set("portfolio_id", portfolioId)
                             .set("payroll_run_id", runId)
                             .set("employee_id", employeeId)
                             .set("payslip_number", number)
                             .set("employee_number", employeeNumber)
                             .set("first_name", firstName)
                             .set("last_name", lastName)
                             .set("email", email)
                             .set("occupation", occupation)
                             .set("basic_cents", c.basic)
                             .set("allowances_cents", c.allowances)
                             .set("overtime_cents", c.overtime)
                             .set("overtime_hours_hundredths", c.overtimeHours)
                             .set("commissions_cents", c.commissions)
                             .set("gross_cents", c.gross)
                             .set("paye_cents", c.paye)
                             .set("uif_cents", c.uif)
                             .set("medical_aid_cents", c.medicalAid)
                             .set("pension_cents", c.pension)
                             .set("other_deductions_cents", c.other)
                             .set("total_deductions_cents", c.totalDeductions)
                             .set("net_cents", c.net)
                             .set("uif_employer_cents", c.uifEmployer)
                             .set("sdl_cents", c.sdl)
                             .set("employer_total_cents", c.employerTotal)
                             .set("medical_credit_cents", c.medicalCredit)
                             .set("worked_days", static_cast<std::int64_t>(c.workedDays))
                             .set("normal_days", static_cast<std::int64_t>(c.normalDays))
                             .set("tax_year", taxYear)
                             .set("tax_notice", notice)
                             .set("reason", reason)
                             .set("reverses_payslip_id", nullable(reverses))
                             .set("lines", std::string("{}"))
                             .set("status", std::string("issued")));
  payslip_lines::store(sql, portfolioId, id, c.lines);
}

}  // namespace

Run process(soci::session& sql, std::int64_t portfolioId, std::int64_t runId,
            const std::vector<paye::TaxTable>& tables) {
  std::string now = nowIso();
  // The claim comes first: a second request waits on this row and then finds nothing to claim.
  if (execute(sql,
              "UPDATE payroll_runs SET status = 'processed', processed_at = :t, updated_at = :t2 "
              "WHERE id = :id AND portfolio_id = :p AND status = 'draft'",
              {now, now, runId, portfolioId}) == 0) {
    require(sql, portfolioId, runId);
    throw ApiError(409, "This payroll run has already been processed.");
  }
  Run run = require(sql, portfolioId, runId);
  const bool supplementary = run.runType == "supplementary";
  if (!supplementary) {
    auto paid = alreadyPaid(sql, run);
    if (!paid.empty()) {
      std::string list;
      for (const auto& n : paid) list += (list.empty() ? "" : ", ") + n;
      throw ApiError(409, "Already paid for this period by another processed run: " + list +
                              ". Reverse that run first, or make a supplementary run for other earnings.");
    }
  }
  auto choice = paye::tableFor(tables, run.paymentDate);
  const paye::TaxTable& table = *choice.table;

  auto staff = staffColumns().all(
      sql,
      " FROM employees e LEFT JOIN employee_tax_profiles t ON t.employee_id = e.id AND t.portfolio_id = e.portfolio_id"
      " LEFT JOIN payroll_run_hours h ON h.employee_id = e.id AND h.payroll_run_id = :r"
      " WHERE e.portfolio_id = :p AND e.status <> 'inactive' AND e.pay_frequency = :f"
      " AND (e.start_date = '' OR e.start_date <= :end) AND (e.end_date = '' OR e.end_date >= :start)"
      " ORDER BY e.employee_id",
      {runId, portfolioId, run.payFrequency, run.periodEnd, run.periodStart});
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
    in.hoursWorked = s.hoursWorked;
    in.idNumber = s.idNumber;
    in.periodStart = run.periodStart;
    in.periodEnd = run.periodEnd;
    in.payDate = run.paymentDate;
    in.medicalMembers = static_cast<int>(s.medicalMembers);
    in.supplementary = supplementary;
  }
  for (const auto& a : itemColumns().all(sql,
                                         " FROM employee_pay_items a JOIN pay_item_types t ON t.id = a.type_id"
                                         " AND t.deleted_at IS NULL AND t.is_active = 1"
                                         " WHERE a.portfolio_id = :p AND a.is_active = 1 ORDER BY t.name, a.id",
                                         {portfolioId})) {
    auto it = inputs.find(a.employeeId);
    if (it == inputs.end()) continue;
    payslips::PayItem item{a.name, a.calcType, a.basis, a.value, a.taxKind};
    (a.kind == "allowance"   ? it->second.allowances
     : a.kind == "deduction" ? it->second.deductions
                             : it->second.contributions)
        .push_back(item);
  }
  for (const auto& o :
       overtimeColumns().all(sql,
                             " FROM employee_overtime WHERE portfolio_id = :p AND approved = 1 AND paid = 0"
                             " AND entry_date >= :s AND entry_date <= :e ORDER BY entry_date, id",
                             {portfolioId, run.periodStart, run.periodEnd})) {
    auto it = inputs.find(o.employeeId);
    if (it != inputs.end()) it->second.overtime.push_back({o.id, o.date, o.rateMode, o.hours, o.rate});
  }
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
  std::int64_t runGross = 0;
  for (const auto& s : staff) {
    auto c = payslips::compute(table, inputs[s.id]);
    if (c.gross == 0 && c.taxable == 0) continue;
    runGross = pay_bounds::plus(runGross, c.gross);
    computed.emplace_back(&s, std::move(c));
  }
  // The year's payroll is expected from this run's.
  std::int64_t annualPayroll = pay_bounds::times(runGross, payslips::periodsPerYear(run.payFrequency));
  std::int64_t totalDeductions = 0, totalNet = 0, totalEmployer = 0;
  for (auto& [s, c] : computed) {
    payslips::addSdl(c, table, annualPayroll);
    totalDeductions += c.totalDeductions;
    totalNet += c.net;
    totalEmployer += c.employerTotal;
    insertPayslip(sql, portfolioId, runId, run.runNumber + "-" + s->number, s->id, s->number, s->firstName, s->lastName,
                  s->email, s->position, c, table.name(), choice.notice, "", std::nullopt);
    for (auto id : c.overtimeTaken)
      execute(sql, "UPDATE employee_overtime SET paid = 1, updated_at = :t WHERE id = :id AND portfolio_id = :p",
              {now, id, portfolioId});
    for (auto id : c.commissionsTaken)
      execute(sql, "UPDATE employee_commissions SET paid = 1, updated_at = :t WHERE id = :id AND portfolio_id = :p",
              {now, id, portfolioId});
  }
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
  return require(sql, portfolioId, runId);
}

Run reverse(soci::session& sql, std::int64_t portfolioId, std::int64_t runId, std::int64_t userId,
            const std::string& reason) {
  if (reason.empty()) throw invalidField("reason", "Say why the run is reversed.");
  Run run = require(sql, portfolioId, runId);
  if (run.runType == "reversal") throw ApiError(409, "A reversal cannot itself be reversed.");
  if (execute(sql,
              "UPDATE payroll_runs SET status = 'reversed', reversal_reason = :r, updated_at = :t "
              "WHERE id = :id AND portfolio_id = :p AND status = 'processed'",
              {reason, nowIso(), runId, portfolioId}) == 0)
    throw ApiError(409, run.status == "reversed" ? "This payroll run has already been reversed."
                                                 : "Only a processed payroll run can be reversed.");
  RunFields f;
  f.periodStart = run.periodStart;
  f.periodEnd = run.periodEnd;
  f.paymentDate = calendar::today();
  f.runNumber = run.runNumber + "-REV";
  f.notes = "Reversal of " + run.runNumber + ": " + reason;
  f.payFrequency = run.payFrequency;
  Run reversal = create(sql, portfolioId, userId, f);
  std::string now = nowIso();
  // The reversing run carries the original's period and tables; its payment date is today.
  std::vector<std::int64_t> ids;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql, "SELECT id FROM payslips WHERE payroll_run_id = :r AND portfolio_id = :p ORDER BY id",
             {runId, portfolioId}, into, [&] { ids.push_back(into[0].number); });
  for (auto payslipId : ids) {
    const auto p = payslips::require(sql, portfolioId, payslipId);
    payslips::Computed c;
    c.basic = -p.basic;
    c.allowances = -p.allowances;
    c.overtime = -p.overtime;
    c.overtimeHours = -p.overtimeHours;
    c.commissions = -p.commissions;
    c.gross = -p.gross;
    c.paye = -p.paye;
    c.uif = -p.uif;
    c.medicalAid = -p.medicalAid;
    c.pension = -p.pension;
    c.other = -p.other;
    c.totalDeductions = -p.totalDeductions;
    c.net = -p.net;
    c.uifEmployer = -p.uifEmployer;
    c.sdl = -p.sdl;
    c.employerTotal = -p.employerTotal;
    c.medicalCredit = -p.medicalCredit;
    c.workedDays = static_cast<int>(p.workedDays);
    c.normalDays = static_cast<int>(p.normalDays);
    c.lines = p.rows;
    for (auto& l : c.lines) {
      l.amountCents = -l.amountCents;
      if (l.hours) l.hours = -*l.hours;
      // What the run paid is open to be paid again by the corrected run.
      if (l.entryId && l.kind == "overtime")
        execute(sql, "UPDATE employee_overtime SET paid = 0, updated_at = :t WHERE id = :id AND portfolio_id = :p",
                {now, *l.entryId, portfolioId});
      if (l.entryId && l.kind == "commission")
        execute(sql, "UPDATE employee_commissions SET paid = 0, updated_at = :t WHERE id = :id AND portfolio_id = :p",
                {now, *l.entryId, portfolioId});
    }
    insertPayslip(sql, portfolioId, reversal.id, p.payslipNumber + "-REV", p.employeeId, p.employeeNumber, p.firstName,
                  p.lastName, p.email, p.occupation, c, p.taxYear, p.taxNotice, reason, p.id);
  }
  applyPatch(sql, RowRef{"payroll_runs", reversal.id, portfolioId, "Payroll run not found"},
             Columns()
                 .set("status", std::string("processed"))
                 .set("processed_at", now)
                 .set("run_type", std::string("reversal"))
                 .set("reverses_run_id", runId)
                 .set("reversal_reason", reason)
                 .set("total_gross_cents", -run.totalGross)
                 .set("total_deductions_cents", -run.totalDeductions)
                 .set("total_net_cents", -run.totalNet)
                 .set("total_employer_cents", -run.totalEmployer)
                 .set("payslip_count", static_cast<std::int64_t>(ids.size()))
                 .set("tax_year", run.taxYear)
                 .set("tax_table", run.taxTable)
                 .set("tax_notice", run.taxNotice));
  execute(sql, "UPDATE payroll_runs SET reversed_by_run_id = :r WHERE id = :id AND portfolio_id = :p",
          {reversal.id, runId, portfolioId});
  return require(sql, portfolioId, reversal.id);
}

json setHours(soci::session& sql, std::int64_t portfolioId, std::int64_t runId, std::int64_t employeeId,
              std::int64_t hoursHundredths) {
  Run run = require(sql, portfolioId, runId);
  if (run.status != "draft") throw ApiError(409, "Hours can be entered only on a draft run.");
  if (selectNumber(sql, "SELECT COUNT(*) FROM employees WHERE id = :e AND portfolio_id = :p AND salary_type = 'hourly'",
                   {employeeId, portfolioId}) == 0)
    throw invalidField("employee_id", "Hours are entered for hourly employees of this business.");
  if (execute(sql,
              "UPDATE payroll_run_hours SET hours_hundredths = :h, updated_at = :t"
              " WHERE payroll_run_id = :r AND employee_id = :e AND portfolio_id = :p",
              {hoursHundredths, nowIso(), runId, employeeId, portfolioId}) == 0)
    insertRecord(sql, "payroll_run_hours",
                 Columns()
                     .set("portfolio_id", portfolioId)
                     .set("payroll_run_id", runId)
                     .set("employee_id", employeeId)
                     .set("hours_hundredths", hoursHundredths));
  return hours(sql, portfolioId, runId);
}

json hours(soci::session& sql, std::int64_t portfolioId, std::int64_t runId) {
  Run run = require(sql, portfolioId, runId);
  auto staff = staffColumns().all(
      sql,
      " FROM employees e LEFT JOIN employee_tax_profiles t ON t.employee_id = e.id AND t.portfolio_id = e.portfolio_id"
      " LEFT JOIN payroll_run_hours h ON h.employee_id = e.id AND h.payroll_run_id = :r"
      " WHERE e.portfolio_id = :p AND e.status <> 'inactive' AND e.pay_frequency = :f AND e.salary_type = 'hourly'"
      " AND (e.start_date = '' OR e.start_date <= :end) AND (e.end_date = '' OR e.end_date >= :start)"
      " ORDER BY e.employee_id",
      {runId, portfolioId, run.payFrequency, run.periodEnd, run.periodStart});
  json list = json::array();
  for (const auto& s : staff) {
    // The default: normal hours on the working days within employment that are not holidays.
    std::string from = std::max(run.periodStart, s.startDate);
    std::string to = s.endDate.empty() ? run.periodEnd : std::min(run.periodEnd, s.endDate);
    std::int64_t normalHours = payslips::normalHours(from, to, s.workingDays, s.normalHours);
    list.push_back({{"employee_id", s.id},
                    {"employee_number", s.number},
                    {"name", s.firstName + " " + s.lastName},
                    {"hours", s.hoursWorked ? json(money::centsText(*s.hoursWorked)) : json(nullptr)},
                    {"normal_hours", money::centsText(normalHours)}});
  }
  return {{"hours", list}};
}

const std::vector<paye::TaxTable>& installedTables(const std::string& dataDir) {
  static std::once_flag once;
  static std::vector<paye::TaxTable> tables;
  std::call_once(once, [&] { tables = paye::loadTables(std::filesystem::path(dataDir) / "tax-tables"); });
  return tables;
}

}  // namespace vessra::payroll_runs
