// Tasks: list, create, get, update, delete, and the board's single-field changes (status,
// priority, due date, collaborators). Booked hours come from time entries (time_entries.cpp);
// an `actual_hours` a client still sends is not written.
#include <algorithm>

#include "app.hpp"
#include "core/calendar.hpp"
#include "domain/money.hpp"
#include "domain/recurring_tasks.hpp"
#include "domain/tasks.hpp"
#include "domain/wire.hpp"
#include "http/decimal_field.hpp"
#include "routes/projects.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// The error text in readTags and the one in updateCollaborators are written by hand, so a changed
// limit must be carried over to the wording where it names the number.
constexpr std::size_t kMaxTags = 30;
constexpr std::size_t kMaxCollaborators = 200;

// An empty text becomes nullopt, so later code treats it exactly like a status that was not sent.
std::optional<std::string> readStatus(FieldReader& f, bool required = false) {
  auto s = f.oneOf("status", {"todo", "in_progress", "review", "completed", "cancelled"}, required);
  return s && s->empty() ? std::nullopt : s;
}

std::optional<std::string> readPriority(FieldReader& f, bool required = false) {
  auto p = f.oneOf("priority", {"low", "medium", "high", "urgent"}, required);
  return p && p->empty() ? std::nullopt : p;
}

// Hours are kept as whole hundredths: 7.5 is read as 750, and the maximum of 10'000'000 stands for
// 100 000.00 hours.
std::optional<std::int64_t> readHours(RequestContext& ctx, FieldReader& f, const std::string& key) {
  return money::readDecimal(
      ctx.body(), f, key,
      {.scale = 2, .min = 0, .max = 10'000'000, .rangeMessage = "The hours must be between 0 and 100 000."});
}

// Tags are read straight from the body, with faults reported through f. A missing or null list
// gives nullopt, while an empty list gives an empty vector, so the caller can tell "not sent" from
// "no tags". The first bad tag ends the reading, so at most one tag error is recorded.
std::optional<std::vector<std::string>> readTags(RequestContext& ctx, FieldReader& f) {
  const json& body = ctx.body();
  // contains must be asked first, because operator[] on a const json with a missing key is
  // undefined behaviour.
  if (!body.contains("tags") || body["tags"].is_null()) return std::nullopt;
  const json& tags = body["tags"];
  if (!tags.is_array() || tags.size() > kMaxTags) {
    f.fail("tags", "The tags must be a list of at most 30 texts.");
    return std::nullopt;
  }
  std::vector<std::string> out;
  for (const auto& t : tags) {
    if (!t.is_string() || t.get<std::string>().empty() || t.get<std::string>().size() > 50) {
      f.fail("tags", "Each tag must be a text of 1 to 50 characters.");
      return std::nullopt;
    }
    // Repeats are dropped and the first position is kept: ["a", "b", "a"] becomes ["a", "b"]. The
    // linear search stays cheap because the list was limited above.
    if (std::find(out.begin(), out.end(), t.get<std::string>()) == out.end()) out.push_back(t.get<std::string>());
  }
  return out;
}

// Shared by create and update, so nothing is required here and createTask adds its own title rule.
// Faults are gathered in f rather than thrown, so the caller must run f.check() before using the
// result.
tasks::TaskFields readFields(RequestContext& ctx, FieldReader& f) {
  tasks::TaskFields t;
  t.title = f.text("title", {.maxLength = 255});
  t.description = f.text("description", {.maxLength = 5000, .multiline = true});
  t.status = readStatus(f);
  t.priority = readPriority(f);
  t.dueDate = readClearableDate(f, "due_date");
  t.projectId = readOptionalId(f, "project_id");
  t.assignedTo = readOptionalId(f, "assigned_to");
  t.estimatedHundredths = readHours(ctx, f, "estimated_hours");
  t.completion = readPercentage(f, "completion_percentage");
  t.tags = readTags(ctx, f);
  // There are three cases: null assigns an explicitly empty rate, a number assigns a filled one,
  // and a rate that is missing or refused leaves the member as it was built. A rate of 450.50 is
  // stored as 45050 cents, and the maximum stands for 1 000 000.00.
  if (f.isNull("hourly_rate")) t.hourlyRateCents = std::optional<std::int64_t>();
  else if (auto rate = money::readDecimal(
               ctx.body(), f, "hourly_rate",
               {.scale = 2, .min = 0, .max = 100'000'000, .rangeMessage = "The rate must be between 0 and 1 000 000."}))
    t.hourlyRateCents = std::optional<std::int64_t>(*rate);
  return t;
}

