// Financial statements: trial balance, balance sheet and profit and loss as JSON, as PDFs and
// e-mailed as PDFs; financial periods with their availability.
#include "domain/statements.hpp"
#include "app.hpp"
#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/financial_periods.hpp"
#include "domain/invoices.hpp"
#include "domain/portfolios.hpp"
#include "domain/statements_mail.hpp"
#include "http/request.hpp"
#include "pdf/statement_pdf.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

// Produces a portfolio's financial statements in three forms and keeps its financial periods.
// Dates arrive from the query string or, for mail, from the body; both ways end in withDefaults,
// so the statement code always gets filled dates. The JSON handlers call the domain code directly,
// while download and mail share render(), which picks the statement by this kind and returns the
// PDF with its title and file name. A table in the register function ties each kind to its path,
// so a new statement needs an entry there and a case in render().
enum class Kind { TrialBalance, BalanceSheet, ProfitLoss };

// The trial balance and balance sheet use asOf; profit and loss uses the two period dates, and its
// PDF also uses monthly. An empty date means it was not given.
struct StatementParams {
  std::string asOf, startDate, endDate;
  bool monthly = false;
};

// Missing dates mean today (as of) or the current month (profit and loss).
StatementParams withDefaults(StatementParams p) {
  std::string today = calendar::today();
  if (p.asOf.empty()) p.asOf = today;
  // The period is replaced as a whole if either end is missing. On 2025-03-09 a request with only
  // a start of 2025-01-01 gets 2025-03-01 to 2025-03-09.
  if (p.startDate.empty() || p.endDate.empty()) {
    // The first eight characters keep the year, month and second dash: "2025-03-" plus "01".
    p.startDate = today.substr(0, 8) + "01";
    p.endDate = today;
  }
  return p;
}

// Lets an empty value through, since withDefaults fills it in later; anything else must be a
// calendar date.
std::string queryDate(RequestContext& ctx, const std::string& key) {
  std::string value = ctx.query(key);
  if (!value.empty() && !statements::isCalendarDate(value))
    throw invalidField(key, "The " + label(key) + " must be a date (YYYY-MM-DD).");
  return value;
}

StatementParams fromQuery(RequestContext& ctx) {
  // All three dates are checked for every statement, so a malformed as_of_date is refused even for
  // profit and loss. A breakdown other than "monthly" counts as not monthly, without an error.
  StatementParams p{queryDate(ctx, "as_of_date"), queryDate(ctx, "start_date"), queryDate(ctx, "end_date"),
                    ctx.query("breakdown") == "monthly"};
  return withDefaults(p);
}

// Prefers the trading name and falls back to the plain name when it is missing or empty.
std::string businessName(soci::session& sql, std::int64_t portfolioId) {
  auto p = portfolios::brief(sql, portfolioId, "");
  std::string name = p.value("trading_name", "");
  return name.empty() ? p.value("name", "") : name;
}

// Fills business as a second result because the mail needs the name as well as the PDF. Name and
// figures are read in the same store read.
statements::RenderedStatement render(RequestContext& ctx, Kind kind, const StatementParams& p, std::string& business) {
  return ctx.app.store->read([&](soci::session& sql) -> statements::RenderedStatement {
    business = businessName(sql, ctx.portfolioId);
    switch (kind) {
      case Kind::TrialBalance:
        return {"Trial Balance", "As of " + p.asOf, "trial-balance_" + p.asOf + ".pdf",
                pdf::trialBalancePdf(statements::trialBalance(sql, ctx.portfolioId, p.asOf), business)};
      case Kind::BalanceSheet:
        return {"Balance Sheet", "As of " + p.asOf, "balance-sheet_" + p.asOf + ".pdf",
                pdf::balanceSheetPdf(statements::balanceSheet(sql, ctx.portfolioId, p.asOf), business)};
      case Kind::ProfitLoss: {
        // Kept in a variable because the file name and the PDF both depend on it. The "_monthly"
        // suffix follows printsMonths(), which looks at the statement as well as the request.
        auto statement = statements::profitLoss(sql, ctx.portfolioId, p.startDate, p.endDate);
        return {"Profit & Loss", "Period: " + p.startDate + " to " + p.endDate,
                "profit-loss_" + p.startDate + "_" + p.endDate +
                    (pdf::printsMonths(statement, p.monthly) ? "_monthly" : "") + ".pdf",
                pdf::profitLossPdf(statement, business, p.monthly)};
      }
    }
    // Every listed kind returns above, so this is reached only by a kind that has no case.
    throw std::logic_error("unknown statement");
  });
}

