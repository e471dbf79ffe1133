// Projects: list, create, get, update, delete (also by record id with the portfolio as a query key).
#include "routes/projects.hpp"

#include "app.hpp"
#include "domain/money.hpp"
#include "domain/projects.hpp"
#include "domain/wire.hpp"
#include "http/decimal_field.hpp"
#include "routes/versions.hpp"

namespace vessra {

// Two layers of optional keep three answers apart: the outer one says whether the field is to
// change, the inner one holds the new value. 42 comes back as an id inside both layers, null as a
// set outer layer around an empty inner one. Test the outer layer before looking at the inner.
std::optional<std::optional<std::int64_t>> readOptionalId(FieldReader& f, const std::string& key) {
  if (!f.has(key)) return std::nullopt;
  // The inner type is spelled out on purpose: a plain std::nullopt would empty the outer layer and
  // turn "clear it" into "leave it".
  if (f.isNull(key)) return std::optional<std::int64_t>();
  auto id = f.integer(key);
  // A key that is present but yields no integer ends as unchanged, not as cleared.
  if (!id) return std::nullopt;
  // The error is recorded on the reader rather than thrown, so other fields are still read; the
  // caller's f.check() has to run before the result is used.
  if (*id < 0) {
    f.fail(key, "The " + label(key) + " must be a positive integer.");
    return std::nullopt;
  }
  // 0 takes the same form as null above, and 7 becomes a set id of 7.
  return *id == 0 ? std::optional<std::int64_t>() : std::optional<std::int64_t>(*id);
}

// Clearing is expressed as an empty string because an empty optional already means the key was not
// sent.
std::optional<std::string> readClearableDate(FieldReader& f, const std::string& key) {
  if (f.isNull(key)) return std::string();
  return f.date(key);
}

// Both bounds are allowed: 0 and 100 pass, -1 and 101 are recorded as errors. An absent value
// skips the range test and stays unset.
std::optional<std::int64_t> readPercentage(FieldReader& f, const std::string& key) {
  auto v = f.integer(key);
  if (v && (*v < 0 || *v > 100)) {
    f.fail(key, "The " + label(key) + " must be between 0 and 100.");
    return std::nullopt;
  }
  return v;
}

namespace {

// Turns a blank choice into one that was not sent, so "" for status or priority does not reach the
// domain as a value. Dates differ: there a blank clears.
std::optional<std::string> nonEmpty(std::optional<std::string> v) { return v && v->empty() ? std::nullopt : v; }

// Shared by create and update, so nothing is required here; create adds its own rule for the name.
// Errors collect on f, and the fields may be used only after f.check().
projects::ProjectFields readFields(RequestContext& ctx, FieldReader& f) {
  projects::ProjectFields p;
  p.name = f.text("name", {.maxLength = 255});
  p.description = f.text("description", {.maxLength = 5000, .multiline = true});
  p.status = nonEmpty(f.oneOf("status", {"active", "planning", "on_hold", "completed", "cancelled"}));
  p.priority = nonEmpty(f.oneOf("priority", {"low", "medium", "high", "urgent"}));
  p.startDate = readClearableDate(f, "start_date");
  p.endDate = readClearableDate(f, "end_date");
  p.deadline = readClearableDate(f, "deadline");
  p.clientId = readOptionalId(f, "client_id");
  p.managerId = readOptionalId(f, "manager_id");
  p.notes = f.text("notes", {.maxLength = 5000, .multiline = true});
  p.progress = readPercentage(f, "progress_percentage");
  // The limits are in cents, matching scale 2: 100'000'000'000 cents is the 1 000 000 000 of the
  // message. A budget of 1500.50 is held as 150050.
  p.budgetCents = money::readDecimal(ctx.body(), f, "budget",
                                     {.scale = 2,
                                      .min = 0,
                                      .max = 100'000'000'000,
                                      .rangeMessage = "The budget must be between 0 and 1 000 000 000."});
  // Also in cents: 100'000'000 is a rate of 1 000 000.00.
  p.hourlyRateCents = money::readDecimal(
      ctx.body(), f, "hourly_rate",
      {.scale = 2, .min = 0, .max = 100'000'000, .rangeMessage = "The rate must be between 0 and 1 000 000."});
  return p;
}

void listProjects(RequestContext& ctx) {
  auto list = ctx.app.store->read([&](soci::session& sql) { return projects::list(sql, ctx.portfolioId); });
  ctx.ok(wire::listReply("projects", list), "Projects retrieved");
}

void createProject(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readFields(ctx, f);
  // Recorded before f.check() so that a missing name is reported along with the other field
  // errors. A name sent as "" counts as missing.
  if (!fields.name || fields.name->empty()) f.fail("name", "Project name is required");
  f.check();
  auto project =
      ctx.app.store->write([&](soci::session& sql) { return projects::create(sql, ctx.portfolioId, fields); });
  ctx.ok({{"project", toJson(project)}}, "Project created successfully", 201);
}

void getProject(RequestContext& ctx) {
  auto id = ctx.idParam("project");
  auto project = ctx.app.store->read([&](soci::session& sql) { return projects::require(sql, ctx.portfolioId, id); });
  ctx.ok({{"project", toJson(project)}}, "Project retrieved");
}

void updateProject(RequestContext& ctx) {
  auto id = ctx.idParam("project");
  // Another business's project is "not found" before its body is judged.
  ctx.app.store->read([&](soci::session& sql) { return projects::require(sql, ctx.portfolioId, id); });
  // The version from the body goes to projects::update with the fields. The read above only proves
  // the project belongs to this portfolio; its result is dropped.
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  auto fields = readFields(ctx, f);
  f.check();
  auto project = ctx.app.store->write(
      [&](soci::session& sql) { return projects::update(sql, ctx.portfolioId, id, version, fields); });
  ctx.ok({{"project", toJson(project)}}, "Project updated successfully");
}

// Serves both delete routes. It relies on ctx.portfolioId being set in either case, whether the
// portfolio came from the path or was settled through byProject().
void deleteProject(RequestContext& ctx) {
  auto id = ctx.idParam("project");
  ctx.app.store->write([&](soci::session& sql) { projects::remove(sql, ctx.portfolioId, id); });
  ctx.ok(nullptr, "Project deleted successfully");
}

// Gives the route table the portfolios a project id leads to for this user. An unusable id gives
// an empty list instead of an exception.
PortfolioResolver byProject() {
  return [](soci::session& sql, std::int64_t userId, const std::map<std::string, std::string>& params) {
    const std::string& id = params.at("project");
    // Only digits pass, so signs and spaces are refused, and 18 digits at most keep std::stoll
    // from overflowing: 999999999999999999 still fits in 64 bits. "12a" ends here.
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos)
      return std::vector<std::int64_t>{};
    return projects::portfoliosOfProject(sql, userId, std::stoll(id));
  };
}

}  // namespace

void registerProjectRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/projects";
  routes.portfolio("GET", base, "Project.view", listProjects);
  routes.portfolio("POST", base, "Project.create", createProject,
                   {{"name", "Website refresh"}, {"status", "active"}, {"priority", "medium"}, {"budget", 0}});
  routes.portfolio("GET", base + "/{project}", "Project.view", getProject);
  routes.portfolio("PATCH", base + "/{project}", "Project.update", updateProject);
  routes.portfolio("PUT", base + "/{project}", "Project.update", updateProject);
  routes.portfolio("DELETE", base + "/{project}", "Project.delete", deleteProject);
  // The list's delete names the portfolio as a query key; the project must belong to it.
  routes.portfolioOfRecord("DELETE", "/projects/{project}", "Project.delete", byProject(), deleteProject);
}

}  // namespace vessra
