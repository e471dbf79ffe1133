/*
 * Turns stored recurrences into ordinary tasks, at most one per recurrence for each period. Months
 * are handled as plain month counts, so stepping over a year's end is simple arithmetic, and dates
 * are compared as ISO text. Creating or updating merges the given fields into a record, checks it,
 * confirms the project belongs to the business, writes the row and then runs the task maker over
 * the whole portfolio. The task maker asks which period is current for each active recurrence and
 * looks in the tasks table for that period, so the tasks themselves are the record of what has
 * been made.
 */
#include "domain/recurring_tasks.hpp"

#include "core/calendar.hpp"
#include "domain/repository.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::recurring_tasks {
namespace {

// Drives the reads in `list` and `require`. Writes go through `columnsOf`, which names its columns
// separately, so a new field that users can edit has to be added in both places.
const RecordColumns<Recurrence>& columns() {
  static const RecordColumns<Recurrence> c = {{"id", &Recurrence::id},
                                              {"portfolio_id", &Recurrence::portfolioId},
                                              {"project_id", &Recurrence::projectId},
                                              {"title", &Recurrence::title},
                                              {"description", &Recurrence::description},
                                              {"priority", &Recurrence::priority},
                                              {"interval_months", &Recurrence::intervalMonths},
                                              {"day_of_month", &Recurrence::dayOfMonth},
                                              {"first_period", &Recurrence::firstPeriod},
                                              {"lead_days", &Recurrence::leadDays},
                                              {"active", &Recurrence::active},
                                              {"created_by", &Recurrence::createdBy},
                                              {"created_at", &Recurrence::createdAt},
                                              {"updated_at", &Recurrence::updatedAt},
                                              {"version", &Recurrence::version}};
  return c;
}

// "YYYY-MM" as a month count, and back.
std::optional<int> monthIndex(const std::string& period) {
  // Adding "-01" lets the calendar parser judge the month, and the length test then holds the text
  // to the seven characters of YYYY-MM. "2024-03" becomes 2024 * 12 + 2 = 24290.
  auto d = calendar::parse(period + "-01");
  if (!d || period.size() != 7) return std::nullopt;
  return d->year * 12 + (d->month - 1);
}
// The inverse of `monthIndex`: 24290 gives 24290 / 12 = 2024 and 24290 % 12 + 1 = 3, so "2024-03".
// The zero padding matters because periods are matched as text.
std::string periodOf(int index) {
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02d", index / 12, index % 12 + 1);
  return out;
}

// Later code relies on these limits: `currentPeriod` divides by the interval, so it may not be
// zero, and `dueDate` dereferences parsed dates without testing them, so the first period has to
// be a real month.
void check(const Recurrence& r) {
  if (r.title.empty()) throw invalidField("title", "A recurring task needs a title.");
  if (r.intervalMonths < 1 || r.intervalMonths > 12)
    throw invalidField("interval_months", "A period is 1 to 12 months.");
  if (r.dayOfMonth < 1 || r.dayOfMonth > 31) throw invalidField("day_of_month", "The day of the month is 1 to 31.");
  if (!monthIndex(r.firstPeriod)) throw invalidField("first_period", "The first period is a month written YYYY-MM.");
  if (r.leadDays < 0 || r.leadDays > 60) throw invalidField("lead_days", "The task appears 0 to 60 days ahead.");
}

// A field that was not given keeps its value in `r`. The project is an optional inside an
// optional: the outer one says whether it was given, so a given but empty inner value clears the
// project.
Recurrence merged(Recurrence r, const RecurrenceFields& f) {
  if (f.projectId) r.projectId = *f.projectId;
  if (f.title) r.title = *f.title;
  if (f.description) r.description = *f.description;
  if (f.priority) r.priority = *f.priority;
  if (f.firstPeriod) r.firstPeriod = *f.firstPeriod;
  if (f.intervalMonths) r.intervalMonths = *f.intervalMonths;
  if (f.dayOfMonth) r.dayOfMonth = *f.dayOfMonth;
  if (f.leadDays) r.leadDays = *f.leadDays;
  if (f.active) r.active = *f.active ? 1 : 0;
  return r;
}

// Leaves out the portfolio and the creator, so an update cannot move a recurrence or change who
// made it; `create` adds both itself.
Columns columnsOf(const Recurrence& r) {
  Columns c;
  c.set("project_id", nullable(r.projectId)).set("title", r.title).set("description", r.description);
  c.set("priority", r.priority).set("interval_months", r.intervalMonths).set("day_of_month", r.dayOfMonth);
  c.set("first_period", r.firstPeriod).set("lead_days", r.leadDays).set("active", r.active);
  return c;
}

// No project is valid and passes. Counting with the portfolio in the condition gives another
// business's project the same answer as one that does not exist.
void requireProject(soci::session& sql, std::int64_t portfolioId, const std::optional<std::int64_t>& projectId) {
  if (projectId && selectNumber(sql, "SELECT COUNT(*) FROM projects WHERE id = :id AND portfolio_id = :p",
                                {*projectId, portfolioId}) == 0)
    throw invalidField("project_id", "The selected project is not one of yours.");
}

RowRef row(std::int64_t portfolioId, std::int64_t id) {
  return {"task_recurrences", id, portfolioId, "Recurring task not found"};
}

}  // namespace

