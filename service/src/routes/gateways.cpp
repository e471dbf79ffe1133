// Payment gateways (settings), payment sessions for an invoice, and the public side of
// paying: token-scoped invoice details and sessions, gateway notifications and the built-in
// test gateway's checkout page.
#include "domain/gateways.hpp"
#include "app.hpp"
#include "core/calendar.hpp"
#include "core/html_escape.hpp"
#include "domain/gateways_ikhokha.hpp"
#include "domain/gateways_yoco.hpp"
#include "domain/money.hpp"
#include "domain/portfolios.hpp"
#include "http/decimal_field.hpp"
#include "http/request.hpp"
#include "routes/gateway_settings.hpp"
#include "routes/routes.hpp"
#include "security/throttle.hpp"

#include <chrono>

namespace vessra {
namespace {

// This service as seen from its own machine.
std::string selfUrl(const App& app) {
  std::string host = app.config.listenAddress;
  if (host == "0.0.0.0" || host.empty()) host = "127.0.0.1";
  else if (host == "::") host = "[::1]";
  else if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  return "http://" + host + ":" + std::to_string(app.boundPort);
}

// Settings are built afresh on each call and nothing is cached here. The function behind it sits
// outside the anonymous namespace because other route files use it through its header.
gateways::Settings settingsOf(const App& app) { return gatewaySettings(app); }

// The address a request came from. (Where the service sits behind a trusted proxy, the
// forwarded client address is the one to use.)
std::string sourceAddress(const RequestContext& ctx) { return clientAddress(ctx.http, ctx.app.config.trustedProxies); }

// Payment sessions a stranger can start through a public link: per client address and per
// invoice, on top of the cap on open sessions per invoice.
AttemptLimiter& sessionsPerAddress() {
  // A function-local static: built on the first call and then shared by all requests of the
  // process, so the counts span requests.
  static AttemptLimiter limiter(20, std::chrono::minutes(10));
  return limiter;
}
AttemptLimiter& sessionsPerInvoice() {
  // Half the allowance of an address. One address that keeps trying one invoice meets this limit
  // first; the address limit matters when it moves between invoices, and this one when many
  // addresses try the same invoice.
  static AttemptLimiter limiter(10, std::chrono::minutes(10));
  return limiter;
}

// Throws 429 when either limiter asks for a wait, otherwise counts the attempt in both. Both are
// asked before either records, so a refused attempt is not counted and does not lengthen the wait.
void admitSession(const RequestContext& ctx, std::int64_t invoiceId) {
  std::string address = sourceAddress(ctx), invoice = std::to_string(invoiceId);
  // The longer wait wins: 0 seconds for the address and 240 for the invoice give 240, since a
  // retry any sooner would be refused again.
  long long wait =
      std::max(sessionsPerAddress().secondsUntilAllowed(address), sessionsPerInvoice().secondsUntilAllowed(invoice));
  if (wait > 0) {
    // Set before the throw, because the error itself carries only the status and the text.
    ctx.res.set_header("Retry-After", std::to_string(wait));
    throw ApiError(429, "Too many payment attempts. Try again in a few minutes.");
  }
  sessionsPerAddress().record(address);
  sessionsPerInvoice().record(invoice);
}

// Shared by create and update, so no field is marked as required here; what a new gateway must
// have is left to the domain. Callers run f.check() before they use the result.
gateways::GatewayFields readFields(FieldReader& f) {
  gateways::GatewayFields g;
  g.type = f.oneOf("gateway_type", {"payfast", "yoco", "ikhokha", "test"});
  g.name = f.text("gateway_name", {.maxLength = 255});
  g.merchantId = f.text("merchant_id", {.maxLength = 255});
  g.merchantKey = f.secret("merchant_key", false, 512);
  g.passphrase = f.secret("passphrase", false, 512);
  g.testMode = f.boolean("test_mode");
  g.isActive = f.boolean("is_active");
  g.isDefault = f.boolean("is_default");
  return g;
}

json gatewayList(const std::vector<gateways::Gateway>& list) {
  // Starts as an array, so a portfolio without gateways gets [] and not null.
  json out = json::array();
  for (const auto& g : list) out.push_back(toJson(g));
  return out;
}

void listGateways(RequestContext& ctx) {
  auto list = ctx.app.store->read([&](soci::session& sql) { return gateways::list(sql, ctx.portfolioId); });
  ctx.ok({{"gateways", gatewayList(list)}}, "Payment gateways retrieved");
}

void createGateway(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readFields(f);
  // Input is judged before the write begins, so a bad body never opens a transaction.
  f.check();
  auto g = ctx.app.store->write(
      [&](soci::session& sql) { return gateways::create(sql, ctx.portfolioId, fields, settingsOf(ctx.app)); });
  ctx.ok({{"gateway", toJson(g)}, {"message", "Gateway created"}}, "Gateway created", 201);
}

// Serves both POST and PATCH on the gateway's path. The portfolio id travels with the gateway id,
// so the domain can hold the change to this portfolio.
void updateGateway(RequestContext& ctx) {
  auto id = ctx.idParam("gateway");
  FieldReader f(ctx);
  auto fields = readFields(f);
  f.check();
  auto g = ctx.app.store->write([&](soci::session& sql) { return gateways::update(sql, ctx.portfolioId, id, fields); });
  ctx.ok({{"gateway", toJson(g)}}, "Gateway updated");
}

// Whether the gateway's API accepts the stored credentials (gateways reached through an API).
void testConnection(RequestContext& ctx) {
  auto id = ctx.idParam("gateway");
  // The gateway is copied out of the read, and the probe runs after the read has ended: a slow
  // gateway then holds no database transaction open.
  auto g = ctx.app.store->read([&](soci::session& sql) { return gateways::get(sql, ctx.portfolioId, id); });
  auto settings = settingsOf(ctx.app);
  // Yoco needs the key alone, iKhokha the merchant id as well. The other types, payfast and test,
  // end in the 409. The probes' results are not looked at, so a refusal has to arrive as an
  // exception; reaching the reply means that none was thrown.
  if (g.type == "yoco") gateways::yoco::probe(settings, g.merchantKey);
  else if (g.type == "ikhokha") gateways::ikhokha::probe(settings, g.merchantId, g.merchantKey);
  else throw ApiError(409, "This gateway is not reached through an API: there is no connection to test.");
  ctx.ok({{"connected", true}}, "Connection works");
}

void deleteGateway(RequestContext& ctx) {
  auto id = ctx.idParam("gateway");
  ctx.app.store->write([&](soci::session& sql) { gateways::remove(sql, ctx.portfolioId, id); });
  ctx.ok(nullptr, "Gateway deleted");
}

void invoiceGateways(RequestContext& ctx) {
  auto id = ctx.idParam("invoice");
  // The invoice is looked up and its gateways chosen in one read, so both come from the same
  // session.
  auto list = ctx.app.store->read([&](soci::session& sql) {
    return gateways::usableFor(sql, invoices::require(sql, ctx.portfolioId, id), settingsOf(ctx.app));
  });
  ctx.ok({{"gateways", gatewayList(list)}}, "Payment gateways retrieved");
}

// Shared by the member's and the public session route. A missing gateway type or item name becomes
// empty text, while the gateway id stays unset when absent. The caller runs f.check() before using
// the result.
gateways::SessionRequest readSession(RequestContext& ctx, FieldReader& f) {
  gateways::SessionRequest r;
  r.gatewayId = f.integer("gateway_id");
  r.gatewayType = f.text("gateway_type", {.maxLength = 16}).value_or("");
  // The amount is held in whole cents, so no floating point is involved: "125.50" becomes 12550.
  // The bounds are in cents too: the smallest payment is 0.01 and the largest
  // 1,000,000,000,000.00.
  r.amountCents = money::readDecimal(
      ctx.body(), f, "amount",
      {.scale = 2, .min = 1, .max = 100'000'000'000'000, .rangeMessage = "The payment must be more than zero."});
  r.itemName = f.text("item_name", {.maxLength = 100}).value_or("");
  return r;
}

// A signed form is ready at once; a checkout at a gateway's API is asked for after the pending
// session is written, outside the transaction.
json startSession(RequestContext& ctx, const std::function<gateways::SessionStart(soci::session&)>& begin) {
  // All of the caller's checks run inside this first write. If one throws, control leaves here
  // before any gateway has been called.
  auto start = ctx.app.store->write(begin);
  // No remote part means that the reply is already whole, so nothing is left to ask of a gateway.
  if (!start.remote) return start.reply;
  const auto& pending = *start.remote;
  try {
    auto settings = settingsOf(ctx.app);
    std::string id, redirect;
    // Only iKhokha is named; every other remote type goes to Yoco. Another gateway with a remote
    // checkout needs its own branch here, or its sessions would be sent to Yoco.
    if (pending.gatewayType == "ikhokha") {
      auto link = gateways::ikhokha::createPaylink(settings, pending);
      id = link.id;
      redirect = link.redirectUrl;
    } else {
      auto checkout = gateways::yoco::createCheckout(settings, pending);
      id = checkout.id;
      redirect = checkout.redirectUrl;
    }
    // A second, short write ties the gateway's id to the pending transaction before the payer
    // receives the redirect. It stands inside the try, so an ApiError from it also abandons the
    // session.
    ctx.app.store->write([&](soci::session& sql) { gateways::attachCheckout(sql, pending.transactionId, id); });
    return {{"redirect_url", redirect}, {"transaction_ref", pending.ref}};
  } catch (const ApiError&) {
    // Gives up the pending session, so that a checkout the gateway refused does not stay open
    // against the invoice's cap. The bare throw then passes the gateway's own error on unchanged.
    ctx.app.store->write([&](soci::session& sql) { gateways::abandonSession(sql, pending.transactionId); });
    throw;
  }
}

void invoiceSession(RequestContext& ctx) {
  auto id = ctx.idParam("invoice");
  // The invoice is required before the body is read, so an unknown invoice is answered first,
  // whatever the body holds. The attempt limits are not applied here: they are for strangers with
  // a public link.
  json session = startSession(ctx, [&](soci::session& sql) {
    auto invoice = invoices::require(sql, ctx.portfolioId, id);
    FieldReader f(ctx);
    auto r = readSession(ctx, f);
    f.check();
    return gateways::createSession(sql, invoice, r, settingsOf(ctx.app));
  });
  ctx.ok(session, "Payment session created");
}

// The invoice a public token names; 404 for anything else, the same for every wrong token.
invoices::Invoice byToken(soci::session& sql, RequestContext& ctx) {
  std::string token = ctx.query("token");
  // A token over 64 characters is never looked up. It yields nullopt and so ends in the same 404
  // as an unknown one.
  auto invoice = token.size() <= 64 ? invoices::findByToken(sql, token) : std::nullopt;
  if (!invoice) throw notFound("Invoice not found");
  return *invoice;
}

// Copies by a list of permitted keys, so a field added to the portfolio later stays private until
// it is named here. Keys the portfolio lacks become null, which keeps the reply's shape constant.
// The contains test is needed because p is const, and reading a missing key of a const json object
// is undefined.
json publicPortfolio(const json& p) {
  json out = json::object();
  for (const char* k : {"id", "name", "trading_name", "logo_url", "registration_number", "tax_number", "email",
                        "phone_number", "website_url", "address_street", "address_city", "address_province",
                        "address_postal_code", "address_country", "currency"})
    out[k] = p.contains(k) ? p[k] : json(nullptr);
  // The business's payment instructions: the banking details a payer uses for an EFT.
  out["payment_instructions"] = p.contains("description") ? p["description"] : json(nullptr);
  return out;
}

json publicInvoice(const invoices::Invoice& v) {
  // The full JSON is only a source to pick from. Fields outside the list below, and item fields
  // beyond the four copied, do not reach the payer.
  json full = toJson(v, calendar::today());
  json out = json::object();
  for (const char* k : {"id", "invoice_number", "status", "client_name", "client_company", "issue_date", "due_date",
                        "paid_at", "subtotal", "tax_rate", "tax_amount", "discount_amount", "total_amount",
                        "amount_paid", "balance_due", "currency", "terms", "notes"})
    out[k] = full[k];
  // The id and the company appear a second time under these names, beside "id" and
  // "client_company" from the list.
  out["invoice_id"] = v.id;
  out["company"] = v.clientCompany;
  json items = json::array();
  for (const auto& i : full["items"])
    items.push_back({{"description", i["description"]},
                     {"quantity", i["quantity"]},
                     {"unit_price", i["unit_price"]},
                     {"total_price", i["total_price"]}});
  out["items"] = items;
  return out;
}

void publicDetails(RequestContext& ctx) {
  json data = ctx.app.store->read([&](soci::session& sql) {
    auto invoice = byToken(sql, ctx);
    json portfolio = portfolios::brief(sql, invoice.portfolioId, "");
    // This variable shares its name with the namespace, yet gateways::usableFor below still
    // compiles: a name before :: is looked up only among namespaces, types and templates.
    json gateways = json::array();
    for (const auto& g : gateways::usableFor(sql, invoice, settingsOf(ctx.app))) {
      json j = toJson(g);
      // Rebuilt from six fields instead of sending the whole gateway JSON, so merchant details
      // kept with a gateway are not shown to a payer.
      gateways.push_back({{"id", j["id"]},
                          {"gateway_type", j["gateway_type"]},
                          {"gateway_name", j["gateway_name"]},
                          {"test_mode", j["test_mode"]},
                          {"is_active", j["is_active"]},
                          {"is_default", j["is_default"]}});
    }
    return json{{"portfolio", publicPortfolio(portfolio)}, {"invoice", publicInvoice(invoice)}, {"gateways", gateways}};
  });
  ctx.ok(data, "Invoice details retrieved");
}

void publicSession(RequestContext& ctx) {
  json session = startSession(ctx, [&](soci::session& sql) {
    auto invoice = byToken(sql, ctx);
    FieldReader f(ctx);
    auto r = readSession(ctx, f);
    f.check();
    // Placed after the token and the body have passed, so a wrong token or a malformed body uses
    // up no attempts. It comes before the session is created, so an attempt that fails later still
    // counts.
    admitSession(ctx, invoice.id);
    // A public request has to name its gateway by id or by type; "yoco" as the type is enough
    // without an id.
    if (!r.gatewayId && r.gatewayType.empty()) throw invalidField("gateway_id", "Choose a payment gateway.");
    return gateways::createSession(sql, invoice, r, settingsOf(ctx.app));
  });
  ctx.ok(session, "Payment session created");
}

// Checked alone, confirmed with the gateway outside any transaction, then recorded.
gateways::NotifyResult receiveNotice(App& app, const gateways::Notice& notice) {
  // Takes a notice from either the notify route or the test gateway. The confirmation returns
  // nothing that is used here, so a notice is stopped only by an exception, which also skips the
  // write.
  auto settings = settingsOf(app);
  auto checked = app.store->read([&](soci::session& sql) { return gateways::checkNotice(sql, notice, settings); });
  gateways::confirmNotice(checked);
  return app.store->write([&](soci::session& sql) { return gateways::recordNotice(sql, checked); });
}

// iKhokha's callback: signed over its path and body, confirmed by the status operation.
void ikhokhaCallback(RequestContext& ctx) {
  // Path and body are passed on exactly as received: a signature covers those very characters, and
  // parsing and rewriting the body could change them. A missing header arrives as empty text.
  gateways::ikhokha::Callback callback{ctx.http.get_header_value("ik-appid"), ctx.http.get_header_value("ik-sign"),
                                       ctx.http.path, ctx.http.body};
  auto checked =
      ctx.app.store->read([&](soci::session& sql) { return gateways::ikhokha::checkCallback(sql, callback); });
  gateways::ikhokha::confirm(checked, settingsOf(ctx.app));
  auto result = ctx.app.store->write([&](soci::session& sql) { return gateways::recordNotice(sql, checked); });
  ctx.ok({{"applied", result.applied}}, result.message);
}

// Yoco's webhook: signed, recent, confirmed through Yoco's API, then recorded.
void yocoWebhook(RequestContext& ctx) {
  gateways::yoco::Webhook webhook{ctx.http.get_header_value("webhook-id"),
                                  ctx.http.get_header_value("webhook-timestamp"),
                                  ctx.http.get_header_value("webhook-signature"), ctx.http.body};
  // The current time is handed in, since the check includes how old the webhook is.
  auto checked = ctx.app.store->read(
      [&](soci::session& sql) { return gateways::yoco::checkWebhook(sql, webhook, std::time(nullptr)); });
  // The call to Yoco sits between the read and the write, so neither stays open while the network
  // answers, and a throw here leaves the payment unrecorded.
  gateways::yoco::confirm(checked, settingsOf(ctx.app));
  auto result = ctx.app.store->write([&](soci::session& sql) { return gateways::recordNotice(sql, checked); });
  ctx.ok({{"applied", result.applied}}, result.message);
}

void gatewayNotify(RequestContext& ctx) {
  // The path names the gateway and the body is parsed as form fields, unlike the Yoco and iKhokha
  // routes, which need the raw body for their signatures.
  gateways::Notice notice{ctx.params["gateway_type"], gateways::parseForm(ctx.http.body), sourceAddress(ctx)};
  auto result = receiveNotice(ctx.app, notice);
  ctx.ok({{"applied", result.applied}}, result.message);
}

void sendHtml(RequestContext& ctx, int status, const std::string& body) {
  ctx.res.status = status;
  // Blocks scripts, images and other loads, but allows the page's own style block. The forms still
  // submit, since default-src does not govern form targets. The page holds signed payment fields,
  // hence no-store as well.
  ctx.res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_content(body, "text/html; charset=utf-8");
}

// Each test gateway handler calls this first. With the gateway switched off they answer 404, as if
// the pages did not exist.
void requireTestGateway(const RequestContext& ctx) {
  if (!ctx.app.config.testGateway) throw notFound("Not found");
}

void testCheckout(RequestContext& ctx) {
  requireTestGateway(ctx);
  auto fields = gateways::parseForm(ctx.http.body);
  auto checkout = ctx.app.store->read([&](soci::session& sql) { return gateways::verifyTestCheckout(sql, fields); });
  std::string hidden;
  // The verified fields go back out as hidden inputs, so pay and cancel post the same set and the
  // server need not remember the page. Escaping matters here: a quote in an item name would
  // otherwise end the attribute.
  for (const auto& [k, v] : checkout.fields)
    hidden += "<input type=\"hidden\" name=\"" + escapeHtml(k) + "\" value=\"" + escapeHtml(v) + "\">";
  // The lambda is called on the spot with "pay" and "Pay", so form holds the finished HTML text
  // and not a function.
  std::string form = [&](const std::string& action, const std::string& label) {
    return "<form method=\"POST\" action=\"/business-api/public/test-gateway/" + action + "\">" + hidden +
           "<button type=\"submit\">" + label + "</button></form>";
  }("pay", "Pay");
  std::string cancel = "<form method=\"POST\" action=\"/business-api/public/test-gateway/cancel\">" + hidden +
                       "<button type=\"submit\">Cancel</button></form>";
  sendHtml(ctx, 200,
           "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Test Gateway</title>"
           "<style>body{font-family:sans-serif;margin:3rem}form{display:inline-block;margin-right:1rem}</style>"
           "</head><body><main><h1>Test Gateway</h1><p>" +
               escapeHtml(checkout.itemName) + "</p><p>Amount: <strong>" + escapeHtml(checkout.amount) +
               "</strong></p>" + form + cancel + "</main></body></html>");
}

// The test gateway reports the outcome as a real one would: a signed notice, checked and
// confirmed on the same path.
void testFinish(RequestContext& ctx, bool pay) {
  requireTestGateway(ctx);
  auto fields = gateways::parseForm(ctx.http.body);
  auto [notice, next] =
      ctx.app.store->read([&](soci::session& sql) { return gateways::testGatewayNotice(sql, fields, pay); });
  // Runs before the redirect is set, so a notice that is refused by an exception shows the error
  // instead of sending the payer on. Whether it was applied does not alter the redirect.
  receiveNotice(ctx.app, notice);
  // 303 makes the browser fetch the next page with GET, although this request was a POST; the form
  // is not posted again.
  ctx.res.status = 303;
  ctx.res.set_header("Location", next);
}

// The test gateway's answer to "did you send this notice?" (as PayFast's validation does).
void testValidate(RequestContext& ctx) {
  requireTestGateway(ctx);
  // Both answers come with status 200; the caller has to read the word in the body.
  ctx.res.status = 200;
  ctx.res.set_content(gateways::testGatewayIssued(ctx.http.body) ? "VALID" : "INVALID", "text/plain");
}

bool isLoopbackUrl(const std::string& url) {
  auto begin = url.find("://");
  std::string rest = begin == std::string::npos ? url : url.substr(begin + 3);
  std::string host = rest.substr(0, rest.find_first_of("/?#"));
  // Brackets are handled first, because cutting an IPv6 host at its first colon would destroy it.
  // In "[::1]" the closing bracket is at index 4, so three characters are taken from index 1:
  // "::1".
  if (!host.empty() && host.front() == '[') host = host.substr(1, host.find(']') - 1);
  else host = host.substr(0, host.find(':'));
  host = lower(host);
  // The whole 127 range counts, not just 127.0.0.1. The size test keeps size() - 10 from wrapping
  // below zero on short hosts and asks for something before ".localhost", as in "app.localhost".
  return host == "localhost" || host.rfind("127.", 0) == 0 || host == "::1" || host == "0.0.0.0" ||
         (host.size() > 10 && host.substr(host.size() - 10) == ".localhost");
}

// The one address the outside world reaches this service's public pages and callbacks at.
void publicAddress(RequestContext& ctx) {
  std::string url = ctx.app.publicUrl();
  // "{gateway_type}" in the notify address is literal text for the reader to replace; nothing
  // fills it in here.
  ctx.ok({{"public_url", url},
          {"is_loopback", isLoopbackUrl(url)},
          {"payment_notify_url", url + "/business-api/public/payments/{gateway_type}/notify"},
          {"yoco_webhook_url", url + "/business-api/public/payments/yoco/webhook"},
          {"ikhokha_callback_url", url + "/business-api/public/payments/ikhokha/callback"}},
         "Public address retrieved");
}

}  // namespace

gateways::Settings gatewaySettings(const App& app) {
  // The values are matched to the members of Settings by position, so their order has to follow
  // the struct.
  gateways::Settings s{app.publicUrl(), app.config.testGateway, selfUrl(app), app.config.payfastNotifySources,
                       app.config.payfastValidateUrl};
  // An empty setting means no override: the base that Settings starts with is kept.
  if (!app.config.yocoApiBase.empty()) s.yocoApiBase = app.config.yocoApiBase;
  if (!app.config.ikhokhaApiBase.empty()) s.ikhokhaApiBase = app.config.ikhokhaApiBase;
  return s;
}

void registerGatewayRoutes(RouteTable& routes) {
  // Creating, changing and testing a gateway need Settings.update, while listing and deleting have
  // PaymentGateway permissions of their own. Starting a payment for an invoice needs no more than
  // Invoice.view.
  const std::string base = "/portfolios/{portfolio}/payment-gateways";
  routes.portfolio("GET", base, "PaymentGateway.view", listGateways);
  routes.portfolio("POST", base, "Settings.update", createGateway,
                   {{"gateway_type", "payfast"},
                    {"gateway_name", "Acme Payfast"},
                    {"merchant_id", "10000100"},
                    {"merchant_key", "46f0cd694581a"},
                    {"passphrase", "jt7NOE43FZPn"},
                    {"test_mode", true},
                    {"is_active", true},
                    {"is_default", true}});
  routes.portfolio("POST", base + "/{gateway}", "Settings.update", updateGateway);
  routes.portfolio("PATCH", base + "/{gateway}", "Settings.update", updateGateway);
  routes.portfolio("DELETE", base + "/{gateway}", "PaymentGateway.delete", deleteGateway);
  routes.portfolio("POST", base + "/{gateway}/test-connection", "Settings.update", testConnection);
  const std::string invoice = "/portfolios/{portfolio}/invoices/{invoice}";
  routes.portfolio("GET", invoice + "/payment-gateways", "Invoice.view", invoiceGateways);
  routes.portfolio("POST", invoice + "/payment-session", "Invoice.view", invoiceSession);
  // The public routes have no signed-in user, so each handler does its own checking: an invoice
  // token, a gateway's signature or the test gateway switch.
  routes.publicRoute("GET", "/public/invoices/details", publicDetails);
  routes.publicRoute("POST", "/public/invoices/payment-session", publicSession);
  routes.publicRoute("POST", "/public/payments/{gateway_type}/notify", gatewayNotify);
  routes.publicRoute("POST", "/public/payments/yoco/webhook", yocoWebhook);
  routes.publicRoute("POST", "/public/payments/ikhokha/callback", ikhokhaCallback);
  routes.publicRoute("POST", "/public/test-gateway/checkout", testCheckout);
  // A route handler takes only the context, so these lambdas supply the flag that tells paying
  // from cancelling.
  routes.publicRoute("POST", "/public/test-gateway/pay", [](RequestContext& ctx) { testFinish(ctx, true); });
  routes.publicRoute("POST", "/public/test-gateway/cancel", [](RequestContext& ctx) { testFinish(ctx, false); });
  routes.publicRoute("POST", "/public/test-gateway/validate", testValidate);
  routes.signedIn("GET", "/service/public-address", publicAddress);
}

}  // namespace vessra
