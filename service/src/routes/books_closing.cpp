// The date the books are closed up to: read by every member who sees the books, moved by an owner.
#include "domain/books_closing.hpp"
#include "app.hpp"
#include "domain/year_end.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// Reads and moves the date up to which a portfolio's books are closed, and closes a financial
// year. Both changes hand the user and the member's role to the domain call, so the role is
// available there beyond the route's permission. A year's close replies with the closing date as
// well, so a client need not ask for it again.
void getClosing(RequestContext& ctx) {
  auto closing = ctx.app.store->read([&](soci::session& sql) { return books_closing::current(sql, ctx.portfolioId); });
  ctx.ok({{"closing", books_closing::toJson(closing)}}, "Closing date retrieved");
}

void setClosing(RequestContext& ctx) {
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  std::optional<std::string> date;
  // Null opens the books: date stays empty and is passed on like that. A key left out is not null,
  // so it goes to f.date, which is told the field is required.
  if (!f.isNull("closed_through")) {
    date = f.date("closed_through", true);
    if (date && date->empty()) date.reset();
  }
  f.check();
  auto closing = ctx.app.store->write([&](soci::session& sql) {
    return books_closing::setClosedThrough(sql, ctx.portfolioId, ctx.userId, ctx.memberRole, date, version);
  });
  ctx.ok({{"closing", books_closing::toJson(closing)}},
         closing.closedThrough ? "The books are closed up to " + *closing.closedThrough : "The books are open");
}

void closeYear(RequestContext& ctx) {
  auto year = ctx.idParam("year");
  FieldReader f(ctx);
  auto account = f.integer("retained_earnings_account_id");
  f.check();
  auto closed = ctx.app.store->write([&](soci::session& sql) {
    return year_end::closeYear(sql, ctx.portfolioId, ctx.userId, ctx.memberRole, year, account);
  });
  // Read after the write has returned, so it shows the date as the close left it.
  auto closing = ctx.app.store->read([&](soci::session& sql) { return books_closing::current(sql, ctx.portfolioId); });
  ctx.ok({{"period", financial_periods::toJson(closed.period)},
          {"transaction", closed.entry ? ledger::toJson(*closed.entry) : json(nullptr)},
          {"closing", books_closing::toJson(closing)}},
         "FY" + closed.period.name + " is closed");
}

}  // namespace

void registerBooksClosingRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/bookkeeping/closing";
  routes.portfolio("GET", base, "Bookkeeping.view", getClosing);
  routes.portfolio("PUT", base, "Bookkeeping.update", setClosing);
  routes.portfolio("POST", "/portfolios/{portfolio}/bookkeeping/financial-periods/{year}/close", "Bookkeeping.update",
                   closeYear);
}

}  // namespace vessra