void reply(RequestContext& ctx, const tasks::Task& task, const std::string& message, int status = 200) {
  ctx.ok({{"task", toJson(task)}}, message, status);
}

// Another business's task is "not found" before its body is judged.
std::int64_t requireTask(RequestContext& ctx) {
  auto id = ctx.idParam("task");
  // The loaded task is thrown away, since the call is made only for the error that require raises.
  // The later write is a separate store call and passes the portfolio and id again, so it does not
  // lean on this read.
  ctx.app.store->read([&](soci::session& sql) { return tasks::require(sql, ctx.portfolioId, id); });
  return id;
}

// Every change of the task's fields (the form, the board's status move, priority, due date)
// names the version it was based on.
void saveFields(RequestContext& ctx, std::int64_t id, const tasks::TaskFields& fields, const std::string& message) {
  // The version is read only after the caller's f.check() has passed, so field errors are reported
  // ahead of any trouble with the version. It goes into the same write as the fields, letting the
  // update compare and save in one step.
  auto version = bodyVersion(ctx);
  auto task = ctx.app.store->write(
      [&](soci::session& sql) { return tasks::update(sql, ctx.portfolioId, ctx.userId, id, version, fields); });
  reply(ctx, task, message);
}

void listTasks(RequestContext& ctx) {
  // Recurring tasks whose period has come appear with the list (looked for first in a read).
  std::string today = calendar::today();
  // The same function runs twice: with true inside a read, where its result only tells whether
  // anything is due, and then without it inside a write. A list request with nothing due therefore
  // never opens a write. The write works from its own session and does not use the earlier count,
  // and both calls share one date even if midnight passes between them.
  if (ctx.app.store->read(
          [&](soci::session& sql) { return recurring_tasks::makeDueTasks(sql, ctx.portfolioId, today, true); }) > 0)
    ctx.app.store->write([&](soci::session& sql) { recurring_tasks::makeDueTasks(sql, ctx.portfolioId, today); });
  // This is a fresh read after the write above, so tasks just made are already in the reply.
  auto list = ctx.app.store->read([&](soci::session& sql) { return tasks::list(sql, ctx.portfolioId); });
  ctx.ok(wire::listReply("tasks", list), "Tasks retrieved");
}

void createTask(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readFields(ctx, f);
  // The title rule is added before f.check(), so a missing title is reported together with the
  // other field errors.
  if (!fields.title || fields.title->empty()) f.fail("title", "Task title is required");
  f.check();
  auto task =
      ctx.app.store->write([&](soci::session& sql) { return tasks::create(sql, ctx.portfolioId, ctx.userId, fields); });
  reply(ctx, task, "Task created successfully", 201);
}

void getTask(RequestContext& ctx) {
  auto id = ctx.idParam("task");
  reply(ctx, ctx.app.store->read([&](soci::session& sql) { return tasks::require(sql, ctx.portfolioId, id); }),
        "Task retrieved");
}

// Serves both PUT and PATCH, so a PUT may leave fields out as well. The order is: the task exists,
// the fields are valid, the version is read, then the write.
void updateTask(RequestContext& ctx) {
  auto id = requireTask(ctx);
  FieldReader f(ctx);
  auto fields = readFields(ctx, f);
  f.check();
  saveFields(ctx, id, fields, "Task updated successfully");
}

