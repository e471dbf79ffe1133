// Matching statement lines to documents, and reconciling a bank account to its statements.
#include "domain/bank_reconciliations.hpp"

#include "app.hpp"
#include "core/calendar.hpp"
#include "domain/bank_accounts.hpp"
#include "domain/bank_lines.hpp"
#include "domain/bank_matching.hpp"
#include "domain/wire.hpp"
#include "http/decimal_field.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// Turns requests about statement lines and reconciliations into calls on the bank domain modules,
// and their results into JSON or CSV. Handlers that change data take ids and any version from the
// request first, then check the body and call the domain inside one store write, so the reply
// comes from the same session as the change. Field problems gather in a FieldReader until its
// check() runs, which must happen before values are used; malformed lists are refused at once.
// Line handlers answer through lineReply, and most reconciliation handlers answer with the view
// read after the change.
const money::DecimalRule kBalance = {2, -100'000'000'000, 100'000'000'000, "The balance is too large.", false};
// The limits count cents, since the scale is 2: 0.00 gives 0 and is refused, 0.01 gives 1 and
// passes, and the upper limit is 1,000,000,000.00.
const money::DecimalRule kSettled = {2, 1, 100'000'000'000, "Every amount settled must be more than zero.", true};

// Adds the line to the object that matchesOf returns, so candidates, matchLine and unmatchLine
// answer with the same keys and a client can redraw a line from any of them.
json lineReply(soci::session& sql, std::int64_t portfolioId, const bank_lines::Line& line) {
  json out = bank_matching::matchesOf(sql, portfolioId, line.id);
  out["line"] = bank_lines::toJson(line);
  return out;
}

// Lines entered by hand, as a statement shows them (a line the bank's file lacked); unmatched.
void enterLines(RequestContext& ctx) {
  auto account = ctx.idParam("bankAccount");
  json data = ctx.app.store->write([&](soci::session& sql) {
    // Comes before the body is looked at, so an account outside the portfolio is refused as such
    // and not with a message about its lines.
    bank_accounts::require(sql, ctx.portfolioId, account);
    const json& body = ctx.body();
    auto list = body.find("lines");
    if (list == body.end() || !list->is_array() || list->empty() || list->size() > 500)
      throw invalidField("lines", "Give between 1 and 500 lines.");
    FieldReader f(ctx);
    std::vector<bank_lines::NewLine> lines;
    // The range reaches below zero, which kSettled does not allow, because a statement line may
    // carry a negative amount. The limits are 1,000,000,000.00 either way, in cents.
    const money::DecimalRule amount = {2, -100'000'000'000, 100'000'000'000, "The amount is too large.", true};
    for (const auto& l : *list) {
      // The order of these tests matters: get<std::string> throws on a value of another type, so
      // the date is parsed only once it is known to be a string.
      if (!l.is_object() || !l.contains("line_date") || !l["line_date"].is_string() ||
          !calendar::parse(l["line_date"].get<std::string>()))
        throw invalidField("lines", "Every line has a date written YYYY-MM-DD.");
      bank_lines::NewLine one;
      one.lineDate = l["line_date"].get<std::string>();
      // value_or(0) lets the loop go on after an amount is refused, so f can gather problems from
      // several lines. The f.check() after the loop must stay ahead of insertLines, or such a line
      // would go in as 0.
      one.amountCents = money::readDecimal(l, f, "amount", amount).value_or(0);
      // A description or reference that is not a string is passed over and leaves the field empty;
      // only the length of a string is checked below.
      if (l.contains("description") && l["description"].is_string()) one.description = l["description"];
      if (l.contains("reference") && l["reference"].is_string()) one.reference = l["reference"];
      if (one.description.size() > 500 || one.reference.size() > 255)
        throw invalidField("lines", "A description has at most 500 characters and a reference 255.");
      lines.push_back(one);
    }
    f.check();
    json out = json::array();
    // insertLines returns only ids, so each line is read back by its id. The reply then shows the
    // lines as stored, in the order of those ids.
    for (auto id : bank_lines::insertLines(sql, ctx.portfolioId, account, std::nullopt, lines))
      out.push_back(bank_lines::toJson(bank_lines::require(sql, ctx.portfolioId, id)));
    return json{{"lines", out}};
  });
  ctx.ok(data, "Statement lines entered", 201);
}

void candidates(RequestContext& ctx) {
  auto id = ctx.idParam("line");
  json data = ctx.app.store->read([&](soci::session& sql) {
    auto line = bank_lines::require(sql, ctx.portfolioId, id);
    json out = lineReply(sql, ctx.portfolioId, line);
    // Set before the status test, so the key is present for a line of any status; one that is not
    // unmatched gets an empty array.
    out["candidates"] = json::array();
    if (line.status == "unmatched")
      for (const auto& c : bank_matching::candidates(sql, ctx.portfolioId, line))
        out["candidates"].push_back(bank_matching::toJson(c));
    return out;
  });
  ctx.ok(data, "Match candidates");
}

void matchLine(RequestContext& ctx) {
  auto id = ctx.idParam("line");
  json data = ctx.app.store->write([&](soci::session& sql) {
    // The returned line is not used; the call is here to refuse a line outside the portfolio
    // before the body is read.
    bank_lines::require(sql, ctx.portfolioId, id);
    const json& body = ctx.body();
    auto list = body.find("settlements");
    // One line may settle several documents, so a single payment can be split over up to 50 of
    // them, each with its own amount.
    if (list == body.end() || !list->is_array() || list->empty() || list->size() > 50)
      throw invalidField("settlements", "Choose at least one document the line settles (at most 50).");
    std::vector<bank_matching::Settlement> settlements;
    FieldReader f(ctx);
    for (const auto& s : *list) {
      if (!s.is_object() || !s.contains("document_id") || !s["document_id"].is_number_integer() ||
          !s.contains("document_type") || !s["document_type"].is_string())
        throw invalidField("settlements", "Every settlement names its document type and id.");
      bank_matching::Settlement one;
      one.documentType = s["document_type"].get<std::string>();
      one.documentId = s["document_id"].get<std::int64_t>();
      // The amount is read from the settlement s and not from the request body, so each document
      // carries its own: 150.00 becomes 15000. As in enterLines, the 0 for a refused amount only
      // serves until f.check().
      one.cents = money::readDecimal(s, f, "amount", kSettled).value_or(0);
      settlements.push_back(one);
    }
    f.check();
    // match returns the line after the change, and lineReply reads its matches in the same write,
    // so the reply already includes the new settlements.
    return lineReply(sql, ctx.portfolioId, bank_matching::match(sql, ctx.portfolioId, ctx.userId, id, settlements));
  });
  ctx.ok(data, "Statement line matched");
}

void unmatchLine(RequestContext& ctx) {
  auto id = ctx.idParam("line");
  json data = ctx.app.store->write([&](soci::session& sql) {
    bank_lines::require(sql, ctx.portfolioId, id);
    FieldReader f(ctx);
    auto reason = f.text("reason", {.maxLength = 255});
    f.check();
    // The reason may be left out, in which case unmatch is given an empty string.
    return lineReply(sql, ctx.portfolioId,
                     bank_matching::unmatch(sql, ctx.portfolioId, ctx.userId, id, reason.value_or("")));
  });
  ctx.ok(data, "Statement line unmatched");
}

void listReconciliations(RequestContext& ctx) {
  auto account = ctx.idParam("bankAccount");
  json data = ctx.app.store->read([&](soci::session& sql) {
    // Makes an unknown account an error; without it, the answer could be an empty list that looks
    // like an account with no reconciliations.
    bank_accounts::require(sql, ctx.portfolioId, account);
    return wire::listReply("reconciliations", bank_reconciliations::forAccount(sql, ctx.portfolioId, account));
  });
  ctx.ok(data, "Reconciliations retrieved");
}

void startReconciliation(RequestContext& ctx) {
  auto account = ctx.idParam("bankAccount");
  json data = ctx.app.store->write([&](soci::session& sql) {
    bank_accounts::require(sql, ctx.portfolioId, account);
    FieldReader f(ctx);
    auto date = f.date("statement_date", true);
    // The same range as kBalance, but with the last flag true, because the value is dereferenced
    // below. updateReconciliation uses kBalance and passes the optional on.
    auto closing = money::readDecimal(ctx.body(), f, "closing_balance",
                                      {2, -100'000'000'000, 100'000'000'000, "The balance is too large.", true});
    // A blank date still has a value, so it needs its own failure here. After f.check() both
    // optionals are dereferenced, which is why nothing may use them earlier.
    if (date && date->empty()) f.fail("statement_date", "The statement date is required.");
    f.check();
    auto r = bank_reconciliations::start(sql, ctx.portfolioId, account, *date, *closing);
    return bank_reconciliations::view(sql, ctx.portfolioId, r.id);
  });
  ctx.ok(data, "Reconciliation started", 201);
}

void getReconciliation(RequestContext& ctx) {
  auto id = ctx.idParam("reconciliation");
  json data =
      ctx.app.store->read([&](soci::session& sql) { return bank_reconciliations::view(sql, ctx.portfolioId, id); });
  ctx.ok(data, "Reconciliation retrieved");
}

// A partial change: a date or balance that is not sent stays nullopt and is passed to update like
// that, so a client can correct one without repeating the other.
void updateReconciliation(RequestContext& ctx) {
  auto id = ctx.idParam("reconciliation");
  auto version = bodyVersion(ctx);
  json data = ctx.app.store->write([&](soci::session& sql) {
    bank_reconciliations::require(sql, ctx.portfolioId, id);
    FieldReader f(ctx);
    auto date = f.date("statement_date");
    auto closing = money::readDecimal(ctx.body(), f, "closing_balance", kBalance);
    f.check();
    std::optional<std::string> newDate;
    // A blank date counts as not sent and leaves newDate empty, unlike in startReconciliation,
    // where it is a failure.
    if (date && !date->empty()) newDate = *date;
    bank_reconciliations::update(sql, ctx.portfolioId, id, version, newDate, closing);
    return bank_reconciliations::view(sql, ctx.portfolioId, id);
  });
  ctx.ok(data, "Reconciliation updated");
}

void tickLines(RequestContext& ctx) {
  auto id = ctx.idParam("reconciliation");
  auto version = bodyVersion(ctx);
  json data = ctx.app.store->write([&](soci::session& sql) {
    bank_reconciliations::require(sql, ctx.portfolioId, id);
    const json& body = ctx.body();
    auto ids = body.find("line_ids");
    // An empty list is let through here, unlike in enterLines and matchLine; tick is then called
    // with no ids.
    if (ids == body.end() || !ids->is_array() || ids->size() > 5000)
      throw invalidField("line_ids", "Name the ledger lines to tick.");
    std::vector<std::int64_t> lineIds;
    for (const auto& l : *ids) {
      if (!l.is_number_integer()) throw invalidField("line_ids", "Line ids are whole numbers.");
      lineIds.push_back(l.get<std::int64_t>());
    }
    FieldReader f(ctx);
    auto ticked = f.boolean("ticked");
    f.check();
    // Leaving "ticked" out means tick; a client sends false to take the ticks off. One request
    // therefore sets the same state on all the ids it names.
    bank_reconciliations::tick(sql, ctx.portfolioId, id, version, lineIds, ticked.value_or(true));
    return bank_reconciliations::view(sql, ctx.portfolioId, id);
  });
  ctx.ok(data, "Reconciliation lines ticked");
}

void finishReconciliation(RequestContext& ctx) {
  auto id = ctx.idParam("reconciliation");
  auto version = bodyVersion(ctx);
  json data = ctx.app.store->write([&](soci::session& sql) {
    // finish is given the user as well as the version, which update and tick do not get. The view
    // is read after it, so the reply shows the finished state.
    bank_reconciliations::finish(sql, ctx.portfolioId, ctx.userId, id, version);
    return bank_reconciliations::view(sql, ctx.portfolioId, id);
  });
  ctx.ok(data, "Reconciliation finished");
}

// Takes no version from the body, unlike update, tick and finish, so a client can undo with the id
// alone.
void undoReconciliation(RequestContext& ctx) {
  auto id = ctx.idParam("reconciliation");
  json data = ctx.app.store->write([&](soci::session& sql) {
    bank_reconciliations::undo(sql, ctx.portfolioId, id);
    return bank_reconciliations::view(sql, ctx.portfolioId, id);
  });
  ctx.ok(data, "Reconciliation undone");
}

void unreconciledReport(RequestContext& ctx) {
  auto account = ctx.idParam("bankAccount");
  std::string asAt = ctx.query("as_at");
  // Without as_at the report runs to today. A date that is given must parse before it is used,
  // since it goes into the query and also into the name of the CSV file.
  if (asAt.empty()) asAt = calendar::today();
  else if (!calendar::parse(asAt)) throw invalidField("as_at", "Give the date as YYYY-MM-DD.");
  json report = ctx.app.store->read(
      [&](soci::session& sql) { return bank_reconciliations::unreconciled(sql, ctx.portfolioId, account, asAt); });
  // The CSV is made from the same report as the JSON reply, so the two formats hold the same
  // items. It is written straight to the response, and the return keeps ctx.ok from writing a
  // second body over it.
  if (ctx.query("format") == "csv") {
    ctx.res.set_header("Content-Disposition", "attachment; filename=\"unreconciled-" + asAt + ".csv\"");
    ctx.res.set_content(bank_reconciliations::unreconciledCsv(report), "text/csv; charset=utf-8");
    return;
  }
  ctx.ok(report, "Unreconciled items");
}

}  // namespace

