// Posting settings of a business (accounts, cut-over, the catch-up of earlier documents), the
// control account checks and the audit trail of its financial records.
#include "domain/postings.hpp"
#include "app.hpp"
#include "core/calendar.hpp"
#include "domain/audit_events.hpp"
#include "domain/money.hpp"
#include "domain/posting_settings.hpp"
#include "http/decimal_field.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// Amounts entered by hand: payouts, fees and opening balances.
const money::DecimalRule kOpeningAmount{
    .scale = 2, .min = 0, .max = 100'000'000'000'000, .rangeMessage = "The amount is too large."};

// Takes the caller's session instead of opening its own, so that `saveSettings` and
// `createMissing` can build the reply inside their write and see what they have just changed.
json settingsReply(soci::session& sql, std::int64_t portfolioId) {
  json reply = posting_settings::toJson(sql, portfolioId, posting_settings::read(sql, portfolioId));
  reply["catchups"] = postings::catchUpLog(sql, portfolioId)["catchups"];
  return reply;
}

void getSettings(RequestContext& ctx) {
  json data = ctx.app.store->read([&](soci::session& sql) { return settingsReply(sql, ctx.portfolioId); });
  ctx.ok(data, "Posting settings retrieved");
}

void saveSettings(RequestContext& ctx) {
  // The version from the body is handed to `posting_settings::save` along with the new input,
  // inside the write.
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  posting_settings::SettingsInput input;
  input.cutoverDate = f.date("cutover_date");
  const json& body = ctx.body();
  // `find` gives `end()` when the body is not an object, so no type test is needed first. Without
  // `accounts` the map stays empty.
  if (auto it = body.find("accounts"); it != body.end()) {
    if (!it->is_object() || it->size() > posting_settings::roles().size() + 400) {
      f.fail("accounts", "The accounts must name a posting and its account id.");
    } else {
      // A bad entry is noted under its own key and the loop goes on, so one reply can report
      // several. Role names are not checked here.
      for (const auto& [role, account] : it->items()) {
        // Null is kept as an entry with no account, which differs from a role left out of the
        // body. With `{"a": null, "b": 12, "c": "12"}`, a gets no account, b gets 12 and c fails;
        // 0, negative numbers and 12.0 fail too.
        if (account.is_null()) input.accounts[role] = std::nullopt;
        else if (account.is_number_integer() && account.get<std::int64_t>() > 0)
          input.accounts[role] = account.get<std::int64_t>();
        else f.fail("accounts." + role, "Choose an account.");
      }
    }
  }
  f.check();
  json data = ctx.app.store->write([&](soci::session& sql) {
    // Must be read before `save`, or the audit event would show the new settings on both sides.
    // Only the `settings` part is compared; the catch-up log goes in the reply but not in the
    // event.
    json before = settingsReply(sql, ctx.portfolioId)["settings"];
    posting_settings::save(sql, ctx.portfolioId, version, input);
    json reply = settingsReply(sql, ctx.portfolioId);
    audit_events::record(
        sql, ctx.portfolioId, ctx.userId,
        {"books", "posting_settings", std::to_string(ctx.portfolioId), "update", before, reply["settings"]});
    return reply;
  });
  ctx.ok(data, "Posting settings saved");
}

// The accounts made are listed both in the reply and in the audit event. The event has null as its
// earlier state, and it is recorded in the same write as the accounts.
void createMissing(RequestContext& ctx) {
  json data = ctx.app.store->write([&](soci::session& sql) {
    auto created = posting_settings::createMissing(sql, ctx.portfolioId);
    json reply = settingsReply(sql, ctx.portfolioId);
    reply["created"] = created;
    audit_events::record(sql, ctx.portfolioId, ctx.userId,
                         {"books",
                          "posting_settings",
                          std::to_string(ctx.portfolioId),
                          "create_accounts",
                          nullptr,
                          {{"created", created}}});
    return reply;
  });
  ctx.ok(data, "Missing accounts created");
}

// Reads no body: the portfolio in the path and the signed-in user are all that `postings::catchUp`
// is given.
void catchUp(RequestContext& ctx) {
  json data =
      ctx.app.store->write([&](soci::session& sql) { return postings::catchUp(sql, ctx.portfolioId, ctx.userId); });
  ctx.ok(data, "Documents posted");
}

