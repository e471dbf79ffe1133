// The payroll tax returns: the monthly employer return (list, one month, finalise, record a
// payment, its PDF and CSV) and the half-year or annual reconciliation.
#include "app.hpp"
#include "core/calendar.hpp"
#include "domain/emp201.hpp"
#include "domain/emp501.hpp"
#include "domain/payroll_employer.hpp"
#include "domain/portfolios.hpp"
#include "http/decimal_field.hpp"
#include "http/request.hpp"
#include "pdf/emp201_pdf.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

// Checks the month in the path by adding a first day and parsing the result as a date: "2025-03"
// is tried as "2025-03-01", while "2025-13" has no such date. The length test holds the text to
// seven characters, so "2025-3" is refused whatever the parser would accept. A malformed month
// answers 404, and the returned text also goes into the download file names.
std::string periodParam(RequestContext& ctx) {
  auto it = ctx.params.find("period");
  std::string text = it == ctx.params.end() ? "" : it->second;
  if (text.size() != 7 || !calendar::parse(text + "-01")) throw ApiError(404, "Return not found");
  return text;
}

// Writes the response directly instead of through ctx.ok, because the body is a file and not JSON.
// The name is placed between the quotes as it stands, so callers must pass one without quotes or
// line breaks. The no-store header tells browsers and proxies to keep no copy.
void download(RequestContext& ctx, const std::string& bytes, const std::string& type, const std::string& name) {
  ctx.res.status = 200;
  ctx.res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_content(bytes, type);
}

void recordPayment(RequestContext& ctx) {
  const auto period = periodParam(ctx);
  FieldReader f(ctx);
  auto date = f.date("payment_date", true);
  auto reference = f.text("reference", {.maxLength = 64});
  // The amount is in cents: the minimum of 1 is 0.01, which rules out zero, and the maximum stands
  // for 1 000 000 000.00.
  auto amount = money::readDecimal(ctx.body(), f, "amount",
                                   {.scale = 2,
                                    .min = 1,
                                    .max = 100'000'000'000,
                                    .rangeMessage = "Enter the amount paid, more than 0.",
                                    .required = true});
  // Must come before the dereferences below, because date and amount are optionals and reading an
  // empty one is undefined behaviour.
  f.check();
  // The reference is optional, and a missing one is passed on as empty text.
  emp201::PaymentInput in{*date, reference.value_or(""), *amount};
  auto reply = ctx.app.store->write(
      [&](soci::session& sql) { return emp201::recordPayment(sql, ctx.portfolioId, ctx.userId, period, in); });
  ctx.ok(reply, "Payment recorded", 201);
}

}  // namespace

void registerTaxReturnRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/payroll/emp201";
  routes.portfolio("GET", base, "Emp201.read", [](RequestContext& ctx) {
    auto reply = ctx.app.store->read([&](soci::session& sql) { return emp201::list(sql, ctx.portfolioId); });
    ctx.ok(reply, "Returns retrieved");
  });
  // The month is checked before the store is opened, here and in the other routes with a {period}
  // segment.
  routes.portfolio("GET", base + "/{period}", "Emp201.read", [](RequestContext& ctx) {
    const auto period = periodParam(ctx);
    auto reply = ctx.app.store->read([&](soci::session& sql) { return emp201::detail(sql, ctx.portfolioId, period); });
    ctx.ok(reply, "Return retrieved");
  });
  routes.portfolio("POST", base + "/{period}/finalise", "Emp201.finalise", [](RequestContext& ctx) {
    const auto period = periodParam(ctx);
    auto reply = ctx.app.store->write(
        [&](soci::session& sql) { return emp201::finalise(sql, ctx.portfolioId, ctx.userId, period); });
    ctx.ok(reply, "Return finalised");
  });
  routes.portfolio("POST", base + "/{period}/payments", "Emp201.pay", recordPayment);
  routes.portfolio("GET", base + "/{period}/pdf", "Emp201.read", [](RequestContext& ctx) {
    const auto period = periodParam(ctx);
    // The figures and the employer's details are fetched in one store call, so the document is
    // built from a single session. The pair is returned as detail first and business second, and
    // the binding on this line depends on that order.
    auto [detail, portfolio] = ctx.app.store->read([&](soci::session& sql) {
      json business = portfolios::brief(sql, ctx.portfolioId, "");
      const auto employer = payroll_employer::get(sql, ctx.portfolioId);
      // The payroll employer record supplies the trading name and the three references, which are
      // set on the brief portfolio object before it goes to the PDF.
      business["trading_name"] = employer.tradingName;
      business["paye_reference"] = employer.payeReference;
      business["sdl_reference"] = employer.sdlReference;
      business["uif_reference"] = employer.uifReference;
      return std::make_pair(emp201::detail(sql, ctx.portfolioId, period), business);
    });
    download(ctx, pdf::emp201Pdf(detail, portfolio), "application/pdf", "emp201-" + period + ".pdf");
  });
  // Built from the same emp201::detail call as the JSON and PDF routes, so a change there affects
  // all three.
  routes.portfolio("GET", base + "/{period}/csv", "Emp201.read", [](RequestContext& ctx) {
    const auto period = periodParam(ctx);
    auto detail = ctx.app.store->read([&](soci::session& sql) { return emp201::detail(sql, ctx.portfolioId, period); });
    download(ctx, emp201::csv(detail), "text/csv; charset=utf-8", "emp201-" + period + ".csv");
  });
  // The period comes from the query string and not the path, so periodParam is not used. It is
  // parsed before the read begins, and the result is turned into JSON while the session is still
  // open.
  routes.portfolio("GET", "/portfolios/{portfolio}/payroll/emp501", "Emp501.read", [](RequestContext& ctx) {
    const auto period = emp501::parsePeriod(ctx.query("period"), ctx.query("tax_year"));
    auto reply = ctx.app.store->read(
        [&](soci::session& sql) { return emp501::toJson(emp501::reconciliation(sql, ctx.portfolioId, period)); });
    ctx.ok(reply, "Reconciliation retrieved");
  });
}

}  // namespace vessra
