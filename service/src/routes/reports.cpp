// Dashboard overview, the four portfolio reports and the tax report.
#include "domain/reports.hpp"
#include "app.hpp"
#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/dashboard.hpp"
#include "domain/invoices.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

// Answers read-only requests for figures of one portfolio; nothing here writes to the store. Each
// handler settles today's date and any period first, then does its work in a single store read and
// wraps the JSON for the reply. Bad query values are therefore refused before the report is built.
void dashboardOverview(RequestContext& ctx) {
  const std::string today = calendar::today();
  json overview =
      ctx.app.store->read([&](soci::session& sql) { return dashboard::overview(sql, ctx.portfolioId, today); });
  ctx.ok({{"dashboard", overview}}, "Dashboard overview retrieved");
}

void portfolioReport(RequestContext& ctx, reports::Kind kind) {
  // Taken once and used for both the period and the report, so a request that runs across midnight
  // does not mix two days.
  const std::string today = calendar::today();
  const auto period = reports::resolvePeriod(ctx.query("range"), ctx.query("from"), ctx.query("to"), today);
  json report = ctx.app.store->read(
      [&](soci::session& sql) { return reports::build(sql, ctx.portfolioId, kind, period, today); });
  ctx.ok({{"report", report}}, "Report retrieved");
}

// A missing or empty parameter gives the fallback as it stands; other text must be a calendar
// date, or the error names the key.
std::string dateQuery(RequestContext& ctx, const std::string& key, const std::string& fallback) {
  std::string value = ctx.query(key);
  if (value.empty()) return fallback;
  if (!reports::isCalendarDate(value)) throw invalidField(key, "The " + key + " must be a date (YYYY-MM-DD).");
  return value;
}

void taxReport(RequestContext& ctx) {
  const std::string today = calendar::today();
  // With today at 2025-03-09 the year is "2025", and the default range runs from 2025-01-01 to
  // 2025-12-31.
  const std::string year = today.substr(0, 4);
  const std::string start = dateQuery(ctx, "start_date", year + "-01-01");
  const std::string end = dateQuery(ctx, "end_date", year + "-12-31");
  // Comparing text is enough, since YYYY-MM-DD sorts by date. Equal dates pass and give a single
  // day. In 2025, a start of 2026-02-01 without an end fails here, because the end defaults to
  // 2025-12-31.
  if (end < start) throw invalidField("end_date", "The end date may not be before the start date.");
  const std::string field = ctx.query("date_field");
  // Invoices are filed by their own date. "created_at" is what earlier front ends sent for the
  // same report and is still taken; it files by the invoice date too.
  if (!field.empty() && field != "issue_date" && field != "created_at")
    throw invalidField("date_field", "The date field must be issue_date.");
  json data =
      ctx.app.store->read([&](soci::session& sql) { return reports::tax(sql, ctx.portfolioId, start, end, today); });
  ctx.ok(data, "Tax report retrieved");
}

}  // namespace

void registerReportRoutes(RouteTable& routes) {
  routes.portfolio("GET", "/portfolios/{portfolio}/dashboard/overview", "Dashboard.view", dashboardOverview);
  const std::string base = "/portfolios/{portfolio}/report/";
  // A route handler receives only the context, so each lambda fixes the report kind for its path.
  routes.portfolio("GET", base + "revenue", "Report.view",
                   [](RequestContext& ctx) { portfolioReport(ctx, reports::Kind::Revenue); });
  routes.portfolio("GET", base + "invoices", "Report.view",
                   [](RequestContext& ctx) { portfolioReport(ctx, reports::Kind::Invoices); });
  routes.portfolio("GET", base + "clients", "Report.view",
                   [](RequestContext& ctx) { portfolioReport(ctx, reports::Kind::Clients); });
  routes.portfolio("GET", base + "services", "Report.view",
                   [](RequestContext& ctx) { portfolioReport(ctx, reports::Kind::Services); });
  routes.portfolio("GET", "/portfolios/{portfolio}/tax/report", "Report.view", taxReport);
}

}  // namespace vessra
