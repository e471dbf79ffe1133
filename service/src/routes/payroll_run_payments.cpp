// Paying a processed payroll run: the date its net pay left the bank and which bank account.
#include "app.hpp"
#include "domain/payroll_runs.hpp"
#include "domain/postings.hpp"
#include "http/request.hpp"
#include "routes/payroll_runs.hpp"

namespace vessra {
namespace {

void recordPayment(RequestContext& ctx) {
  auto id = ctx.idParam("run");
  FieldReader f(ctx);
  auto date = f.date("payment_date", true);
  auto bank = f.integer("bank_account_id", true);
  json data = ctx.app.store->write([&](soci::session& sql) {
    payroll_runs::require(sql, ctx.portfolioId, id);  // another business's run is a 404 before the body
    f.check();
    return postings::recordRunPayment(sql, ctx.portfolioId, ctx.userId, id, *date, *bank);
  });
  ctx.ok(data, "Payroll run payment recorded");
}

void getPayment(RequestContext& ctx) {
  auto id = ctx.idParam("run");
  json data = ctx.app.store->read([&](soci::session& sql) {
    payroll_runs::require(sql, ctx.portfolioId, id);
    return postings::runPayment(sql, ctx.portfolioId, id);
  });
  ctx.ok(data, "Payroll run payment retrieved");
}

}  // namespace

void registerPayrollRunPaymentRoutes(RouteTable& routes) {
  const std::string run = "/portfolios/{portfolio}/payroll/runs/{run}";
  routes.portfolio("GET", run + "/payment", "Payroll.read", getPayment);
  routes.portfolio("POST", run + "/record-payment", "Payroll.process", recordPayment);
}

}  // namespace vessra
