/*
 * Reads and writes tasks within one portfolio. Reads run the shared column list over the shared
 * joins and then attach collaborators from a second query, so callers get a task with its names
 * and people filled in. Writes turn the named fields into columns, after checking that the project
 * and the assignee belong to the portfolio, and finish by reading the task again, so the result
 * shows what the database now holds. Updates and collaborator changes also compare the state
 * before with the wanted or new state to decide who is notified.
 */
#include "domain/tasks.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "domain/money.hpp"
#include "domain/notifications.hpp"
#include "domain/repository.hpp"
#include "store/record.hpp"

namespace vessra::tasks {
namespace {

// Pairs each SQL expression with the member it fills. The prefixes t, p, e and u are the aliases
// of kFrom, so the two must change together. The joined names fall back to empty text because the
// left joins yield NULL when there is no project, assignee or creator.
const RecordColumns<Task>& columns() {
  static const RecordColumns<Task> c = {
      {"t.id", &Task::id},
      {"t.portfolio_id", &Task::portfolioId},
      {"t.project_id", &Task::projectId},
      {"t.assigned_to", &Task::assignedTo},
      {"t.created_by", &Task::createdBy},
      {"COALESCE(p.name, '')", &Task::projectName},
      {"COALESCE(TRIM(e.first_name || ' ' || e.last_name), '')", &Task::assignedName},
      {"COALESCE(TRIM(u.first_name || ' ' || u.last_name), '')", &Task::createdByName},
      {"t.title", &Task::title},
      {"t.description", &Task::description},
      {"t.status", &Task::status},
      {"t.priority", &Task::priority},
      {"t.due_date", &Task::dueDate},
      {"t.estimated_hundredths", &Task::estimatedHundredths},
      // Booked hours are the sum of the task's time entries (PostgreSQL sums BIGINT as NUMERIC).
      {"(SELECT CAST(COALESCE(SUM(te.seconds), 0) AS BIGINT) FROM time_entries te WHERE te.task_id = t.id)",
       &Task::bookedSeconds},
      {"t.hourly_rate_cents", &Task::hourlyRateCents},
      {"t.completion_percentage", &Task::completion},
      {"t.tags", &Task::tags},
      {"t.created_at", &Task::createdAt},
      {"t.updated_at", &Task::updatedAt},
      {"t.version", &Task::version}};
  return c;
}

// Left joins keep a task that has no project or assignee. Projects and employees must also match
// the task's portfolio, so an id pointing into another portfolio gives an empty name instead of
// that portfolio's data.
const std::string kFrom =
    " FROM tasks t LEFT JOIN projects p ON p.id = t.project_id AND p.portfolio_id = t.portfolio_id"
    " LEFT JOIN employees e ON e.id = t.assigned_to AND e.portfolio_id = t.portfolio_id"
    " LEFT JOIN users u ON u.id = t.created_by";

const RecordColumns<Collaborator>& collaboratorColumns() {
  static const RecordColumns<Collaborator> c = {{"tc.task_id", &Collaborator::taskId},
                                                {"us.id", &Collaborator::id},
                                                {"TRIM(us.first_name || ' ' || us.last_name)", &Collaborator::name},
                                                {"us.email", &Collaborator::email},
                                                {"us.profile_image", &Collaborator::profile}};
  return c;
}

const std::string kCollaboratorsFrom = " FROM task_collaborators tc JOIN users us ON us.id = tc.user_id";

// Loads the collaborators in one query, for the whole portfolio or for a single task, and deals
// them out in memory, so a long list does not cost one query per task. The sort by name in SQL
// carries over to each task, because rows are appended in the order they arrive.
void attachCollaborators(soci::session& sql, std::int64_t portfolioId, std::vector<Task>& list,
                         std::optional<std::int64_t> onlyTask) {
  std::vector<Collaborator> all = onlyTask
                                      ? collaboratorColumns().all(sql,
                                                                  kCollaboratorsFrom +
                                                                      " WHERE tc.portfolio_id = :p AND tc.task_id = :t"
                                                                      " ORDER BY us.first_name, us.last_name, us.id",
                                                                  {portfolioId, *onlyTask})
                                      : collaboratorColumns().all(sql,
                                                                  kCollaboratorsFrom +
                                                                      " WHERE tc.portfolio_id = :p"
                                                                      " ORDER BY us.first_name, us.last_name, us.id",
                                                                  {portfolioId});
  // The map holds pointers into the caller's vector, so the vector must not grow or be reordered
  // until the loop below is done. Rows whose task is not in the list are skipped.
  std::map<std::int64_t, Task*> byId;
  for (auto& t : list) byId[t.id] = &t;
  for (auto& c : all)
    if (auto it = byId.find(c.taskId); it != byId.end()) it->second->collaborators.push_back(c);
}

json idOrNull(const std::optional<std::int64_t>& id) { return id ? json(*id) : json(nullptr); }

// Parses with exceptions switched off: malformed text gives a discarded value, which is not an
// array, so bad text and JSON of another shape both come out as an empty list and cannot fail the
// whole response.
json tagList(const std::string& text) {
  json parsed = json::parse(text, nullptr, false);
  return parsed.is_array() ? parsed : json::array();
}

// Gives the wording used in notifications. A status that is not in the table is returned as it
// stands.
std::string statusLabel(const std::string& status) {
  static const std::map<std::string, std::string> labels = {{"todo", "To Do"},
                                                            {"in_progress", "In Progress"},
                                                            {"review", "In Review"},
                                                            {"completed", "Completed"},
                                                            {"cancelled", "On Hold"}};
  auto it = labels.find(status);
  return it == labels.end() ? status : it->second;
}

// The outer optional says whether the field was named and the inner one whether it holds an id, so
// a field left out and a field being cleared both pass without a query. The table name is joined
// into the SQL text and must be a fixed name from the code; the ids are bound.
void requireOwned(soci::session& sql, const char* table, const char* field, std::int64_t portfolioId,
                  const std::optional<std::optional<std::int64_t>>& id, const std::string& message) {
  if (!id || !*id) return;
  if (selectNumber(sql, std::string("SELECT COUNT(*) FROM ") + table + " WHERE id = :id AND portfolio_id = :p",
                   {**id, portfolioId}) == 0)
    throw invalidField(field, message);
}

// Shared by create and update. Both ownership checks come before any column is collected, so a
// rejected id throws before the caller has written anything. Fields that were not named add no
// column.
Columns changedColumns(soci::session& sql, std::int64_t portfolioId, const TaskFields& f) {
  requireOwned(sql, "projects", "project_id", portfolioId, f.projectId, "The selected project is not one of yours.");
  requireOwned(sql, "employees", "assigned_to", portfolioId, f.assignedTo,
               "The selected assignee is not one of your employees.");
  Columns c;
  c.setIf("title", f.title).setIf("description", f.description).setIf("status", f.status);
  c.setIf("priority", f.priority).setIf("estimated_hundredths", f.estimatedHundredths);
  c.setIf("completion_percentage", f.completion);
  // A named rate with no value inside is stored as NULL, which is different from a rate that was
  // not named and stays as it is. The project and the assignee below work the same way.
  if (f.hourlyRateCents) c.set("hourly_rate_cents", nullable(*f.hourlyRateCents));
  if (f.dueDate) c.set("due_date", f.dueDate->empty() ? SqlValue(nullptr) : SqlValue(*f.dueDate));
  if (f.projectId) c.set("project_id", nullable(*f.projectId));
  if (f.assignedTo) c.set("assigned_to", nullable(*f.assignedTo));
  // Stored as JSON text, the form tagList parses when the task is sent out.
  if (f.tags) c.set("tags", json(*f.tags).dump());
  return c;
}

// Ties a write to both the task id and the portfolio, so update, setCollaborators and remove
// address the row in the same way.
RowRef row(std::int64_t portfolioId, std::int64_t taskId) { return {"tasks", taskId, portfolioId, "Task not found"}; }

}  // namespace

// Collaborators without a name are shown by their e-mail address. Hours are kept as hundredths and
// scaled by two places: 5400 booked seconds become (540000 + 1800) / 3600 = 150 hundredths, that
// is one and a half hours. Missing ids, due date and rate are sent as null.
json toJson(const Task& t) {
  json collaborators = json::array();
  for (const auto& c : t.collaborators)
    collaborators.push_back(
        {{"id", c.id}, {"name", c.name.empty() ? c.email : c.name}, {"email", c.email}, {"profile", c.profile}});
  return {{"id", t.id},
          {"portfolio_id", t.portfolioId},
          {"project_id", idOrNull(t.projectId)},
          {"project_name", t.projectName},
          {"assigned_to", idOrNull(t.assignedTo)},
          {"assigned_to_name", t.assignedName},
          {"title", t.title},
          {"description", t.description},
          {"status", t.status},
          {"priority", t.priority},
          {"due_date", t.dueDate ? json(*t.dueDate) : json(nullptr)},
          {"estimated_hours", money::scaledNumber(t.estimatedHundredths, 2)},
          {"actual_hours", money::scaledNumber(t.actualHundredths(), 2)},
          {"hourly_rate", t.hourlyRateCents ? json(money::centsText(*t.hourlyRateCents)) : json(nullptr)},
          {"completion_percentage", t.completion},
          {"tags", tagList(t.tags)},
          {"collaborators", collaborators},
          {"created_by", idOrNull(t.createdBy)},
          {"created_by_name", t.createdByName},
          {"created_at", t.createdAt},
          {"updated_at", t.updatedAt},
          {"version", t.version}};
}

// Matching the portfolio as well as the id makes another portfolio's task look the same as one
// that does not exist.
Task require(soci::session& sql, std::int64_t portfolioId, std::int64_t taskId) {
  std::vector<Task> one =
      columns().all(sql, kFrom + " WHERE t.id = :id AND t.portfolio_id = :p", {taskId, portfolioId});
  if (one.empty()) throw notFound("Task not found");
  attachCollaborators(sql, portfolioId, one, taskId);
  return one.front();
}

// Highest id first. Two queries serve the list, however many tasks it has.
std::vector<Task> list(soci::session& sql, std::int64_t portfolioId) {
  std::vector<Task> all = columns().all(sql, kFrom + " WHERE t.portfolio_id = :p ORDER BY t.id DESC", {portfolioId});
  attachCollaborators(sql, portfolioId, all, std::nullopt);
  return all;
}

// The portfolio and the creator come from the arguments, since TaskFields has no place for them.
// The final read fills in the joined names, which the insert does not know.
Task create(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const TaskFields& fields) {
  if (!fields.title || fields.title->empty()) throw invalidField("title", "Task title is required");
  Columns values = changedColumns(sql, portfolioId, fields);
  values.set("portfolio_id", portfolioId).set("created_by", userId);
  return require(sql, portfolioId, insertRecord(sql, "tasks", std::move(values)));
}

Task update(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t taskId,
            std::optional<std::int64_t> version, const TaskFields& fields) {
  // Kept for two purposes: its version is checked before anything else, and its status is compared
  // with the one read after the patch.
  Task before = require(sql, portfolioId, taskId);
  checkVersion(before.version, version, "task");
  if (fields.title && fields.title->empty()) throw invalidField("title", "Title is required");
  Columns changes = changedColumns(sql, portfolioId, fields);
  // The version is handed to the patch as well as checked above, and is dereferenced here, so a
  // call without one must not get past checkVersion.
  applyVersionedPatch(sql, row(portfolioId, taskId), changes, *version, "task");
  Task after = require(sql, portfolioId, taskId);
  // Compares stored values, not the request, so a save that names the status the task already has
  // notifies nobody. The message uses the title as it is after the patch.
  if (after.status != before.status) {
    for (const auto& c : after.collaborators)
      if (c.id != userId)
        notifications::notify(sql, portfolioId, c.id, "task", "Task status changed",
                              "\"" + after.title + "\" is now " + statusLabel(after.status) + ".", "/tasks");
  }
  return after;
}

Task setCollaborators(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t taskId,
                      const std::vector<std::int64_t>& userIds) {
  Task before = require(sql, portfolioId, taskId);
  // The set drops repeated ids, so a user named twice gets one row and at most one notification.
  std::set<std::int64_t> wanted(userIds.begin(), userIds.end());
  // All ids are checked before the delete below; otherwise one bad id could cost the task the
  // collaborators it had.
  for (std::int64_t id : wanted)
    if (selectNumber(sql, "SELECT COUNT(*) FROM portfolio_members WHERE portfolio_id = :p AND user_id = :u",
                     {portfolioId, id}) == 0)
      throw invalidField("user_ids", "Every collaborator must be a member of this portfolio.");
  // Who was on the task before the rows are replaced. The delete removes that knowledge from the
  // table, and without it people who merely stay on would be told they were added.
  std::set<std::int64_t> had;
  for (const auto& c : before.collaborators) had.insert(c.id);
  execute(sql, "DELETE FROM task_collaborators WHERE task_id = :t AND portfolio_id = :p", {taskId, portfolioId});
  for (std::int64_t id : wanted) {
    execute(sql, "INSERT INTO task_collaborators (task_id, user_id, portfolio_id) VALUES (:t, :u, :p)",
            {taskId, id, portfolioId});
    if (!had.count(id) && id != userId)
      notifications::notify(sql, portfolioId, id, "task", "Task assigned",
                            "You were added to \"" + before.title + "\".", "/tasks");
  }
  // Collaborators live in their own table, so the task's own row is patched with no columns of its
  // own to change.
  applyPatch(sql, row(portfolioId, taskId), Columns());
  return require(sql, portfolioId, taskId);
}

void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t taskId) {
  deleteRecord(sql, row(portfolioId, taskId));
}

}  // namespace vessra::tasks