void trialBalance(RequestContext& ctx) {
  auto p = fromQuery(ctx);
  json data = ctx.app.store->read(
      [&](soci::session& sql) { return toJson(statements::trialBalance(sql, ctx.portfolioId, p.asOf)); });
  ctx.ok(data, "Trial balance retrieved");
}

void balanceSheet(RequestContext& ctx) {
  auto p = fromQuery(ctx);
  json data = ctx.app.store->read(
      [&](soci::session& sql) { return toJson(statements::balanceSheet(sql, ctx.portfolioId, p.asOf)); });
  ctx.ok(data, "Balance sheet retrieved");
}

// The JSON does not depend on the breakdown; monthly only affects the PDF.
void profitLoss(RequestContext& ctx) {
  auto p = fromQuery(ctx);
  json data = ctx.app.store->read(
      [&](soci::session& sql) { return toJson(statements::profitLoss(sql, ctx.portfolioId, p.startDate, p.endDate)); });
  ctx.ok(data, "Profit and loss retrieved");
}

void sendPdf(RequestContext& ctx, Kind kind) {
  std::string business;
  // Rendered before any header is set, so a failure does not leave PDF headers on the response.
  auto statement = render(ctx, kind, fromQuery(ctx), business);
  ctx.res.status = 200;
  // The browser is told to save the file unless the query has inline=1.
  ctx.res.set_header("Content-Disposition", std::string(ctx.query("inline") == "1" ? "inline" : "attachment") +
                                                "; filename=\"" + statement.fileName + "\"");
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_content(statement.pdf, "application/pdf");
}

void emailPdf(RequestContext& ctx, Kind kind) {
  FieldReader f(ctx);
  auto to = f.email("to_email", true);
  auto name = f.text("to_name", {.maxLength = 120});
  StatementParams p;
  // A date left out becomes empty text, the form withDefaults recognises as missing.
  p.asOf = f.date("as_of_date").value_or("");
  p.startDate = f.date("start_date").value_or("");
  p.endDate = f.date("end_date").value_or("");
  p.monthly = f.oneOf("breakdown", {"", "monthly", "summary"}).value_or("") == "monthly";
  // Must come before rendering and sending: it guarantees that the address is present when it is
  // dereferenced below.
  f.check();
  std::string business;
  auto statement = render(ctx, kind, withDefaults(p), business);
  // Sent after the store read has ended, so the read is not held open while the mailer works.
  ctx.app.mailer->send(statements::composeMail(statement, business, *to, name.value_or("")),
                       MailSender{ctx.userId, ctx.portfolioId});
  ctx.ok({{"to_email", *to}, {"file_name", statement.fileName}}, statement.title + " sent to " + *to);
}

void listPeriods(RequestContext& ctx) {
  json data = ctx.app.store->read([&](soci::session& sql) {
    json periods = json::array();
    for (const auto& p : financial_periods::list(sql, ctx.portfolioId)) periods.push_back(toJson(p));
    return json{{"periods", periods}};
  });
  ctx.ok(data, "Financial periods retrieved");
}

