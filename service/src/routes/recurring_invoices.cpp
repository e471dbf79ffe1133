// Recurring invoices: list (next run), create from an invoice or a recurring catalogue entry,
// one schedule with its history, pause and resume, and a pass of the business's due dates now.
#include "domain/recurring_invoices.hpp"
#include "app.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "ops/recurring_runner.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// Gives creation and the run-now route the same shape for a pass.
json passJson(const RecurringPass& pass) {
  return {{"invoices_made", pass.invoicesMade}, {"mailed", pass.mailed}, {"mail_failed", pass.mailFailed}};
}

void listSchedules(RequestContext& ctx) {
  auto page = paging::read(ctx, 20, 100);
  json data =
      ctx.app.store->read([&](soci::session& sql) { return recurring_invoices::list(sql, ctx.portfolioId, page); });
  ctx.ok(data, "Recurring invoices retrieved");
}

// Runs as create, pass, read again. The schedule has to be written first, because the pass
// receives only the portfolio and finds what is due by itself.
void createSchedule(RequestContext& ctx) {
  FieldReader f(ctx);
  recurring_invoices::ScheduleInput in;
  // Both sources are optional here; choosing between invoice and catalogue entry is left to the
  // domain.
  in.templateInvoiceId = f.integer("invoice_id");
  in.productId = f.integer("product_id");
  in.clientId = f.integer("client_id");
  // A missing name or frequency goes on as empty text for the domain to judge.
  in.name = f.text("name", {.maxLength = 120}).value_or("");
  in.frequency = f.oneOf("frequency", recurring_invoices::kFrequencies).value_or("");
  in.startDate = f.date("start_date", true).value_or("");
  if (auto day = f.integer("day_of_month")) in.dayOfMonth = static_cast<int>(*day);
  // A blank end date is handled like an absent one and leaves endDate as it was initialised.
  if (auto end = f.date("end_date"); end && !end->empty()) in.endDate = *end;
  in.maxCount = f.integer("count");
  in.dueDays = f.integer("due_days");
  // Drafts are the default, so invoices are mailed only when the body asks for "send".
  in.delivery = f.oneOf("delivery", {"draft", "send"}).value_or("draft");
  f.check();
  auto created =
      ctx.app.store->write([&](soci::session& sql) { return recurring_invoices::create(sql, ctx.portfolioId, in); });
  // Dates already due (a start in the past) are made at once rather than at the next pass.
  auto pass = runRecurringInvoices(ctx.app, ctx.portfolioId);
  // Read again because the pass may have moved the schedule on since it was created. The pass
  // counts cover the whole portfolio, so they can include invoices from other schedules.
  auto schedule = ctx.app.store->read(
      [&](soci::session& sql) { return recurring_invoices::require(sql, ctx.portfolioId, created.id); });
  ctx.ok({{"recurring_invoice", recurring_invoices::toJson(schedule)}, {"pass", passJson(pass)}},
         "Recurring invoice created", 201);
}

void getSchedule(RequestContext& ctx) {
  auto id = ctx.idParam("schedule");
  auto page = paging::read(ctx, 20, 100);
  json data = ctx.app.store->read([&](soci::session& sql) {
    json out = recurring_invoices::history(sql, ctx.portfolioId, id, page);
    // The schedule is added to the history object, so one reply carries both, taken within the
    // same read.
    out["recurring_invoice"] = recurring_invoices::toJson(recurring_invoices::require(sql, ctx.portfolioId, id));
    return out;
  });
  ctx.ok(data, "Recurring invoice retrieved");
}

void updateSchedule(RequestContext& ctx) {
  auto id = ctx.idParam("schedule");
  FieldReader f(ctx);
  // A missing status is refused by the domain once the schedule is known to be this business's.
  const std::string status = f.oneOf("status", {"active", "paused"}).value_or("");
  f.check();
  auto version = bodyVersion(ctx);
  // The version travels with the new status, so the domain can compare it with the stored schedule
  // in the same write.
  auto s = ctx.app.store->write(
      [&](soci::session& sql) { return recurring_invoices::setStatus(sql, ctx.portfolioId, id, status, version); });
  ctx.ok({{"recurring_invoice", recurring_invoices::toJson(s)}},
         status == "paused" ? "Recurring invoice paused" : "Recurring invoice resumed");
}

// The same pass that creation triggers, limited to this portfolio. With nothing due it still
// succeeds and reports 0 invoices.
void runNow(RequestContext& ctx) {
  auto pass = runRecurringInvoices(ctx.app, ctx.portfolioId);
  ctx.ok({{"pass", passJson(pass)}}, std::to_string(pass.invoicesMade) + " invoices made");
}

}  // namespace

void registerRecurringInvoiceRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/recurring-invoices";
  routes.portfolio("GET", base, "Invoice.view", listSchedules);
  routes.portfolio("POST", base, "Invoice.create", createSchedule,
                   {{"invoice_id", "{invoice}"}, {"frequency", "monthly"}, {"start_date", "2099-01-01"}});
  // Needs the right to create invoices because that is what a pass does. "run" does not collide
  // with {schedule}, which is registered for GET and PATCH only.
  routes.portfolio("POST", base + "/run", "Invoice.create", runNow);
  routes.portfolio("GET", base + "/{schedule}", "Invoice.view", getSchedule);
  routes.portfolio("PATCH", base + "/{schedule}", "Invoice.update", updateSchedule);
}

}  // namespace vessra
