// Payment reminders: the business's steps, a client's opt-out, the reminders of an invoice and a
// pass of the due reminders now.
#include "domain/payment_reminders.hpp"
#include "app.hpp"
#include "core/api_error.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "ops/recurring_runner.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// Serves the reminder screens of a business: its settings, one client's opt-out, the reminders of
// an invoice, and a run on demand. The handlers take ids from the path and values from the body or
// query, and leave the rules to payment_reminders, called inside a store read or write. The run is
// the exception, as it hands the app itself to the recurring runner. Body fields go through a
// FieldReader, whose check() has to come before the values are used. The route table at the end
// ties the handlers to paths and permissions.
void getSettings(RequestContext& ctx) {
  auto s = ctx.app.store->read([&](soci::session& sql) { return payment_reminders::settings(sql, ctx.portfolioId); });
  ctx.ok({{"settings", payment_reminders::toJson(s)}}, "Reminder settings retrieved");
}

void saveSettings(RequestContext& ctx) {
  FieldReader f(ctx);
  auto enabled = f.boolean("enabled");
  auto receipts = f.boolean("receipts");
  f.check();
  const json& body = ctx.body();
  std::vector<int> steps;
  auto it = body.find("steps");
  // A missing list is refused rather than read as "no steps". An empty array passes and reaches
  // the domain as an empty list.
  if (it == body.end() || !it->is_array()) throw invalidField("steps", "The steps must be a list of days.");
  for (const auto& step : *it) {
    if (!step.is_number_integer()) throw invalidField("steps", "Each step is a whole number of days.");
    auto days = step.get<std::int64_t>();
    // The range is checked while the value is still 64 bits wide. Narrowed to int first,
    // 4294967299 would turn into 3 and pass.
    if (days < -payment_reminders::kStepLimit || days > payment_reminders::kStepLimit)
      throw invalidField("steps", "A reminder step must be within 365 days of the due date.");
    steps.push_back(static_cast<int>(days));
  }
  auto version = bodyVersion(ctx);
  auto s = ctx.app.store->write([&](soci::session& sql) {
    // A flag with no value is passed as false, so a PUT that leaves out "enabled" or "receipts"
    // does not keep the earlier choice.
    return payment_reminders::saveSettings(sql, ctx.portfolioId, enabled.value_or(false), receipts.value_or(false),
                                           steps, version);
  });
  ctx.ok({{"settings", payment_reminders::toJson(s)}}, "Reminder settings saved");
}

void getOptOut(RequestContext& ctx) {
  auto id = ctx.idParam("client");
  bool out =
      ctx.app.store->read([&](soci::session& sql) { return payment_reminders::optedOut(sql, ctx.portfolioId, id); });
  ctx.ok({{"client_id", id}, {"opted_out", out}}, "Reminder choice retrieved");
}

void setOptOut(RequestContext& ctx) {
  auto id = ctx.idParam("client");
  FieldReader f(ctx);
  auto out = f.boolean("opted_out");
  f.check();
  ctx.app.store->write([&](soci::session& sql) {
    payment_reminders::optedOut(sql, ctx.portfolioId, id);  // another business's client is a 404 first
    if (!out) throw invalidField("opted_out", "Say whether the client opts out of reminders.");
    payment_reminders::setOptOut(sql, ctx.portfolioId, id, *out);
  });
  // An empty choice has already thrown inside the write above, so out holds a value here.
  ctx.ok({{"client_id", id}, {"opted_out", *out}}, *out ? "The client gets no reminders" : "The client gets reminders");
}

void invoiceReminders(RequestContext& ctx) {
  auto id = ctx.idParam("invoice");
  auto page = paging::read(ctx, 20, 100);
  json data = ctx.app.store->read(
      [&](soci::session& sql) { return payment_reminders::forInvoice(sql, ctx.portfolioId, id, page); });
  ctx.ok(data, "Reminders retrieved");
}

void runNow(RequestContext& ctx) {
  // Runs outside any store callback of this handler. The count picks the wording: 1 gives "1
  // reminder sent", 0 gives "0 reminders sent".
  int mailed = runPaymentReminders(ctx.app, ctx.portfolioId);
  ctx.ok({{"mailed", mailed}}, std::to_string(mailed) + (mailed == 1 ? " reminder sent" : " reminders sent"));
}

}  // namespace

void registerPaymentReminderRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}";
  // Settings and runs are guarded by invoice permissions, while the opt-out goes by client
  // permissions. Running needs Invoice.send, not just Invoice.update, because it mails clients.
  routes.portfolio("GET", base + "/reminder-settings", "Invoice.view", getSettings);
  routes.portfolio("PUT", base + "/reminder-settings", "Invoice.update", saveSettings);
  routes.portfolio("POST", base + "/reminders/run", "Invoice.send", runNow);
  routes.portfolio("GET", base + "/clients/{client}/reminders", "Client.view", getOptOut);
  routes.portfolio("PUT", base + "/clients/{client}/reminders", "Client.update", setOptOut);
  routes.portfolio("GET", base + "/invoices/{invoice}/reminders", "Invoice.view", invoiceReminders);
}

}  // namespace vessra