// Both bounds are included in the allowed range. The fallback is returned without being checked
// against them.
std::int64_t queryInteger(RequestContext& ctx, const std::string& key, std::int64_t fallback, std::int64_t min,
                          std::int64_t max) {
  std::string text = ctx.query(key);
  if (text.empty()) return fallback;
  // Six digits at most keep stoll from overflowing. Other text becomes -1, which the range test
  // refuses as long as min is zero or more; the callers pass 1900 and 1.
  bool digits = text.size() <= 6 && text.find_first_not_of("0123456789") == std::string::npos;
  std::int64_t value = digits ? std::stoll(text) : -1;
  if (value < min || value > max)
    throw invalidField(key, "The " + label(key) + " must be a whole number from " + std::to_string(min) + " to " +
                                std::to_string(max) + ".");
  return value;
}

void periodAvailability(RequestContext& ctx) {
  auto year = queryInteger(ctx, "year", std::stoll(calendar::today().substr(0, 4)), 1900, 2099);
  auto month = static_cast<int>(queryInteger(ctx, "start_month", 1, 1, 12));
  json data = ctx.app.store->read(
      [&](soci::session& sql) { return financial_periods::availability(sql, ctx.portfolioId, year, month); });
  ctx.ok(data, data);
}

// Serves both POST and PATCH: the path holds no period id, so upsert() works from the body alone.
void upsertPeriod(RequestContext& ctx) {
  FieldReader f(ctx);
  financial_periods::PeriodInput in;
  auto year = f.integer("year", true);
  // The same bounds as in periodAvailability; keep the two in step.
  if (year && (*year < 1900 || *year > 2099)) f.fail("year", "The year must be from 1900 to 2099.");
  // The 0 only fills the field until check() refuses the request for its missing year.
  in.year = year.value_or(0);
  // Runs the same checks for both dates and writes through pointers into the input. A date sent as
  // empty text is caught separately, as both must have a value.
  for (auto [key, target] : {std::pair{"start_date", &in.startDate}, std::pair{"end_date", &in.endDate}}) {
    auto value = f.date(key, true);
    if (value && value->empty()) f.fail(key, "The " + label(key) + " field is required.");
    *target = value.value_or("");
  }
  in.name = f.text("period_name", {.maxLength = 64}).value_or("");
  // An unnamed period is called after its year, so 2024 gives "2024".
  if (in.name.empty()) in.name = std::to_string(in.year);
  f.check();
  auto period =
      ctx.app.store->write([&](soci::session& sql) { return financial_periods::upsert(sql, ctx.portfolioId, in); });
  ctx.ok({{"period", toJson(period)}}, "Financial period saved");
}

}  // namespace

void registerStatementRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/bookkeeping/";
  const struct {
    const char* path;
    Kind kind;
    void (*data)(RequestContext&);
  } statementsList[] = {{"trial-balance", Kind::TrialBalance, trialBalance},
                        {"balance-sheet", Kind::BalanceSheet, balanceSheet},
                        {"profit-loss", Kind::ProfitLoss, profitLoss}};
  for (const auto& s : statementsList) {
    // Copied so that the lambdas can hold it by value; they are called long after this loop and
    // its local table are gone.
    Kind kind = s.kind;
    routes.portfolio("GET", base + s.path, "Bookkeeping.view", s.data);
    routes.portfolio("GET", base + s.path + "/pdf", "Bookkeeping.download",
                     [kind](RequestContext& ctx) { sendPdf(ctx, kind); });
    routes.portfolio("POST", base + s.path + "/email", "Bookkeeping.export",
                     [kind](RequestContext& ctx) { emailPdf(ctx, kind); });
  }
  routes.portfolio("GET", base + "financial-periods", "Bookkeeping.view", listPeriods);
  routes.portfolio("GET", base + "financial-periods/availability", "Bookkeeping.view", periodAvailability);
  const json examplePeriod = {
      {"year", 2024}, {"period_name", "2024"}, {"start_date", "2024-03-01"}, {"end_date", "2025-02-28"}};
  routes.portfolio("POST", base + "financial-periods", "Bookkeeping.update", upsertPeriod, examplePeriod);
  routes.portfolio("PATCH", base + "financial-periods", "Bookkeeping.update", upsertPeriod);
}

}  // namespace vessra
