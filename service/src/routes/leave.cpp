// Leave types, accrual, an employee's balances and requests, and decisions on requests.
#include <cctype>

#include "app.hpp"
#include "core/calendar.hpp"
#include "domain/leave.hpp"
#include "http/page_query.hpp"
#include "routes/employee_paths.hpp"
#include "routes/routes.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

// Exposes leave types, accrual, balances and leave requests over HTTP. The paths for types,
// accrual and employees name no portfolio; a resolver given at registration works it out from the
// caller's membership, the leave type or the employee. Handlers read the body into plain field
// structs and check it before opening a store write. The three decisions on a request come from
// one handler factory and sit on paths that do name the portfolio.
constexpr std::int64_t kMaxDays = 36600;

// Shared by createType and updateType, so no field is marked as required here. A field that was
// not sent stays unset in the result, and what that means is left to the leave functions that
// receive it.
leave::TypeFields readType(RequestContext& ctx, FieldReader& f) {
  leave::TypeFields t;
  t.name = f.text("name", {.maxLength = 100});
  t.code = f.text("code", {.maxLength = 16});
  if (t.code)
    for (auto& c : *t.code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  t.description = f.text("description", {.maxLength = 2000, .multiline = true});
  t.isActive = f.boolean("is_active");
  t.accrualRule = f.oneOf("accrual_rule", {"annual", "sick", "family", "yearly"});
  const char* range = "Enter a number of days between 0 and 366.";
  // Days are held in hundredths, which keeps part days exact without floating point: 1.25 days is
  // 125, and the upper bound of 366 days is 36600.
  if (f.has("days_per_year")) t.daysPerYear = readHundredths(ctx, f, "days_per_year", 0, kMaxDays, range);
  // The limit is accepted under two keys. carry_over_limit wins when both are sent; with neither,
  // the test below fails and the limit stays unset. Errors are reported under the key that was
  // read.
  const char* limitKey = f.has("carry_over_limit") ? "carry_over_limit" : "carry_forward_limit";
  if (f.has(limitKey)) t.carryOverLimit = readHundredths(ctx, f, limitKey, 0, kMaxDays, range);
  return t;
}

// Turns a path parameter into an id, giving 0 when it is missing, empty, longer than 18 characters
// or not made of digits alone: "42" gives 42, "-5" gives 0. Eighteen nines still fit in 64 bits,
// so std::stoll cannot go out of range here.
std::int64_t idOf(const std::map<std::string, std::string>& params, const std::string& name) {
  auto it = params.find(name);
  if (it == params.end() || it->second.empty() || it->second.size() > 18 ||
      it->second.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return std::stoll(it->second);
}

// Collection routes named without a portfolio: the caller's one business (ambiguous with more).
PortfolioResolver byMembership() {
  return [](soci::session& sql, std::int64_t userId, const std::map<std::string, std::string>&) {
    return leave::portfoliosOfUser(sql, userId);
  };
}

// Looks for the portfolio through both the user and the leave type in the path. A malformed type
// id is passed on as 0 rather than raising an error of its own.
PortfolioResolver byLeaveType() {
  return [](soci::session& sql, std::int64_t userId, const std::map<std::string, std::string>& params) {
    return leave::portfoliosOfType(sql, userId, idOf(params, "type"));
  };
}

void listTypes(RequestContext& ctx) {
  std::optional<paging::Page> page;
  // Paging is by request: unless the query asks for it, `page` stays empty and listTypes is called
  // without one.
  if (paging::requested(ctx)) page = paging::read(ctx, 50, 200);
  std::string search = ctx.query("search");
  ctx.ok(ctx.app.store->read([&](soci::session& sql) { return leave::listTypes(sql, ctx.portfolioId, search, page); }),
         "Leave types retrieved");
}

void createType(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readType(ctx, f);
  f.check();
  auto t = ctx.app.store->write([&](soci::session& sql) { return leave::createType(sql, ctx.portfolioId, fields); });
  ctx.ok({{"leave_type", toJson(t)}}, "Leave type created", 201);
}

void updateType(RequestContext& ctx) {
  auto id = ctx.idParam("type");
  FieldReader f(ctx);
  auto fields = readType(ctx, f);
  f.check();
  auto t =
      ctx.app.store->write([&](soci::session& sql) { return leave::updateType(sql, ctx.portfolioId, id, fields); });
  ctx.ok({{"leave_type", toJson(t)}}, "Leave type updated");
}

void deleteType(RequestContext& ctx) {
  auto id = ctx.idParam("type");
  ctx.app.store->write([&](soci::session& sql) { leave::removeType(sql, ctx.portfolioId, id); });
  ctx.ok(nullptr, "Leave type deleted");
}

void accrue(RequestContext& ctx) {
  FieldReader f(ctx);
  auto asOf = f.date("as_of");
  f.check();
  // A missing and an empty as_of both mean today. The reply repeats the date used, so the caller
  // can see which day the accrual ran to.
  std::string date = asOf && !asOf->empty() ? *asOf : calendar::today();
  auto written = ctx.app.store->write([&](soci::session& sql) { return leave::accrue(sql, ctx.portfolioId, date); });
  ctx.ok({{"balances_updated", written}, {"as_of", date}}, "Leave accrued");
}

void summary(RequestContext& ctx) {
  // Today in Johannesburg; a past or future year is read as of its last day.
  std::string asOf = calendar::today();
  std::string yearText = ctx.query("year");
  if (!yearText.empty()) {
    if (yearText.size() != 4 || yearText.find_first_not_of("0123456789") != std::string::npos)
      throw invalidField("year", "The year must be four digits.");
    // With today at 2026-03-10, year=2026 keeps 2026-03-10, year=2025 gives 2025-12-31 and
    // year=2027 gives 2027-12-31.
    if (yearText != asOf.substr(0, 4)) asOf = yearText + "-12-31";
  }
  ctx.ok(ctx.app.store->read([&](soci::session& sql) { return leave::summary(sql, employeeAt(sql, ctx), asOf); }),
         "Leave summary retrieved");
}

void listRequests(RequestContext& ctx) {
  ctx.ok(ctx.app.store->read([&](soci::session& sql) { return leave::listRequests(sql, employeeAt(sql, ctx)); }),
         "Leave requests retrieved");
}

void createRequest(RequestContext& ctx) {
  // Comes before the body is read, so a problem with the employee is reported ahead of any field
  // error. The write below looks the employee up again in its own transaction.
  requireEmployee(ctx);
  FieldReader f(ctx);
  leave::RequestFields r;
  // The type and the two dates can each be sent under a longer or a shorter key, and the longer
  // one wins. With neither present the shorter key is the one read as required, so the error names
  // that one. The fallback values only fill the struct until f.check() refuses the request.
  r.leaveTypeId = f.integer(f.has("leave_type_id") ? "leave_type_id" : "type_id", true).value_or(0);
  r.startDate = f.date(f.has("start_date") ? "start_date" : "start", true).value_or("");
  r.endDate = f.date(f.has("end_date") ? "end_date" : "end", true).value_or("");
  r.unit = f.oneOf("unit", {"day", "hour"}).value_or("day");
  // Hours are also in hundredths, so the bounds are 0.01 and 8760 hours.
  if (r.unit == "hour")
    r.hours = readHundredths(ctx, f, "total_amount", 1, 876000, "Enter the number of hours, above zero.");
  // The number of days is always counted here; a total the client sent for days is ignored.
  r.reason = f.text("reason", {.maxLength = 2000, .multiline = true}).value_or("");
  f.check();
  auto reply =
      ctx.app.store->write([&](soci::session& sql) { return leave::createRequest(sql, employeeAt(sql, ctx), r); });
  ctx.ok({{"request", reply}}, "Leave request submitted", 201);
}

// Builds the handler for one decision, captured by value because the handler outlives this call.
// Only an approval reads the body; rejecting and cancelling pass `confirmed` as false.
Handler decide(leave::Decision decision) {
  return [decision](RequestContext& ctx) {
    auto id = ctx.idParam("request");
    bool confirmed = false;
    if (decision == leave::Decision::Approve) {
      FieldReader f(ctx);
      // Leaving the flag out counts as not confirmed, so going beyond the balance has to be stated
      // in the request.
      confirmed = f.boolean("beyond_balance_confirmed").value_or(false);
      f.check();
    }
    auto reply = ctx.app.store->write(
        [&](soci::session& sql) { return leave::decide(sql, ctx.portfolioId, id, decision, confirmed); });
    ctx.ok({{"request", reply}}, "Leave request updated");
  };
}

}  // namespace

void registerLeaveRoutes(RouteTable& routes) {
  routes.portfolioOfRecord("GET", "/leave/types", "LeaveType.view", byMembership(), listTypes);
  routes.portfolioOfRecord("POST", "/leave/types", "LeaveType.create", byMembership(), createType,
                           {{"name", "Annual Leave"}, {"code", "AL"}, {"days_per_year", 15}, {"carry_over_limit", 5}});
  routes.portfolioOfRecord("PATCH", "/leave/types/{type}", "LeaveType.update", byLeaveType(), updateType);
  routes.portfolioOfRecord("PUT", "/leave/types/{type}", "LeaveType.update", byLeaveType(), updateType);
  routes.portfolioOfRecord("DELETE", "/leave/types/{type}", "LeaveType.delete", byLeaveType(), deleteType);
  routes.portfolioOfRecord("POST", "/leave/accrue", "Leave.accrue", byMembership(), accrue);

  const std::string employee = "/employees/{employee}/leave";
  routes.portfolioOfRecord("GET", employee + "/summary", "Leave.read", byEmployeeKey(), summary);
  routes.portfolioOfRecord("GET", employee + "/requests", "Leave.read", byEmployeeKey(), listRequests);
  routes.portfolioOfRecord("POST", employee + "/requests", "Leave.create", byEmployeeKey(), createRequest);

  const std::string request = "/portfolios/{portfolio}/leave/requests/{request}";
  routes.portfolio("POST", request + "/approve", "Leave.approve", decide(leave::Decision::Approve));
  routes.portfolio("POST", request + "/reject", "Leave.approve", decide(leave::Decision::Reject));
  routes.portfolio("POST", request + "/cancel", "Leave.cancel", decide(leave::Decision::Cancel));
}

}  // namespace vessra
