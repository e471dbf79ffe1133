// Bank accounts and their statement lines: list, create, get, update; lines by page; allocate a line.
#include "domain/bank_accounts.hpp"
#include "app.hpp"
#include "core/calendar.hpp"
#include "domain/bank_lines.hpp"
#include "domain/wire.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// Shared by create and update. The flag only decides whether name and kind must be present; the
// other fields are optional either way. Problems collect in the reader, so the caller must run
// check() before using the result.
bank_accounts::Fields readFields(FieldReader& f, bool creating) {
  bank_accounts::Fields a;
  a.name = f.text("name", {.required = creating, .maxLength = 255});
  // Needed for updates, where the name is not required: leaving it out is fine, but sending an
  // empty one would blank it.
  if (a.name && a.name->empty()) f.fail("name", "The name field is required.");
  // The allowed kinds come from the domain's own list, so a kind added there is accepted here
  // without a change.
  a.kind = f.oneOf("kind", std::span<const char* const>(bank_accounts::kKinds), creating);
  a.bankName = f.text("bank_name", {.maxLength = 64});
  a.accountNumber = f.text("account_number", {.maxLength = 32});
  a.branchCode = f.text("branch_code", {.maxLength = 16});
  a.ledgerAccountId = f.integer("ledger_account_id");
  return a;
}

void list(RequestContext& ctx) {
  json data = ctx.app.store->read(
      [&](soci::session& sql) { return wire::listReply("bank_accounts", bank_accounts::list(sql, ctx.portfolioId)); });
  ctx.ok(data, "Bank accounts retrieved");
}

void create(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readFields(f, true);
  // Nothing is written unless every field passed, and all field problems are gathered before this
  // point.
  f.check();
  auto account =
      ctx.app.store->write([&](soci::session& sql) { return bank_accounts::create(sql, ctx.portfolioId, fields); });
  ctx.ok({{"bank_account", toJson(account)}}, "Bank account created", 201);
}

void get(RequestContext& ctx) {
  auto id = ctx.idParam("bankAccount");
  // The portfolio goes along with the id, because the id is taken from the path and could belong
  // to another portfolio. The result is used unchecked, so a miss has to leave by an exception.
  auto account =
      ctx.app.store->read([&](soci::session& sql) { return bank_accounts::require(sql, ctx.portfolioId, id); });
  ctx.ok({{"bank_account", toJson(account)}}, "Bank account retrieved");
}

void update(RequestContext& ctx) {
  auto id = ctx.idParam("bankAccount");
  // Read apart from the shared fields, since only an update carries a version; create has no
  // earlier state to refer to.
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  auto fields = readFields(f, false);
  f.check();
  auto account = ctx.app.store->write(
      [&](soci::session& sql) { return bank_accounts::update(sql, ctx.portfolioId, id, version, fields); });
  ctx.ok({{"bank_account", toJson(account)}}, "Bank account updated");
}

void lines(RequestContext& ctx) {
  bank_lines::Query q;
  q.bankAccountId = ctx.idParam("bankAccount");
  q.status = ctx.query("status");
  // An empty status skips the test and means that none was asked for. An unknown one is refused
  // here, before the store is touched.
  if (!q.status.empty() && !bank_lines::isStatus(q.status))
    throw invalidField("status", "The status must be unmatched, allocated, matched or excluded.");
  q.page = paging::read(ctx, 50, 500);
  json data = ctx.app.store->read([&](soci::session& sql) {
    // The returned account is dropped; the call is there to stop the request when the portfolio
    // has no such account, instead of answering with an empty page. It shares one read with the
    // listing.
    bank_accounts::require(sql, ctx.portfolioId, q.bankAccountId);
    return bank_lines::list(sql, ctx.portfolioId, q);
  });
  ctx.ok(data, "Statement lines retrieved");
}

void allocate(RequestContext& ctx) {
  auto id = ctx.idParam("line");
  FieldReader f(ctx);
  auto account = f.integer("account_id", true);
  auto description = f.text("description", {.maxLength = 500});
  f.check();
  // The line id comes from the path and the target account from the body. The user id is handed
  // over too, and a missing description becomes an empty string.
  auto line = ctx.app.store->write([&](soci::session& sql) {
    return bank_lines::allocate(sql, ctx.portfolioId, ctx.userId, id, *account, description.value_or(""));
  });
  ctx.ok({{"line", toJson(line)}}, "Statement line allocated");
}

void unallocate(RequestContext& ctx) {
  auto id = ctx.idParam("line");
  FieldReader f(ctx);
  auto date = f.date("date");
  f.check();
  auto line = ctx.app.store->write([&](soci::session& sql) {
    // A date that is absent or sent empty means today; otherwise the given date is used. Testing
    // the pointer first keeps the empty check from touching an unset optional.
    return bank_lines::unallocate(sql, ctx.portfolioId, ctx.userId, id,
                                  date && !date->empty() ? *date : calendar::today());
  });
  ctx.ok({{"line", toJson(line)}}, "Allocation undone");
}

}  // namespace

void registerBankAccountRoutes(RouteTable& routes) {
  // Shared by the account routes. Reading needs the view permission, and anything that changes
  // data needs manage.
  const std::string base = "/portfolios/{portfolio}/bank-accounts";
  routes.portfolio("GET", base, "BankAccount.view", list);
  routes.portfolio(
      "POST", base, "BankAccount.manage", create,
      {{"name", "Cheque account"}, {"kind", "current"}, {"bank_name", "FNB"}, {"account_number", "62000000001"}});
  routes.portfolio("GET", base + "/{bankAccount}", "BankAccount.view", get);
  // PATCH fits readFields with creating off: a body may name just the fields to change.
  routes.portfolio("PATCH", base + "/{bankAccount}", "BankAccount.manage", update);
  routes.portfolio("GET", base + "/{bankAccount}/lines", "BankAccount.view", lines);
  // Lines are addressed by their own id, outside the account path, so these two handlers never see
  // a bankAccount parameter.
  routes.portfolio("POST", "/portfolios/{portfolio}/bank-lines/{line}/allocate", "BankAccount.manage", allocate);
  routes.portfolio("POST", "/portfolios/{portfolio}/bank-lines/{line}/unallocate", "BankAccount.manage", unallocate);
}

}  // namespace vessra
