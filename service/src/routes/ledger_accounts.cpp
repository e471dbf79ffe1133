// The chart of accounts: list (with balances), create, get, update, delete; balances by type.
#include "domain/ledger_accounts.hpp"
#include "app.hpp"
#include "domain/account_ledger.hpp"
#include "domain/statements.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

ledger::AccountFields readFields(FieldReader& f, bool creating) {
  ledger::AccountFields a;
  a.code = f.text("account_code", {.required = creating, .maxLength = 32});
  // An update may leave the code out but may not blank it: the field is not required then, so an
  // empty string has to be caught here. The name below follows the same rule.
  if (a.code && a.code->empty()) f.fail("account_code", "The account code field is required.");
  a.name = f.text("account_name", {.required = creating, .maxLength = 255});
  if (a.name && a.name->empty()) f.fail("account_name", "The account name field is required.");
  a.type = f.text("account_type", {.required = creating, .maxLength = 16});
  if (a.type && !ledger::isAccountType(*a.type))
    f.fail("account_type", "The account type must be asset, liability, equity, revenue, cost_of_sales or expense.");
  a.description = f.text("description", {.maxLength = 2000, .multiline = true});
  // Separates an explicit null, which asks for the parent to be cleared, from a key that was not
  // sent. `parentId` holds just an id or nothing and cannot express that difference.
  a.clearParent = f.isNull("parent_account_id");
  a.parentId = f.integer("parent_account_id");
  a.isActive = f.boolean("is_active");
  return a;
}

void listAccounts(RequestContext& ctx) {
  json data = ctx.app.store->read(
      [&](soci::session& sql) { return ledger::accountsReply(ledger::listAccounts(sql, ctx.portfolioId)); });
  ctx.ok(data, "Accounts retrieved");
}

void createAccount(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readFields(f, true);
  f.check();
  auto account =
      ctx.app.store->write([&](soci::session& sql) { return ledger::createAccount(sql, ctx.portfolioId, fields); });
  ctx.ok({{"account", toJson(account)}}, "Account created successfully", 201);
}

void getAccount(RequestContext& ctx) {
  auto id = ctx.idParam("account");
  auto account =
      ctx.app.store->read([&](soci::session& sql) { return ledger::requireAccount(sql, ctx.portfolioId, id); });
  ctx.ok({{"account", toJson(account)}}, "Account retrieved");
}

void updateAccount(RequestContext& ctx) {
  auto id = ctx.idParam("account");
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  auto fields = readFields(f, false);
  f.check();
  auto account = ctx.app.store->write(
      [&](soci::session& sql) { return ledger::updateAccount(sql, ctx.portfolioId, id, version, fields); });
  ctx.ok({{"account", toJson(account)}}, "Account updated successfully");
}

void deleteAccount(RequestContext& ctx) {
  auto id = ctx.idParam("account");
  ctx.app.store->write([&](soci::session& sql) { ledger::removeAccount(sql, ctx.portfolioId, id); });
  ctx.ok(nullptr, "Account deleted successfully");
}

void accountTransactions(RequestContext& ctx) {
  auto id = ctx.idParam("account");
  account_ledger::Query q;
  q.startDate = ctx.query("start_date");
  q.endDate = ctx.query("end_date");
  // Either bound may be left out, and an empty one is not checked. The start date is tested first,
  // so when both are bad the error names start_date.
  for (const auto& [key, value] : {std::pair{"start_date", q.startDate}, std::pair{"end_date", q.endDate}})
    if (!value.empty() && !statements::isCalendarDate(value))
      throw invalidField(key, "The " + label(key) + " must be a date (YYYY-MM-DD).");
  // Comparing the text gives date order because both values have passed as YYYY-MM-DD, with fixed
  // widths and the year first: "2026-02-28" sorts before "2026-03-01". Equal dates pass and select
  // a single day.
  if (!q.startDate.empty() && !q.endDate.empty() && q.endDate < q.startDate)
    throw invalidField("end_date", "The end date must be on or after the start date.");
  q.page = paging::read(ctx, 100, 500);
  json data = ctx.app.store->read(
      [&](soci::session& sql) { return account_ledger::accountLedger(sql, ctx.portfolioId, id, q); });
  ctx.ok(data, "Account transactions retrieved");
}

void balances(RequestContext& ctx) {
  json data = ctx.app.store->read([&](soci::session& sql) { return ledger::balancesByType(sql, ctx.portfolioId); });
  ctx.ok(data, "Balances retrieved");
}

}  // namespace

void registerLedgerAccountRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/bookkeeping/accounts";
  routes.portfolio("GET", base, "Bookkeeping.view", listAccounts);
  // The null parent lets the example stand alone, without the id of another account.
  routes.portfolio("POST", base, "Bookkeeping.create", createAccount,
                   {{"account_code", "1100"},
                    {"account_name", "Bank Account"},
                    {"account_type", "asset"},
                    {"parent_account_id", nullptr},
                    {"description", "Primary operating bank account"},
                    {"is_active", true}});
  routes.portfolio("GET", base + "/{account}", "Bookkeeping.view", getAccount);
  // Both verbs reach the same handler, which reads with `creating` false, so a PUT may leave out
  // fields just as a PATCH may.
  routes.portfolio("PATCH", base + "/{account}", "Bookkeeping.update", updateAccount);
  routes.portfolio("PUT", base + "/{account}", "Bookkeeping.update", updateAccount);
  routes.portfolio("DELETE", base + "/{account}", "Bookkeeping.delete", deleteAccount);
  routes.portfolio("GET", base + "/{account}/transactions", "Bookkeeping.view", accountTransactions);
  routes.portfolio("GET", "/portfolios/{portfolio}/bookkeeping/balances", "Bookkeeping.view", balances);
}

}  // namespace vessra
