/*
 * Ends an employment by writing one termination row and then closing the employee's own row, and
 * serves a stored termination as JSON. The input is checked before the first write, so a refused
 * field leaves the tables unchanged. One code table backs both the check of the status code and
 * the label shown for it. No transaction is opened here, so the caller's must hold the two writes
 * together.
 */
#include "domain/employee_terminations.hpp"

#include <algorithm>

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/repository.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::employees {
namespace {

// Pairs each column with the member it fills; the queries below start at FROM because the select
// list comes from here. A new member of Termination stays at its default on reading until it has a
// pair.
const RecordColumns<Termination>& columns() {
  static const RecordColumns<Termination> c = {{"id", &Termination::id},
                                               {"portfolio_id", &Termination::portfolioId},
                                               {"employee_id", &Termination::employeeId},
                                               {"last_day_worked", &Termination::lastDayWorked},
                                               {"reason", &Termination::reason},
                                               {"uif_status_code", &Termination::uifStatusCode},
                                               {"notes", &Termination::notes},
                                               {"created_by", &Termination::createdBy},
                                               {"created_at", &Termination::createdAt},
                                               {"updated_at", &Termination::updatedAt},
                                               {"version", &Termination::version}};
  return c;
}

std::string labelOf(const std::string& code) {
  // An empty result means an unknown code, and terminate refuses on that, so a code needs a label
  // that isn't empty.
  for (const auto& [c, label] : terminationStatusCodes())
    if (c == code) return label;
  return "";
}

// Tax records are kept five years; the last payslip falls in the month of the last day.
std::string keptUntil(const std::string& lastDay) {
  auto d = calendar::parse(lastDay);
  // A date that cannot be read gives an empty text rather than an error, so the rest of the record
  // can still be served.
  if (!d) return "";
  d->year += 5;
  // Five years after a leap year is never a leap year: 2024-02-29 would become 2029-02-29, which
  // does not exist, so it becomes 2029-02-28.
  if (d->month == 2 && d->day == 29) d->day = 28;
  return calendar::format(*d);
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& terminationStatusCodes() {
  // Codes are compared as text, leading zero included: "2" does not match "02".
  static const std::vector<std::pair<std::string, std::string>> codes = {
      {"02", "Deceased"},
      {"03", "Retired"},
      {"04", "Dismissed"},
      {"05", "Contract expired"},
      {"06", "Resigned"},
      {"07", "Constructively dismissed"},
      {"08", "Employer insolvent"},
      {"09", "Maternity or adoption"},
      {"10", "Illness"},
      {"11", "Retrenched"},
      {"12", "Transferred"},
      {"13", "Absconded"},
      {"14", "Business closed"},
      {"16", "Voluntary severance"},
      {"17", "Reduced working time"},
      {"19", "Parental leave"},
  };
  return codes;
}

Termination terminate(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> userId,
                      std::int64_t employeeId, const TerminationInput& input) {
  // An employee of another portfolio is reported as not found. The loaded row also gives the start
  // date and the name for the messages below.
  Employee e = require(sql, portfolioId, employeeId);
  auto lastDay = calendar::parse(input.lastDayWorked);
  if (!lastDay) throw invalidField("last_day_worked", "Enter the last day worked.");
  // Dates written year first with padded digits sort as text, so "2024-03-09" is before
  // "2024-03-10". Leaving on the start date itself is accepted.
  if (!e.startDate.empty() && input.lastDayWorked < e.startDate)
    throw invalidField("last_day_worked", "The last day worked cannot be before the start date (" + e.startDate + ").");
  if (input.reason.empty()) throw invalidField("reason", "Enter the reason for the termination.");
  if (labelOf(input.uifStatusCode).empty())
    throw invalidField("uif_status_code", "Choose the UIF employment status code of the termination.");
  // Looks for a termination row, not at the status, so an employee merely edited to "terminated"
  // can still get a termination here.
  if (findTermination(sql, portfolioId, employeeId))
    throw ApiError(409, e.firstName + " " + e.lastName + " is already terminated.");
  auto id = insertRecord(sql, "employment_terminations",
                         Columns()
                             .set("portfolio_id", portfolioId)
                             .set("employee_id", employeeId)
                             .set("last_day_worked", input.lastDayWorked)
                             .set("reason", input.reason)
                             .set("uif_status_code", input.uifStatusCode)
                             .set("notes", input.notes)
                             .set("created_by", userId ? SqlValue(*userId) : SqlValue(nullptr)));
  // Raising the version makes an edit form loaded before the termination out of date, so saving it
  // cannot quietly undo the new status.
  execute(sql,
          "UPDATE employees SET end_date = :d, status = 'terminated', archived_at = :a, updated_at = :u, "
          "version = version + 1 WHERE id = :id AND portfolio_id = :p",
          {input.lastDayWorked, nowIso(), nowIso(), employeeId, portfolioId});
  // Read back because the id, timestamps and version are not among the values given to the insert.
  return requireRow(columns().one(sql, " FROM employment_terminations WHERE id = :id", {id}), "Termination not found");
}

std::optional<Termination> findTermination(soci::session& sql, std::int64_t portfolioId, std::int64_t employeeId) {
  return columns().one(sql, " FROM employment_terminations WHERE employee_id = :e AND portfolio_id = :p",
                       {employeeId, portfolioId});
}

nlohmann::json toJson(const Termination& t) {
  // The label and the keeping date are worked out on each call and not stored, so a changed label
  // shows on old terminations too.
  return {{"id", t.id},
          {"employee_id", t.employeeId},
          {"last_day_worked", t.lastDayWorked},
          {"reason", t.reason},
          {"uif_status_code", t.uifStatusCode},
          {"uif_status", labelOf(t.uifStatusCode)},
          {"notes", t.notes},
          {"records_kept_until", keptUntil(t.lastDayWorked)},
          {"created_at", t.createdAt},
          {"updated_at", t.updatedAt},
          {"version", t.version}};
}

}  // namespace vessra::employees