// The status is required, and a completion percentage may travel with it, so a board move can set
// both in one save under one version. Other fields in the body are not read.
void updateStatus(RequestContext& ctx) {
  auto id = requireTask(ctx);
  FieldReader f(ctx);
  tasks::TaskFields fields;
  fields.status = readStatus(f, true);
  fields.completion = readPercentage(f, "completion_percentage");
  f.check();
  saveFields(ctx, id, fields, "Task status updated");
}

void updatePriority(RequestContext& ctx) {
  auto id = requireTask(ctx);
  FieldReader f(ctx);
  tasks::TaskFields fields;
  fields.priority = readPriority(f, true);
  f.check();
  saveFields(ctx, id, fields, "Task priority updated");
}

void updateDueDate(RequestContext& ctx) {
  auto id = requireTask(ctx);
  FieldReader f(ctx);
  // readFields uses the same date reader for a date that may be left out, so the reader does not
  // insist on one. The presence test has to be made here.
  if (!f.has("due_date")) f.fail("due_date", "The due date field is required.");
  tasks::TaskFields fields;
  fields.dueDate = readClearableDate(f, "due_date");
  f.check();
  saveFields(ctx, id, fields, "Task due date updated");
}

// Takes the whole list of collaborators in one call and, unlike the changes that go through
// saveFields, reads no version. An empty list is accepted, and repeated ids are passed on as sent.
void updateCollaborators(RequestContext& ctx) {
  auto id = requireTask(ctx);
  const json& body = ctx.body();
  std::vector<std::int64_t> ids;
  bool valid = body.contains("user_ids") && body["user_ids"].is_array() && body["user_ids"].size() <= kMaxCollaborators;
  // One bad id refuses the whole list: [3, -1] collects 3, turns valid false and ends in the throw
  // below, so a partly filled ids never reaches the write.
  if (valid)
    for (const auto& v : body["user_ids"]) {
      if (!v.is_number_integer() || v.get<std::int64_t>() <= 0) valid = false;
      else ids.push_back(v.get<std::int64_t>());
    }
  if (!valid) throw invalidField("user_ids", "The user ids must be a list of user ids.");
  auto task = ctx.app.store->write(
      [&](soci::session& sql) { return tasks::setCollaborators(sql, ctx.portfolioId, ctx.userId, id, ids); });
  reply(ctx, task, "Collaborators updated");
}

// Goes straight to the write without requireTask, as there is no body to judge after the lookup.
// No version is asked for.
void deleteTask(RequestContext& ctx) {
  auto id = ctx.idParam("task");
  ctx.app.store->write([&](soci::session& sql) { tasks::remove(sql, ctx.portfolioId, id); });
  ctx.ok(nullptr, "Task deleted successfully");
}

}  // namespace

// The {task} segment carries the name the handlers give to idParam, so the two must be renamed
// together. Changes to an existing task share the Task.update permission, and only deletion has
// its own.
void registerTaskRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/tasks";
  const std::string task = base + "/{task}";
  routes.portfolio("GET", base, "Task.view", listTasks);
  routes.portfolio("POST", base, "Task.create", createTask,
                   {{"title", "Draft the proposal"}, {"status", "todo"}, {"priority", "medium"}});
  routes.portfolio("GET", task, "Task.view", getTask);
  routes.portfolio("PATCH", task, "Task.update", updateTask);
  routes.portfolio("PUT", task, "Task.update", updateTask);
  routes.portfolio("DELETE", task, "Task.delete", deleteTask);
  routes.portfolio("PATCH", task + "/status", "Task.update", updateStatus);
  routes.portfolio("PATCH", task + "/priority", "Task.update", updatePriority);
  routes.portfolio("PATCH", task + "/due-date", "Task.update", updateDueDate);
  routes.portfolio("PATCH", task + "/collaborators", "Task.update", updateCollaborators);
}

}  // namespace vessra