void addOpeningReceivable(RequestContext& ctx) {
  FieldReader f(ctx);
  postings::OpeningReceivable in;
  in.clientId = f.integer("client_id", true);
  // Falling back to "" lets the one test below catch both a missing and an empty invoice number.
  in.invoiceNumber = f.text("invoice_number", {.maxLength = 64}).value_or("");
  if (in.invoiceNumber.empty()) f.fail("invoice_number", "The invoice number field is required.");
  in.date = f.date("date", true).value_or("");
  // The due date is optional; an empty string stands for none.
  in.dueDate = f.date("due_date").value_or("");
  // Two decimals are read into whole cents: 1234.50 becomes 123450.
  in.amountCents = money::readDecimal(ctx.body(), f, "amount", kOpeningAmount).value_or(0);
  f.check();
  auto invoice = ctx.app.store->write(
      [&](soci::session& sql) { return postings::addOpeningReceivable(sql, ctx.portfolioId, ctx.userId, in); });
  ctx.ok({{"invoice", invoices::toJson(invoice, calendar::today())}}, "Opening receivable added", 201);
}

// The gross amount and the fees are kept apart in the input and read under the same rule. Required
// fields fall back to "" or 0 only to fill the struct; `f.check()` ends the request before such a
// value reaches the write. The gateway may be left out.
void recordGatewayPayout(RequestContext& ctx) {
  FieldReader f(ctx);
  postings::GatewayPayout in;
  in.date = f.date("date", true).value_or("");
  in.reference = f.text("reference", {.maxLength = 100}).value_or("");
  in.grossCents = money::readDecimal(ctx.body(), f, "amount", kOpeningAmount).value_or(0);
  in.feeCents = money::readDecimal(ctx.body(), f, "fees", kOpeningAmount).value_or(0);
  in.bankAccountId = f.integer("bank_account_id", true).value_or(0);
  in.gatewayId = f.integer("gateway_id");
  f.check();
  json data = ctx.app.store->write(
      [&](soci::session& sql) { return postings::recordGatewayPayout(sql, ctx.portfolioId, ctx.userId, in); });
  ctx.ok(data, "Gateway payout recorded", 201);
}

// Runs in a read, so checking the control accounts posts nothing.
void controlChecks(RequestContext& ctx) {
  json data = ctx.app.store->read([&](soci::session& sql) { return postings::controlChecks(sql, ctx.portfolioId); });
  ctx.ok(data, "Control accounts checked");
}

// Filters come from the query string, not a body, and the first bad one ends the request at once
// instead of being collected. A filter that is not given stays empty in the query.
void auditTrail(RequestContext& ctx) {
  audit_events::Query q;
  q.page = paging::read(ctx, 25, 100);
  q.recordType = ctx.query("record_type");
  q.recordId = ctx.query("record_id");
  if (q.recordType.size() > 32 || q.recordId.size() > 64) throw invalidField("record_type", "Unknown record.");
  std::string user = ctx.query("user_id");
  if (!user.empty()) {
    // Eighteen digits always fit a signed 64-bit number, whose limit has nineteen, so `stoll`
    // cannot overflow. The digit test is needed because `stoll` would read "12a" as 12 and throw
    // on plain letters.
    if (user.size() > 18 || user.find_first_not_of("0123456789") != std::string::npos)
      throw invalidField("user_id", "The user must be a number.");
    q.userId = std::stoll(user);
  }
  // Each key is paired with a pointer to the query field it fills, so both dates go through the
  // same test and an error names the right key.
  for (auto [key, target] : {std::pair{"from", &q.fromDate}, std::pair{"to", &q.toDate}}) {
    std::string d = ctx.query(key);
    if (!d.empty() && !calendar::parse(d)) throw invalidField(key, "The date must be YYYY-MM-DD.");
    *target = d;
  }
  json data = ctx.app.store->read([&](soci::session& sql) { return audit_events::list(sql, ctx.portfolioId, q); });
  ctx.ok(data, "Audit trail retrieved");
}

}  // namespace

// Reading needs the view permission, changes to the settings and the catch-up need update, and the
// two routes that add entries by hand need create. `base` ends in a slash, so the parts added to
// it begin without one.
void registerPostingRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/bookkeeping/";
  routes.portfolio("GET", base + "posting-settings", "Bookkeeping.view", getSettings);
  routes.portfolio("PUT", base + "posting-settings", "Bookkeeping.update", saveSettings);
  routes.portfolio("POST", base + "posting-settings/create-missing", "Bookkeeping.update", createMissing);
  routes.portfolio("POST", base + "posting-settings/catch-up", "Bookkeeping.update", catchUp);
  routes.portfolio("POST", base + "opening-receivables", "Bookkeeping.create", addOpeningReceivable);
  routes.portfolio("POST", base + "gateway-payouts", "Bookkeeping.create", recordGatewayPayout);
  routes.portfolio("GET", base + "control-checks", "Bookkeeping.view", controlChecks);
  routes.portfolio("GET", base + "audit-events", "Bookkeeping.view", auditTrail);
}

}  // namespace vessra