// Statement lines entered by hand need BankAccount.import, the permission for importing a file,
// and not a reconciliation permission. Matching has a permission of its own, and undo and finish
// share BankReconciliation.update with the ordinary edits.
void registerBankReconciliationRoutes(RouteTable& routes) {
  const std::string line = "/portfolios/{portfolio}/bank-lines/{line}";
  routes.portfolio("GET", line + "/candidates", "BankReconciliation.view", candidates);
  routes.portfolio("POST", line + "/match", "BankReconciliation.match", matchLine);
  routes.portfolio("POST", line + "/unmatch", "BankReconciliation.match", unmatchLine);
  const std::string account = "/portfolios/{portfolio}/bank-accounts/{bankAccount}";
  routes.portfolio("POST", account + "/lines", "BankAccount.import", enterLines);
  routes.portfolio("GET", account + "/reconciliations", "BankReconciliation.view", listReconciliations);
  routes.portfolio("POST", account + "/reconciliations", "BankReconciliation.create", startReconciliation);
  routes.portfolio("GET", account + "/unreconciled", "BankReconciliation.view", unreconciledReport);
  const std::string rec = "/portfolios/{portfolio}/bank-reconciliations/{reconciliation}";
  routes.portfolio("GET", rec, "BankReconciliation.view", getReconciliation);
  routes.portfolio("PATCH", rec, "BankReconciliation.update", updateReconciliation);
  routes.portfolio("POST", rec + "/ticks", "BankReconciliation.update", tickLines);
  routes.portfolio("POST", rec + "/finish", "BankReconciliation.update", finishReconciliation);
  routes.portfolio("POST", rec + "/undo", "BankReconciliation.update", undoReconciliation);
}

}  // namespace vessra