// Finds the month's last day as the day before the first of the next month, then takes the smaller
// of that and `day`. For "2024-02" and 31 the last day is 29, giving "2024-02-29". `period` must
// be a valid YYYY-MM, since the parsed values are used unchecked.
std::string dueDate(const std::string& period, std::int64_t day) {
  int index = *monthIndex(period);
  calendar::Date first = *calendar::parse(period + "-01");
  calendar::Date last = calendar::addDays(*calendar::parse(periodOf(index + 1) + "-01"), -1);
  first.day = static_cast<int>(day < last.day ? day : last.day);
  return calendar::format(first);
}

std::optional<std::string> currentPeriod(const Recurrence& r, const std::string& today) {
  auto start = monthIndex(r.firstPeriod);
  auto now = monthIndex(today.substr(0, 7));
  if (!start || !now) return std::nullopt;
  // The newest period starting no later than next month whose task is due to appear by today.
  int k = *now + 1 < *start ? -1 : (*now + 1 - *start) / static_cast<int>(r.intervalMonths);
  // Walks back from the newest candidate until one is due to appear. With first period 2024-01,
  // interval 3, day 5 and 7 lead days, 28 March starts at k = 3 / 3 = 1: 2024-04 is due on 5 April
  // and appears on 29 March, too late, so k = 0 returns 2024-01. A day later 2024-04 is returned.
  // A start beyond next month gives k = -1 and skips the loop.
  for (; k >= 0; --k) {
    std::string period = periodOf(*start + k * static_cast<int>(r.intervalMonths));
    if (calendar::daysBefore(dueDate(period, r.dayOfMonth), static_cast<int>(r.leadDays)) <= today) return period;
  }
  return std::nullopt;
}

json toJson(const Recurrence& r, const std::string& today) {
  // The period and its due date are worked out for `today` on each call and not stored; both are
  // null together when no period has come yet.
  auto period = currentPeriod(r, today);
  return {{"id", r.id},
          {"portfolio_id", r.portfolioId},
          {"project_id", r.projectId ? json(*r.projectId) : json(nullptr)},
          {"title", r.title},
          {"description", r.description},
          {"priority", r.priority},
          {"interval_months", r.intervalMonths},
          {"day_of_month", r.dayOfMonth},
          {"first_period", r.firstPeriod},
          {"lead_days", r.leadDays},
          {"active", r.active != 0},
          {"current_period", period ? json(*period) : json(nullptr)},
          {"current_due_date", period ? json(dueDate(*period, r.dayOfMonth)) : json(nullptr)},
          {"created_at", r.createdAt},
          {"updated_at", r.updatedAt},
          {"version", r.version}};
}

