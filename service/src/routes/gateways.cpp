// Payment gateways (settings), payment sessions for an invoice, and the public side of
// paying: token-scoped invoice details and sessions, gateway notifications and the built-in
// test gateway's checkout page.
#include "domain/gateways.hpp"
#include "app.hpp"
#include "core/calendar.hpp"
#include "core/html_escape.hpp"
#include "domain/money.hpp"
#include "domain/portfolios.hpp"
#include "http/decimal_field.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

gateways::Settings settingsOf(const App& app) { return {app.publicUrl(), app.config.testGateway}; }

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
  f.check();
  auto g = ctx.app.store->write(
      [&](soci::session& sql) { return gateways::create(sql, ctx.portfolioId, fields, settingsOf(ctx.app)); });
  ctx.ok({{"gateway", toJson(g)}, {"message", "Gateway created"}}, "Gateway created", 201);
}

void updateGateway(RequestContext& ctx) {
  auto id = ctx.idParam("gateway");
  FieldReader f(ctx);
  auto fields = readFields(f);
  f.check();
  auto g = ctx.app.store->write([&](soci::session& sql) { return gateways::update(sql, ctx.portfolioId, id, fields); });
  ctx.ok({{"gateway", toJson(g)}}, "Gateway updated");
}

void deleteGateway(RequestContext& ctx) {
  auto id = ctx.idParam("gateway");
  ctx.app.store->write([&](soci::session& sql) { gateways::remove(sql, ctx.portfolioId, id); });
  ctx.ok(nullptr, "Gateway deleted");
}

void invoiceGateways(RequestContext& ctx) {
  auto id = ctx.idParam("invoice");
  auto list = ctx.app.store->read([&](soci::session& sql) {
    invoices::require(sql, ctx.portfolioId, id);
    return gateways::list(sql, ctx.portfolioId, true);
  });
  ctx.ok({{"gateways", gatewayList(list)}}, "Payment gateways retrieved");
}

gateways::SessionRequest readSession(RequestContext& ctx, FieldReader& f) {
  gateways::SessionRequest r;
  r.gatewayId = f.integer("gateway_id");
  r.gatewayType = f.text("gateway_type", {.maxLength = 16}).value_or("");
  r.amountCents = money::readDecimal(
      ctx.body(), f, "amount",
      {.scale = 2, .min = 1, .max = 100'000'000'000'000, .rangeMessage = "The payment must be more than zero."});
  r.itemName = f.text("item_name", {.maxLength = 100}).value_or("");
  return r;
}

void invoiceSession(RequestContext& ctx) {
  auto id = ctx.idParam("invoice");
  json session = ctx.app.store->write([&](soci::session& sql) {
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
  auto invoice = token.size() <= 64 ? invoices::findByToken(sql, token) : std::nullopt;
  if (!invoice) throw notFound("Invoice not found");
  return *invoice;
}

json publicPortfolio(const json& p) {
  json out = json::object();
  for (const char* k : {"id", "name", "trading_name", "logo_url", "registration_number", "tax_number", "email",
                        "phone_number", "website_url", "address_street", "address_city", "address_province",
                        "address_postal_code", "address_country", "currency"})
    out[k] = p.contains(k) ? p[k] : json(nullptr);
  return out;
}

json publicInvoice(const invoices::Invoice& v) {
  json full = toJson(v, calendar::today());
  json out = json::object();
  for (const char* k : {"id", "invoice_number", "status", "client_name", "client_company", "issue_date", "due_date",
                        "paid_at", "subtotal", "tax_rate", "tax_amount", "discount_amount", "total_amount",
                        "amount_paid", "balance_due", "currency", "terms", "notes"})
    out[k] = full[k];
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
    json gateways = json::array();
    for (const auto& g : gateways::list(sql, invoice.portfolioId, true)) {
      json j = toJson(g);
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
  json session = ctx.app.store->write([&](soci::session& sql) {
    auto invoice = byToken(sql, ctx);
    FieldReader f(ctx);
    auto r = readSession(ctx, f);
    f.check();
    if (!r.gatewayId && r.gatewayType.empty()) throw invalidField("gateway_id", "Choose a payment gateway.");
    return gateways::createSession(sql, invoice, r, settingsOf(ctx.app));
  });
  ctx.ok(session, "Payment session created");
}

void gatewayNotify(RequestContext& ctx) {
  std::string type = ctx.params["gateway_type"];
  auto fields = gateways::parseForm(ctx.http.body);
  auto result = ctx.app.store->write([&](soci::session& sql) { return gateways::notify(sql, type, fields); });
  ctx.ok({{"applied", result.applied}}, result.message);
}

void sendHtml(RequestContext& ctx, int status, const std::string& body) {
  ctx.res.status = status;
  ctx.res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
  ctx.res.set_header("Cache-Control", "no-store");
  ctx.res.set_content(body, "text/html; charset=utf-8");
}

void requireTestGateway(const RequestContext& ctx) {
  if (!ctx.app.config.testGateway) throw notFound("Not found");
}

void testCheckout(RequestContext& ctx) {
  requireTestGateway(ctx);
  auto fields = gateways::parseForm(ctx.http.body);
  auto checkout = ctx.app.store->read([&](soci::session& sql) { return gateways::verifyTestCheckout(sql, fields); });
  std::string hidden;
  for (const auto& [k, v] : checkout.fields)
    hidden += "<input type=\"hidden\" name=\"" + escapeHtml(k) + "\" value=\"" + escapeHtml(v) + "\">";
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

void testFinish(RequestContext& ctx, bool pay) {
  requireTestGateway(ctx);
  auto fields = gateways::parseForm(ctx.http.body);
  std::string next =
      ctx.app.store->write([&](soci::session& sql) { return gateways::completeTestCheckout(sql, fields, pay); });
  ctx.res.status = 303;
  ctx.res.set_header("Location", next);
}

}  // namespace

void registerGatewayRoutes(RouteTable& routes) {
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
  const std::string invoice = "/portfolios/{portfolio}/invoices/{invoice}";
  routes.portfolio("GET", invoice + "/payment-gateways", "Invoice.view", invoiceGateways);
  routes.portfolio("POST", invoice + "/payment-session", "Invoice.view", invoiceSession);
  routes.publicRoute("GET", "/public/invoices/details", publicDetails);
  routes.publicRoute("POST", "/public/invoices/payment-session", publicSession);
  routes.publicRoute("POST", "/public/payments/{gateway_type}/notify", gatewayNotify);
  routes.publicRoute("POST", "/public/test-gateway/checkout", testCheckout);
  routes.publicRoute("POST", "/public/test-gateway/pay", [](RequestContext& ctx) { testFinish(ctx, true); });
  routes.publicRoute("POST", "/public/test-gateway/cancel", [](RequestContext& ctx) { testFinish(ctx, false); });
}

}  // namespace vessra
