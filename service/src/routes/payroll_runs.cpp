// Payroll runs and payslips: create, list, process once; payslips per employee, for the
// portfolio and pending; one payslip, its PDF and sending it by e-mail.
#include "routes/payroll_runs.hpp"

#include "app.hpp"
#include "domain/pay_bounds.hpp"
#include "domain/payroll_runs.hpp"
#include "domain/payslips.hpp"
#include "domain/portfolios.hpp"
#include "pdf/payslip_pdf.hpp"
#include "routes/employee_paths.hpp"

namespace vessra {
namespace {

// The three dates are required, so they are dereferenced only below `f.check()`; moving that call
// down would read empty optionals when a date is missing. The checks run before the store is
// opened, so a body with bad fields writes nothing.
void createRun(RequestContext& ctx) {
  FieldReader f(ctx);
  payroll_runs::RunFields fields;
  auto start = f.date("pay_period_start", true);
  auto end = f.date("pay_period_end", true);
  auto pay = f.date("payment_date", true);
  fields.runNumber = f.text("run_number", {.maxLength = 32});
  fields.notes = f.text("notes", {.maxLength = 2000, .multiline = true});
  auto frequency = f.oneOf("pay_frequency", {"monthly", "fortnightly", "weekly"});
  auto type = f.oneOf("run_type", {"regular", "supplementary"});
  // The creator is the signed-in user: a `created_by` in the body is not taken.
  f.check();
  fields.periodStart = *start;
  fields.periodEnd = *end;
  fields.paymentDate = *pay;
  // An absent frequency or type leaves the default that `RunFields` starts with; assigning without
  // the test would dereference an empty optional.
  if (frequency) fields.payFrequency = *frequency;
  if (type) fields.runType = *type;
  auto run = ctx.app.store->write(
      [&](soci::session& sql) { return payroll_runs::create(sql, ctx.portfolioId, ctx.userId, fields); });
  ctx.ok({{"run", payroll_runs::toJson(run)}}, "Payroll run created", 201);
}

// The tables are fetched before `store->write` starts, so a failure to get them ends the request
// with no write begun. The signed-in user is passed on together with the run.
void processRun(RequestContext& ctx) {
  auto id = ctx.idParam("run");
  const auto& tables = payroll_runs::installedTables(ctx.app.config.dataDir.string());
  auto run = ctx.app.store->write(
      [&](soci::session& sql) { return payroll_runs::process(sql, ctx.portfolioId, id, tables, ctx.userId); });
  ctx.ok({{"run", payroll_runs::toJson(run)}}, "Payroll run processed");
}

// Another business's run is not found before its body is read.
void requireRun(RequestContext& ctx, std::int64_t id) {
  // The run that `require` returns is dropped here; the call is made for its failure, which ends
  // the request when the id is not a run of this portfolio.
  ctx.app.store->read([&](soci::session& sql) { return payroll_runs::require(sql, ctx.portfolioId, id); });
}

// The look-up, the body check and the reversal are three steps, with the store entered twice. The
// write passes the portfolio and run ids again, so it does not lean on what the earlier read saw.
void reverseRun(RequestContext& ctx) {
  auto id = ctx.idParam("run");
  requireRun(ctx, id);
  FieldReader f(ctx);
  auto reason = f.text("reason", {.maxLength = 500, .multiline = true});
  // The reader is not told that the reason is required, so a missing and an empty one both end
  // here with the same message. It also ensures that `*reason` below holds a value.
  if (!reason || reason->empty()) f.fail("reason", "Say why the run is reversed.");
  f.check();
  auto run = ctx.app.store->write(
      [&](soci::session& sql) { return payroll_runs::reverse(sql, ctx.portfolioId, id, ctx.userId, *reason); });
  ctx.ok({{"run", payroll_runs::toJson(run)}}, "Payroll run reversed", 201);
}

void setRunHours(RequestContext& ctx) {
  auto id = ctx.idParam("run");
  requireRun(ctx, id);
  FieldReader f(ctx);
  auto employee = f.integer("employee_id", true);
  // The upper bound matches a 31-day month: 31 × 24 = 744 hours. Zero is accepted, so hours can be
  // set back to nothing.
  auto hours =
      readHundredths(ctx, f, "hours", 0, pay_bounds::kMaxMonthHours, "Enter the hours worked in the period: 0 to 744.");
  // Both `*employee` and `*hours` are dereferenced inside the write, so this check has to come
  // before it.
  f.check();
  auto reply = ctx.app.store->write(
      [&](soci::session& sql) { return payroll_runs::setHours(sql, ctx.portfolioId, id, *employee, *hours); });
  ctx.ok(reply, "Hours saved");
}

// Loads the payslip and the portfolio's brief in one read callback, for the PDF and the e-mail
// alike. The look-up carries the portfolio id, so a payslip id from another business is not enough
// to fetch it.
std::pair<payslips::Payslip, json> payslipWithPortfolio(RequestContext& ctx) {
  auto id = ctx.idParam("payslip");
  return ctx.app.store->read([&](soci::session& sql) {
    return std::make_pair(payslips::require(sql, ctx.portfolioId, id), portfolios::brief(sql, ctx.portfolioId, ""));
  });
}

// Writes to `ctx.res` directly because the reply is a PDF and not the usual JSON. Rendering comes
// before the status and headers are set, so a failure there leaves the response untouched for the
// error reply.
void payslipPdf(RequestContext& ctx) {
  auto [payslip, portfolio] = payslipWithPortfolio(ctx);
  std::string bytes = pdf::payslipPdf(payslip, portfolio, ctx.app.config.dataDir);
  ctx.res.status = 200;
  ctx.res.set_header("Content-Disposition", "attachment; filename=\"" + payslips::pdfFileName(payslip) + "\"");
  // Tells browsers and proxies to keep no copy of a document that shows someone's pay.
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_content(bytes, "application/pdf");
}

// The order is: refuse, compose, mail, mark as sent. A request without a JSON object as its body
// counts as no `resend`; `is_object()` is tested first because `value()` throws on other JSON
// types. The refusal quotes the first ten characters of `sentAt`, the length of a YYYY-MM-DD date.
void sendPayslip(RequestContext& ctx) {
  auto [payslip, portfolio] = payslipWithPortfolio(ctx);
  // A payslip already mailed goes again only when the sender says so.
  if (payslip.sentAt && !(ctx.body().is_object() && ctx.body().value("resend", false) == true))
    throw ApiError(409, "This payslip was already sent on " + payslip.sentAt->substr(0, 10) +
                            ". Send it again only if the employee asks for it.");
  // `resend` does not get round this: a reversing payslip that passes the check above still stops
  // here, before a message is composed.
  if (payslip.runType == "reversal") throw ApiError(409, "A reversing payslip is not mailed.");
  // The PDF is rendered from the payslip just loaded, and before the mailer is called, so a failed
  // rendering mails nothing.
  auto message = payslips::compose(payslip, portfolio, pdf::payslipPdf(payslip, portfolio, ctx.app.config.dataDir));
  // The outbox records the message first: when it refuses, the payslip stays unsent.
  ctx.app.mailer->send(message, MailSender{ctx.userId, ctx.portfolioId});
  // `payslip` is a structured binding, which C++17 does not let a lambda capture by a plain `[&]`;
  // the named capture makes a real reference to it. The payslip is read again after `markSent` so
  // that the reply shows its new state.
  auto sent = ctx.app.store->write([&, &payslip = payslip](soci::session& sql) {
    payslips::markSent(sql, ctx.portfolioId, payslip.id);
    return payslips::require(sql, ctx.portfolioId, payslip.id);
  });
  ctx.ok({{"payslip", payslips::toJson(sent)}}, "Payslip sent");
}

// Resolves the employee from the path and runs `work` in the same store callback, so both use one
// session. `write` picks the store call: pass true when `work` changes data. The callback has
// finished before this returns, so `work` may hold references to the caller's locals.
template <class Work>
void withEmployee(RequestContext& ctx, bool write, const char* message, Work work) {
  auto run = [&](soci::session& sql) { return work(sql, employeeAt(sql, ctx)); };
  json reply = write ? ctx.app.store->write(run) : ctx.app.store->read(run);
  ctx.ok(reply, message);
}

}  // namespace

void registerPayrollRunRoutes(RouteTable& routes) {
  const std::string runs = "/portfolios/{portfolio}/payroll/runs";
  routes.portfolio("GET", runs, "Payroll.read", [](RequestContext& ctx) {
    auto reply = ctx.app.store->read([&](soci::session& sql) { return payroll_runs::list(sql, ctx.portfolioId); });
    // The list goes out both as the data and in the place where other routes put their message
    // text, so a client may read it from either.
    ctx.ok(reply, reply);
  });
  routes.portfolio(
      "POST", runs, "Payroll.create", createRun,
      {{"pay_period_start", "2025-06-01"}, {"pay_period_end", "2025-06-30"}, {"payment_date", "2025-06-25"}});
  routes.portfolio("GET", runs + "/{run}", "Payroll.read", [](RequestContext& ctx) {
    auto id = ctx.idParam("run");
    auto run = ctx.app.store->read([&](soci::session& sql) { return payroll_runs::require(sql, ctx.portfolioId, id); });
    ctx.ok({{"run", payroll_runs::toJson(run)}}, "Payroll run retrieved");
  });
  routes.portfolio("POST", runs + "/{run}/process", "Payroll.process", processRun);
  routes.portfolio("POST", runs + "/{run}/reverse", "Payroll.process", reverseRun);
  routes.portfolio("GET", runs + "/{run}/hours", "Payroll.read", [](RequestContext& ctx) {
    auto id = ctx.idParam("run");
    auto reply = ctx.app.store->read([&](soci::session& sql) { return payroll_runs::hours(sql, ctx.portfolioId, id); });
    ctx.ok(reply, "Hours retrieved");
  });
  routes.portfolio("PUT", runs + "/{run}/hours", "Payroll.create", setRunHours, {{"employee_id", 1}, {"hours", 150.5}});

  const std::string slips = "/portfolios/{portfolio}/payslips";
  routes.portfolio("GET", slips, "Payslip.read", [](RequestContext& ctx) {
    auto reply = ctx.app.store->read([&](soci::session& sql) { return payslips::listAll(sql, ctx.portfolioId); });
    ctx.ok(reply, reply);
  });
  // Has the same shape as `/{payslip}` and is registered ahead of it; where the first matching
  // pattern wins, the other order would read "drafts" as a payslip id.
  routes.portfolio("GET", slips + "/drafts", "Payslip.read", [](RequestContext& ctx) {
    auto reply = ctx.app.store->read([&](soci::session& sql) { return payslips::drafts(sql, ctx.portfolioId); });
    ctx.ok(reply, reply);
  });
  routes.portfolio("GET", slips + "/{payslip}", "Payslip.read", [](RequestContext& ctx) {
    auto id = ctx.idParam("payslip");
    auto p = ctx.app.store->read([&](soci::session& sql) { return payslips::require(sql, ctx.portfolioId, id); });
    json body = {{"payslip", payslips::toJson(p)}};
    ctx.ok(body, body);
  });
  routes.portfolio("GET", slips + "/{payslip}/pdf", "Payslip.read", payslipPdf);
  routes.portfolio("POST", slips + "/{payslip}/send", "Payslip.send", sendPayslip);

  const std::string employee = "/portfolios/{portfolio}/employees/{employee}";
  routes.portfolio("GET", employee + "/payslips", "Payslip.read", [](RequestContext& ctx) {
    withEmployee(ctx, false, "Payslips retrieved",
                 [](soci::session& sql, const employees::Employee& e) { return payslips::listForEmployee(sql, e); });
  });
  routes.portfolio("GET", employee + "/tax-profile", "Employee.read", [](RequestContext& ctx) {
    withEmployee(ctx, false, "Tax profile retrieved",
                 [](soci::session& sql, const employees::Employee& e) { return payslips::taxProfile(sql, e); });
  });
  routes.portfolio("PUT", employee + "/tax-profile", "Employee.update", [](RequestContext& ctx) {
    // An unknown employee is answered before the body's fields are judged. `withEmployee` looks
    // the employee up again inside the write, and that second result is the one changed.
    requireEmployee(ctx);
    FieldReader f(ctx);
    auto members = f.integer("medical_aid_members", true);
    // `members` is empty when the field could not be read, hence the test before the dereference.
    // Both ends are allowed: 0 and 30 pass, -1 and 31 fail.
    if (members && (*members < 0 || *members > 30))
      f.fail("medical_aid_members", "Enter the members on the medical scheme: 0 to 30.");
    f.check();
    withEmployee(ctx, true, "Tax profile saved", [&](soci::session& sql, const employees::Employee& e) {
      return payslips::setTaxProfile(sql, e, *members);
    });
  });
}

}  // namespace vessra
