/*
 * Stores a portfolio's projects and reads them back with their client and manager names and task
 * figures. Project reads share one column map and one FROM clause, so what create and update
 * return has the same shape as a list entry. A write first checks its fields, turns those given
 * into a set of columns, saves them and then reads the row again, because the names and counts
 * come from other tables. An update also needs the version the editor loaded.
 */
#include "domain/projects.hpp"

#include <algorithm>

#include "core/calendar.hpp"
#include "domain/invoices.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "store/record.hpp"

namespace vessra::projects {
namespace {

// Names and counts are joined in: the list shows them and the client must not work them out.
// The one bound value of the select list is today's date (Johannesburg) for the overdue count.
const RecordColumns<Project>& columns() {
  // Built once and shared by the reads. The task figures are subqueries and not a join, so a
  // project stays one row however many tasks it has. The rounding is done in whole numbers: tasks
  // at 50 and 25 percent give (75 * 2 + 2) / (2 * 2) = 38, where a plain division of 75 by 2 would
  // give 37. Overdue compares strictly, so a task due today does not count yet.
  static const RecordColumns<Project> c = {
      {"p.id", &Project::id},
      {"p.portfolio_id", &Project::portfolioId},
      {"p.name", &Project::name},
      {"p.description", &Project::description},
      {"p.status", &Project::status},
      {"p.priority", &Project::priority},
      {"p.start_date", &Project::startDate},
      {"p.end_date", &Project::endDate},
      {"p.deadline", &Project::deadline},
      {"p.client_id", &Project::clientId},
      {"p.manager_id", &Project::managerId},
      {"p.budget_cents", &Project::budgetCents},
      {"p.notes", &Project::notes},
      // Progress follows the tasks (a completed one counts as 100), averaged half-up; a project
      // without tasks keeps the figure it was given.
      {"(SELECT CASE WHEN COUNT(*) = 0 THEN p.progress_percentage ELSE (SUM(CASE WHEN t.status = 'completed' "
       "THEN 100 ELSE t.completion_percentage END) * 2 + COUNT(*)) / (2 * COUNT(*)) END FROM tasks t "
       "WHERE t.project_id = p.id)",
       &Project::progress},
      {"p.hourly_rate_cents", &Project::hourlyRateCents},
      {"COALESCE(CASE WHEN c.company <> '' THEN c.company ELSE TRIM(c.first_name || ' ' || c.last_name) END, '')",
       &Project::clientName},
      {"COALESCE(TRIM(e.first_name || ' ' || e.last_name), '')", &Project::managerName},
      {"(SELECT COUNT(*) FROM tasks t WHERE t.project_id = p.id)", &Project::totalTasks},
      {"(SELECT COUNT(*) FROM tasks t WHERE t.project_id = p.id AND t.status = 'completed')", &Project::completedTasks},
      {"(SELECT COUNT(*) FROM tasks t WHERE t.project_id = p.id AND t.status <> 'completed' "
       "AND t.due_date IS NOT NULL AND t.due_date < :today)",
       &Project::overdueTasks},
      {"p.created_at", &Project::createdAt},
      {"p.updated_at", &Project::updatedAt},
      {"p.version", &Project::version}};
  return c;
}

// Left joins keep a project that has no client or manager; its names then come out as "". The
// portfolio is part of each join condition, so an id pointing into another portfolio shows no name
// instead of that portfolio's data.
const std::string kFrom =
    " FROM projects p LEFT JOIN clients c ON c.id = p.client_id AND c.portfolio_id = p.portfolio_id"
    " LEFT JOIN employees e ON e.id = p.manager_id AND e.portfolio_id = p.portfolio_id";

json dateOrNull(const std::optional<std::string>& d) { return d ? json(*d) : json(nullptr); }
json idOrNull(const std::optional<std::int64_t>& id) { return id ? json(*id) : json(nullptr); }

// "" clears a date: stored as NULL.
SqlValue dateValue(const std::string& d) { return d.empty() ? SqlValue(nullptr) : SqlValue(d); }

// The outer optional says whether the field was given, the inner one whether it holds an id; a
// field left out or cleared with null passes without a query. The table name is joined into the
// SQL text, so pass a literal here and never request input. The id and portfolio are bound.
void requireOwned(soci::session& sql, const char* table, const char* field, std::int64_t portfolioId,
                  const std::optional<std::optional<std::int64_t>>& id, const std::string& message) {
  if (!id || !*id) return;
  std::int64_t found = selectNumber(
      sql, std::string("SELECT COUNT(*) FROM ") + table + " WHERE id = :id AND portfolio_id = :p", {**id, portfolioId});
  if (found == 0) throw invalidField(field, message);
}

// Shared by create and update. A field that was not given adds no column, so an update leaves its
// stored value alone. The ownership checks come first, so a foreign client or manager stops the
// save before anything is written.
Columns changedColumns(soci::session& sql, std::int64_t portfolioId, const ProjectFields& f) {
  requireOwned(sql, "clients", "client_id", portfolioId, f.clientId, "The selected client is not one of yours.");
  requireOwned(sql, "employees", "manager_id", portfolioId, f.managerId,
               "The selected manager is not one of your employees.");
  Columns c;
  c.setIf("name", f.name).setIf("description", f.description).setIf("status", f.status);
  c.setIf("priority", f.priority).setIf("notes", f.notes).setIf("budget_cents", f.budgetCents);
  c.setIf("progress_percentage", f.progress).setIf("hourly_rate_cents", f.hourlyRateCents);
  // Dates and links are set by hand because being given and having a value are separate questions
  // for them: a given "" or null must still write the column, as NULL.
  if (f.startDate) c.set("start_date", dateValue(*f.startDate));
  if (f.endDate) c.set("end_date", dateValue(*f.endDate));
  if (f.deadline) c.set("deadline", dateValue(*f.deadline));
  if (f.clientId) c.set("client_id", nullable(*f.clientId));
  if (f.managerId) c.set("manager_id", nullable(*f.managerId));
  return c;
}

// The dates as they will be after the save: a project may not end before it starts.
void checkDates(const ProjectFields& f, const std::optional<Project>& before) {
  // A given date wins over the stored one, even when it is "" and so clears it. Sending only an
  // end date of 2024-05-01 for a project stored as starting on 2024-05-10 is therefore refused.
  auto pick = [](const std::optional<std::string>& given, const std::optional<std::string>& stored) {
    return given ? *given : stored.value_or("");
  };
  std::string start = pick(f.startDate, before ? before->startDate : std::nullopt);
  std::string end = pick(f.endDate, before ? before->endDate : std::nullopt);
  // Dates are compared as text, which gives calendar order only while they are written year first
  // with padded months and days. One missing date passes, and so do equal dates.
  if (!start.empty() && !end.empty() && end < start)
    throw invalidField("end_date", "The end date may not be before the start date.");
}

RowRef row(std::int64_t portfolioId, std::int64_t projectId) {
  return {"projects", projectId, portfolioId, "Project not found"};
}

}  // namespace

// Pending tasks are derived here: 10 tasks with 4 completed leave 6 pending. Overdue tasks are
// part of those 6 and not a further group, since their count leaves out completed ones. Dates and
// ids that are not set go out as null.
json toJson(const Project& p) {
  return {{"id", p.id},
          {"portfolio_id", p.portfolioId},
          {"name", p.name},
          {"description", p.description},
          {"status", p.status},
          {"priority", p.priority},
          {"start_date", dateOrNull(p.startDate)},
          {"end_date", dateOrNull(p.endDate)},
          {"deadline", dateOrNull(p.deadline)},
          {"client_id", idOrNull(p.clientId)},
          {"client_name", p.clientName},
          {"manager_id", idOrNull(p.managerId)},
          {"project_manager_name", p.managerName},
          {"budget", money::scaledNumber(p.budgetCents, 2)},
          {"notes", p.notes},
          {"progress_percentage", p.progress},
          {"hourly_rate", money::centsText(p.hourlyRateCents)},
          {"total_tasks", p.totalTasks},
          {"completed_tasks", p.completedTasks},
          {"pending_tasks", p.totalTasks - p.completedTasks},
          {"overdue_tasks", p.overdueTasks},
          {"created_at", p.createdAt},
          {"updated_at", p.updatedAt},
          {"version", p.version}};
}

Project require(soci::session& sql, std::int64_t portfolioId, std::int64_t projectId) {
  // Values bind in the order their placeholders appear in the SQL. Today's date belongs to the
  // select list and so comes before the id and portfolio of the WHERE clause. A project of another
  // portfolio gives the same "not found" as one that does not exist.
  return requireRow(columns().one(sql, kFrom + " WHERE p.id = :id AND p.portfolio_id = :p",
                                  {calendar::today(), projectId, portfolioId}),
                    "Project not found");
}

std::vector<Project> list(soci::session& sql, std::int64_t portfolioId) {
  return columns().all(sql, kFrom + " WHERE p.portfolio_id = :p ORDER BY p.id DESC", {calendar::today(), portfolioId});
}

// Here the name must be present and not empty, while update accepts a missing one. Other fields
// left out are not part of the insert.
Project create(soci::session& sql, std::int64_t portfolioId, const ProjectFields& fields) {
  if (!fields.name || fields.name->empty()) throw invalidField("name", "Project name is required");
  checkDates(fields, std::nullopt);
  Columns values = changedColumns(sql, portfolioId, fields);
  values.set("portfolio_id", portfolioId);
  return require(sql, portfolioId, insertRecord(sql, "projects", std::move(values)));
}

Project update(soci::session& sql, std::int64_t portfolioId, std::int64_t projectId,
               std::optional<std::int64_t> version, const ProjectFields& fields) {
  Project before = require(sql, portfolioId, projectId);
  // Must stay ahead of the patch, which reads *version without testing that it holds a value.
  checkVersion(before.version, version, "project");
  // Only a name that was given as empty is refused; leaving it out keeps the stored one.
  if (fields.name && fields.name->empty()) throw invalidField("name", "Project name is required");
  checkDates(fields, before);
  Columns changes = changedColumns(sql, portfolioId, fields);
  applyVersionedPatch(sql, row(portfolioId, projectId), changes, *version, "project");
  return require(sql, portfolioId, projectId);
}

void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t projectId) {
  deleteRecord(sql, row(portfolioId, projectId));
}

// The join on membership gives an empty result both for an unknown project and for one in a
// portfolio the user does not belong to, so a caller cannot tell the two apart. The single slot is
// refilled for each row, which is why the callback copies the number out.
std::vector<std::int64_t> portfoliosOfProject(soci::session& sql, std::int64_t userId, std::int64_t projectId) {
  std::vector<std::int64_t> out;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT p.portfolio_id FROM projects p JOIN portfolio_members m ON m.portfolio_id = p.portfolio_id "
             "WHERE p.id = :id AND m.user_id = :u",
             {projectId, userId}, into, [&] { out.push_back(into[0].number); });
  return out;
}

}  // namespace vessra::projects