std::vector<Recurrence> list(soci::session& sql, std::int64_t portfolioId) {
  return columns().all(sql, " FROM task_recurrences WHERE portfolio_id = :p ORDER BY title, id", {portfolioId});
}

Recurrence require(soci::session& sql, std::int64_t portfolioId, std::int64_t id) {
  return requireRow(
      columns().one(sql, " FROM task_recurrences WHERE id = :id AND portfolio_id = :p", {id, portfolioId}),
      "Recurring task not found");
}

Recurrence create(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const RecurrenceFields& f) {
  // Defaults go in before the merge so that given fields override them; the first period is the
  // current month unless one is named.
  Recurrence r;
  r.priority = "medium";
  r.firstPeriod = calendar::today().substr(0, 7);
  r = merged(r, f);
  check(r);
  requireProject(sql, portfolioId, r.projectId);
  Columns values = columnsOf(r);
  values.set("portfolio_id", portfolioId).set("created_by", userId);
  std::int64_t id = insertRecord(sql, "task_recurrences", std::move(values));
  // Makes a task already due at once, and does so for the portfolio's other recurrences too. The
  // row is inserted first because the task maker reads the recurrences from the table.
  makeDueTasks(sql, portfolioId, calendar::today());
  return require(sql, portfolioId, id);
}

Recurrence update(soci::session& sql, std::int64_t portfolioId, std::int64_t id, std::optional<std::int64_t> version,
                  const RecurrenceFields& f) {
  Recurrence before = require(sql, portfolioId, id);
  checkVersion(before.version, version, "recurring task");
  // The whole merged record is checked and written, not just the changed fields, so a rule is
  // tested against the old and new values together.
  Recurrence after = merged(before, f);
  check(after);
  requireProject(sql, portfolioId, after.projectId);
  applyVersionedPatch(sql, row(portfolioId, id), columnsOf(after), *version, "recurring task");
  // An edit can change which period is current, for example through more lead days. A period that
  // already has its task is left alone, so that task keeps its old title and due date.
  makeDueTasks(sql, portfolioId, calendar::today());
  return require(sql, portfolioId, id);
}

void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t id) {
  // The tasks already made stay: they are work someone may be doing.
  deleteRecord(sql, row(portfolioId, id));
}

// Makes only the current period's task. A monthly recurrence left unattended for three months gets
// its newest period, and the ones between are not filled in.
int makeDueTasks(soci::session& sql, std::int64_t portfolioId, const std::string& today, bool countOnly) {
  int made = 0;
  for (const auto& r : list(sql, portfolioId)) {
    if (!r.active) continue;
    auto period = currentPeriod(r, today);
    if (!period) continue;
    // Looks for the task whatever its status, so finishing it does not bring it back within the
    // same period.
    if (selectNumber(sql, "SELECT COUNT(*) FROM tasks WHERE recurrence_id = :r AND recurrence_period = :p",
                     {r.id, *period}) > 0)
      continue;
    // Counted before the `countOnly` exit, so a dry run reports the number a real run would make.
    ++made;
    if (countOnly) continue;
    Columns values;
    values.set("portfolio_id", portfolioId).set("project_id", nullable(r.projectId));
    // The period in the title tells one occurrence from the next, as in "Stock count (2024-03)".
    values.set("title", r.title + " (" + *period + ")").set("description", r.description);
    values.set("priority", r.priority).set("status", std::string("todo"));
    values.set("due_date", dueDate(*period, r.dayOfMonth)).set("created_by", nullable(r.createdBy));
    values.set("recurrence_id", r.id).set("recurrence_period", *period);
    insertRecord(sql, "tasks", std::move(values));
  }
  return made;
}

}  // namespace vessra::recurring_tasks
