// Recurring tasks: list, create, change, delete. Their tasks are made by the task list.
#include "domain/recurring_tasks.hpp"
#include "app.hpp"
#include "core/calendar.hpp"
#include "routes/projects.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// Turns HTTP requests on a portfolio's task recurrences into calls to the recurring_tasks domain
// code and sends the result back as JSON. Create and update share one body reader, which leaves
// absent fields unset; rules that hold for one of them alone stay in its handler. Field errors
// gather in the FieldReader, so check() has to run before the store is written. An empty priority
// counts as not sent.
recurring_tasks::RecurrenceFields readFields(FieldReader& f) {
  recurring_tasks::RecurrenceFields r;
  r.title = f.text("title", {.maxLength = 200});
  r.description = f.text("description", {.maxLength = 5000, .multiline = true});
  auto priority = f.oneOf("priority", {"low", "medium", "high", "urgent"});
  if (priority && !priority->empty()) r.priority = priority;
  r.projectId = readOptionalId(f, "project_id");
  r.intervalMonths = f.integer("interval_months");
  r.dayOfMonth = f.integer("day_of_month");
  r.leadDays = f.integer("lead_days");
  r.firstPeriod = f.text("first_period", {.maxLength = 7});
  r.active = f.boolean("active");
  return r;
}

void reply(RequestContext& ctx, const recurring_tasks::Recurrence& r, const std::string& message, int status = 200) {
  ctx.ok({{"recurrence", recurring_tasks::toJson(r, calendar::today())}}, message, status);
}

void listRecurrences(RequestContext& ctx) {
  auto all = ctx.app.store->read([&](soci::session& sql) { return recurring_tasks::list(sql, ctx.portfolioId); });
  json items = json::array();
  for (const auto& r : all) items.push_back(recurring_tasks::toJson(r, calendar::today()));
  ctx.ok({{"recurrences", items}}, "Recurring tasks retrieved");
}

void createRecurrence(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readFields(f);
  // Tested here and not in the shared reader, because an update may leave the title out.
  if (!fields.title || fields.title->empty()) f.fail("title", "A recurring task needs a title.");
  // A new recurrence without an interval repeats every month; an update passes the missing value
  // on as unset.
  if (!fields.intervalMonths) fields.intervalMonths = 1;
  if (!fields.dayOfMonth) f.fail("day_of_month", "The day of the month the task is due is required.");
  f.check();
  auto r = ctx.app.store->write(
      [&](soci::session& sql) { return recurring_tasks::create(sql, ctx.portfolioId, ctx.userId, fields); });
  reply(ctx, r, "Recurring task created", 201);
}

void updateRecurrence(RequestContext& ctx) {
  auto id = ctx.idParam("recurrence");
  // Called for its failure alone, the result is dropped: an unknown id is reported before any
  // complaint about the version or the body.
  ctx.app.store->read([&](soci::session& sql) { return recurring_tasks::require(sql, ctx.portfolioId, id); });
  // The version the client sends goes into update() together with the id and the changed fields.
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  auto fields = readFields(f);
  f.check();
  auto r = ctx.app.store->write(
      [&](soci::session& sql) { return recurring_tasks::update(sql, ctx.portfolioId, id, version, fields); });
  reply(ctx, r, "Recurring task updated");
}

void deleteRecurrence(RequestContext& ctx) {
  auto id = ctx.idParam("recurrence");
  ctx.app.store->write([&](soci::session& sql) { recurring_tasks::remove(sql, ctx.portfolioId, id); });
  ctx.ok(nullptr, "Recurring task deleted");
}

}  // namespace

void registerRecurringTaskRoutes(RouteTable& routes) {
  // The {recurrence} placeholder added to this path below is the name the handlers give to
  // idParam(), so both must change together.
  const std::string base = "/portfolios/{portfolio}/task-recurrences";
  routes.portfolio("GET", base, "Task.view", listRecurrences);
  routes.portfolio("POST", base, "Task.create", createRecurrence,
                   {{"title", "Submit EMP201"}, {"interval_months", 1}, {"day_of_month", 7}});
  routes.portfolio("PATCH", base + "/{recurrence}", "Task.update", updateRecurrence);
  routes.portfolio("DELETE", base + "/{recurrence}", "Task.delete", deleteRecurrence);
}

}  // namespace vessra
