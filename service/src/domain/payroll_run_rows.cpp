/*
 * Holds the column list that reads an employee for a run and the insert that writes one payslip.
 * The columns use the aliases e, t and h, so they work only with a FROM clause that defines those,
 * such as kStaffOfRun in the header, to which callers add their own date filter and order. The
 * insert stores figures exactly as given: processing hands it freshly computed ones and reversal
 * hands it negated ones, and neither the sums nor the signs are checked here.
 */
#include "domain/payroll_run_rows.hpp"

#include "domain/payslip_lines.hpp"
#include "domain/repository.hpp"

namespace vessra::payroll_runs::rows {

// The tax profile and the entered hours come from left joins and can be null. The number of
// medical scheme members falls back to 0, while hours worked goes into an optional so that
// "nothing entered" stays distinct from zero hours. A further column from either join needs one of
// these two treatments.
const RecordColumns<Staff>& staffColumns() {
  static const RecordColumns<Staff> c = {{"e.id", &Staff::id},
                                         {"e.employee_id", &Staff::number},
                                         {"e.first_name", &Staff::firstName},
                                         {"e.last_name", &Staff::lastName},
                                         {"e.email", &Staff::email},
                                         {"e.salary_type", &Staff::salaryType},
                                         {"e.id_number", &Staff::idNumber},
                                         {"COALESCE(e.date_of_birth, '')", &Staff::dateOfBirth},
                                         {"e.salary_cents", &Staff::salaryCents},
                                         {"COALESCE(t.medical_aid_members, 0)", &Staff::medicalMembers},
                                         {"e.hourly_rate_cents", &Staff::hourlyRateCents},
                                         {"e.position", &Staff::position},
                                         {"e.start_date", &Staff::startDate},
                                         {"e.end_date", &Staff::endDate},
                                         {"e.working_days", &Staff::workingDays},
                                         {"e.normal_hours_hundredths", &Staff::normalHours},
                                         {"h.hours_hundredths", &Staff::hoursWorked},
                                         {"e.eti_special_zone", &Staff::etiSpecialZone},
                                         {"e.connected_person", &Staff::connectedPerson},
                                         {"e.domestic_worker", &Staff::domesticWorker}};
  // Built on the first call and kept for the life of the process, so the reference stays valid for
  // callers.
  return c;
}

// The employee's number, name, email and occupation are stored on the payslip as copies, so a
// later change to the employee leaves issued payslips alone; reversal relies on this to repeat
// them. For an ordinary payslip the reason is empty and reverses is unset, which is stored as
// null.
void insertPayslip(soci::session& sql, std::int64_t portfolioId, std::int64_t runId, const std::string& number,
                   std::int64_t employeeId, const std::string& employeeNumber, const std::string& firstName,
                   const std::string& lastName, const std::string& email, const std::string& occupation,
                   const payslips::Computed& c, const std::string& taxYear, const std::string& notice,
                   const std::string& reason, std::optional<std::int64_t> reverses) {
  // Hours are stored in hundredths like the money, so 8 hours is 800. The lines column gets only
  // an empty object, because the real lines are stored separately below. A reversing payslip has
  // status "issued" as well and is told apart by reverses_payslip_id.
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
                             .set("eti_cents", c.eti)
                             .set("eti_hours_hundredths", c.etiHours)
                             .set("eti_month", static_cast<std::int64_t>(c.etiMonth))
                             .set("eti_note", c.etiNote)
                             .set("worked_days", static_cast<std::int64_t>(c.workedDays))
                             .set("normal_days", static_cast<std::int64_t>(c.normalDays))
                             .set("tax_year", taxYear)
                             .set("tax_notice", notice)
                             .set("reason", reason)
                             .set("reverses_payslip_id", nullable(reverses))
                             .set("lines", std::string("{}"))
                             .set("status", std::string("issued")));
  // Has to follow the insert, which supplies the id the lines hang on. Both writes belong in the
  // caller's transaction, or a payslip could be left with totals and no lines.
  payslip_lines::store(sql, portfolioId, id, c.lines);
}

}  // namespace vessra::payroll_runs::rows
