// Reversing a processed run, and the hours of hourly staff on a draft run.
#include <algorithm>

#include "core/calendar.hpp"
#include "domain/money.hpp"
#include "domain/payroll_run_rows.hpp"
#include "domain/payroll_runs.hpp"
#include "domain/payslips.hpp"
#include "domain/repository.hpp"
#include "store/store.hpp"

namespace vessra::payroll_runs {

using rows::insertPayslip;
using rows::staffColumns;

// Undoes a run by adding a second one with every amount negated, and returns that new run, not the
// original. The steps are separate statements and belong in one transaction: a failure halfway
// would otherwise leave the original marked reversed with an incomplete counterpart.
Run reverse(soci::session& sql, std::int64_t portfolioId, std::int64_t runId, std::int64_t userId,
            const std::string& reason) {
  if (reason.empty()) throw invalidField("reason", "Say why the run is reversed.");
  Run run = require(sql, portfolioId, runId);
  // A reversing run also ends with status "processed", so the status test in the update below
  // would let it through; its type has to be checked separately.
  if (run.runType == "reversal") throw ApiError(409, "A reversal cannot itself be reversed.");
  // The status in the WHERE clause makes this update the claim: of two simultaneous requests only
  // one changes a row, and the other gets the 409 before any negative payslip is written.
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
  // This makes a draft, which the patch further down sets straight to processed. It does not go
  // through process, so the amounts mirror what was paid and are not recalculated with current
  // tables or salaries.
  Run reversal = create(sql, portfolioId, userId, f);
  std::string now = nowIso();
  // The reversing run carries the original's period and tables; its payment date is today.
  std::vector<std::int64_t> ids;
  // The ids are collected first, so the loads and inserts for each payslip run after this select
  // has finished.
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
    c.eti = -p.eti;
    c.etiHours = -p.etiHours;
    // The incentive month and the day counts describe the period and are not amounts, so they keep
    // their sign.
    c.etiMonth = static_cast<int>(p.etiMonth);
    c.etiNote = p.etiNote;
    c.workedDays = static_cast<int>(p.workedDays);
    c.normalDays = static_cast<int>(p.normalDays);
    c.lines = p.rows;
    // The lines are negated along with the totals so that each reversing payslip still adds up.
    // Hours are optional and are touched only where a line has them.
    for (auto& l : c.lines) {
      l.amountCents = -l.amountCents;
      if (l.hours) l.hours = -*l.hours;
      // What the run paid is open to be paid again by the corrected run.
      if (l.entryId && l.kind == "overtime")
        execute(sql, "UPDATE employee_overtime SET paid = 0, updated_at = :t WHERE id = :id AND portfolio_id = :p",
                {now, *l.entryId, portfolioId});
      // The entry id alone is not enough, because overtime and commissions live in separate
      // tables; the line's kind decides which one is released. With paid back at 0, process picks
      // the entry up again in a run whose period covers its date.
      if (l.entryId && l.kind == "commission")
        execute(sql, "UPDATE employee_commissions SET paid = 0, updated_at = :t WHERE id = :id AND portfolio_id = :p",
                {now, *l.entryId, portfolioId});
    }
    // Names, number and occupation come from the original payslip and not from the employee's
    // present record, so the reversal matches what was issued. The last argument links it to the
    // payslip it undoes.
    insertPayslip(sql, portfolioId, reversal.id, p.payslipNumber + "-REV", p.employeeId, p.employeeNumber, p.firstName,
                  p.lastName, p.email, p.occupation, c, p.taxYear, p.taxNotice, reason, p.id);
  }
  // Overwrites what create put in the draft. The tax year matters most: create derived it from
  // today's payment date, so a February run reversed in March would otherwise move to the next
  // year. The payslip count stays positive while the totals are negative.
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
  // The link back can be written only now that the reversing run has an id; together with
  // reverses_run_id the pair can be followed from either side.
  execute(sql, "UPDATE payroll_runs SET reversed_by_run_id = :r WHERE id = :id AND portfolio_id = :p",
          {reversal.id, runId, portfolioId});
  // Read again because the local copy still holds the draft values.
  return require(sql, portfolioId, reversal.id);
}

json setHours(soci::session& sql, std::int64_t portfolioId, std::int64_t runId, std::int64_t employeeId,
              std::int64_t hoursHundredths) {
  Run run = require(sql, portfolioId, runId);
  // Processing reads the entered hours, so a change after that would no longer match the payslips.
  if (run.status != "draft") throw ApiError(409, "Hours can be entered only on a draft run.");
  // Hourly staff are paid these hours; for salaried staff they count towards the employment
  // tax incentive only.
  if (selectNumber(sql, "SELECT COUNT(*) FROM employees WHERE id = :e AND portfolio_id = :p AND pay_frequency = :f",
                   {employeeId, portfolioId, run.payFrequency}) == 0)
    throw invalidField("employee_id", "Hours are entered for employees this run pays.");
  // Update first, insert when no row was there: one row is kept per run and employee, and entering
  // hours again replaces the earlier figure.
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

// Lists the staff whose employment overlaps the run's period, hourly staff first. An empty start
// or end date counts as open-ended.
json hours(soci::session& sql, std::int64_t portfolioId, std::int64_t runId) {
  Run run = require(sql, portfolioId, runId);
  auto staff = staffColumns().all(
      sql,
      std::string(rows::kStaffOfRun) +
          " AND (e.start_date = '' OR e.start_date <= :end) AND (e.end_date = '' OR e.end_date >= :start)"
          " ORDER BY CASE WHEN e.salary_type = 'hourly' THEN 0 ELSE 1 END, e.employee_id",
      {runId, portfolioId, run.payFrequency, run.periodEnd, run.periodStart});
  json list = json::array();
  for (const auto& s : staff) {
    // The default: normal hours on the working days within employment that are not holidays.
    std::string from = std::max(run.periodStart, s.startDate);
    // The period is cut down to the time employed: for June with a start on 2026-06-15 it runs
    // from the 15th to the 30th. The empty end date needs its own test, since as text it would
    // sort before every date and win the minimum.
    std::string to = s.endDate.empty() ? run.periodEnd : std::min(run.periodEnd, s.endDate);
    // A monthly salary counts as 160 hours for the incentive.
    std::int64_t normalHours = s.salaryType != "hourly" && run.payFrequency == "monthly"
                                   ? 16000
                                   : payslips::normalHours(from, to, s.workingDays, s.normalHours);
    // A null in "hours" means nothing was entered, which is different from an entered zero.
    list.push_back({{"employee_id", s.id},
                    {"employee_number", s.number},
                    {"name", s.firstName + " " + s.lastName},
                    {"hours", s.hoursWorked ? json(money::centsText(*s.hoursWorked)) : json(nullptr)},
                    {"normal_hours", money::centsText(normalHours)},
                    {"salary_type", s.salaryType}});
  }
  return {{"hours", list}};
}

}  // namespace vessra::payroll_runs
