// The signed-in user's referral programme, and the public click report of a link.
#include "domain/affiliates.hpp"
#include "app.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

// Builds the settings afresh from the configuration for each call; an empty configured value falls
// back to one made from the public address.
affiliates::Settings settingsOf(const App& app) {
  affiliates::Settings s;
  s.commissionBasisPoints = app.config.affiliateCommissionBasisPoints;
  // The fallback ends in "?aff=", ready for a code to follow. A configured base replaces the whole
  // string, so it has to bring its own ending.
  s.linkBase = app.config.affiliateLinkBase.empty() ? app.publicUrl() + "/signup?aff=" : app.config.affiliateLinkBase;
  s.assetBase = app.config.marketingAssetBase.empty() ? app.publicUrl() : app.config.marketingAssetBase;
  return s;
}

// A whole number from the query within [min, max]; `fallback` when absent, 422 otherwise.
std::int64_t queryNumber(const RequestContext& ctx, const std::string& key, std::int64_t fallback, std::int64_t min,
                         std::int64_t max) {
  std::string text = ctx.query(key);
  // An empty value counts as absent: "limit=" gives the fallback, not an error.
  if (text.empty()) return fallback;
  std::int64_t value = 0;
  // Twelve digits at most keeps std::stoll far from overflow. Signs are not digits, so "-5" and
  // "+5" are both refused, and a negative minimum could never be reached.
  bool digits = text.size() <= 12 && text.find_first_not_of("0123456789") == std::string::npos;
  if (digits) value = std::stoll(text);
  // Out of range is refused, not clamped: a limit of 250 against a maximum of 200 is an error and
  // does not become 200.
  if (!digits || value < min || value > max)
    throw invalidField(
        key, "The " + key + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ".");
  return value;
}

void getStats(RequestContext& ctx) {
  auto settings = settingsOf(ctx.app);
  ctx.ok(ctx.app.store->read([&](soci::session& sql) { return affiliates::stats(sql, ctx.userId, settings); }));
}

void getBalance(RequestContext& ctx) {
  auto settings = settingsOf(ctx.app);
  ctx.ok(ctx.app.store->read([&](soci::session& sql) { return affiliates::balance(sql, ctx.userId, settings); }));
}

void listLinks(RequestContext& ctx) {
  auto settings = settingsOf(ctx.app);
  auto list = ctx.app.store->read([&](soci::session& sql) { return affiliates::links(sql, ctx.userId, settings); });
  json items = json::array();
  for (const auto& l : list) items.push_back(toJson(l));
  // The total is just the length of this list, as the route has no paging.
  ctx.ok({{"links", items}, {"total", items.size()}});
}

void createLink(RequestContext& ctx) {
  // Called only for its check; the parsed body is not used, because a link is made from the user
  // and the settings alone.
  ctx.body();  // a malformed body is refused like everywhere else
  auto settings = settingsOf(ctx.app);
  auto link =
      ctx.app.store->write([&](soci::session& sql) { return affiliates::createLink(sql, ctx.userId, settings); });
  ctx.ok(toJson(link), "Affiliate link created", 201);
}

void listEarnings(RequestContext& ctx) {
  // Both numbers are read before the store is opened, so a bad query costs no transaction. With
  // neither given, the page is the first 100 earnings.
  std::int64_t limit = queryNumber(ctx, "limit", 100, 1, 200);
  std::int64_t offset = queryNumber(ctx, "offset", 0, 0, 1000000000);
  auto page =
      ctx.app.store->read([&](soci::session& sql) { return affiliates::earnings(sql, ctx.userId, limit, offset); });
  json items = json::array();
  for (const auto& e : page.earnings) items.push_back(toJson(e));
  // Both totals come from the page result and not from counting the items, unlike in listLinks.
  // The limit and offset are the ones applied, defaults included.
  ctx.ok({{"earnings", items},
          {"total", page.total},
          {"total_cents", page.totalCents},
          {"limit", limit},
          {"offset", offset},
          {"currency", affiliates::kCurrency}});
}

void listPayouts(RequestContext& ctx) {
  auto list = ctx.app.store->read([&](soci::session& sql) { return affiliates::payouts(sql, ctx.userId); });
  json items = json::array();
  for (const auto& p : list) items.push_back(toJson(p));
  ctx.ok({{"payouts", items}, {"total", items.size()}});
}

void requestPayout(RequestContext& ctx) {
  FieldReader f(ctx);
  auto amount = f.integer("amount_cents", true);
  auto method = f.oneOf("method", {"eft", "paypal", "other"}, true);
  auto destination = f.text("destination", {.maxLength = 255});
  // Tests the amount only when one was read, since a missing one is already noted by the reader.
  // Amounts are whole cents, so 1 is the smallest accepted, while 0 and -500 fail.
  if (amount && *amount <= 0) f.fail("amount_cents", "The payout amount must be above zero.");
  // Has to come before the write, which dereferences amount and method. The destination may still
  // be absent and then becomes an empty string.
  f.check();
  auto payout = ctx.app.store->write([&](soci::session& sql) {
    return affiliates::requestPayout(sql, ctx.userId, {*amount, *method, destination.value_or("")});
  });
  ctx.ok(toJson(payout), "Payout requested", 201);
}

// Public: the registration page reports a visit through a referral link. The answer is the
// same whether or not the click counted, so it tells nothing about which codes exist.
void logClick(RequestContext& ctx) {
  std::string code = ctx.params.at("code");
  // One to 32 characters from letters, digits, underscore and hyphen. Anything else is dropped
  // without an error, to keep the answer the same.
  bool wellFormed =
      !code.empty() && code.size() <= 32 &&
      code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") == std::string::npos;
  // The order matters: a malformed code stops at the first test and never reaches admitClick, and
  // the write opens only for a click that was admitted.
  if (wellFormed && affiliates::admitClick(code, clientAddress(ctx.http, ctx.app.config.trustedProxies),
                                           ctx.http.get_header_value("User-Agent")))
    ctx.app.store->write([&](soci::session& sql) { affiliates::recordClick(sql, code); });
  // Stays outside the condition, so malformed, refused and recorded clicks all end in this one
  // reply.
  ctx.ok(nullptr, "Click recorded");
}

}  // namespace

void registerAffiliateRoutes(RouteTable& routes) {
  routes.signedIn("GET", "/affiliates/stats", getStats);
  routes.signedIn("GET", "/affiliates/balance", getBalance);
  routes.signedIn("GET", "/affiliates/links", listLinks);
  routes.signedIn("POST", "/affiliates/links", createLink);
  routes.signedIn("GET", "/affiliates/earnings", listEarnings);
  routes.signedIn("GET", "/affiliates/payouts", listPayouts);
  routes.signedIn("POST", "/affiliates/payouts/request", requestPayout);
  // The one route here without a sign-in, so logClick must not rely on ctx.userId as the other
  // handlers do.
  routes.publicRoute("GET", "/aff/{code}", logClick);
}

}  // namespace vessra
