// Tax rates: list, create, get, update (only the fields sent), delete. Codes are unique per
// portfolio (409) and a portfolio with rates always has exactly one default.
#include <limits>

#include "app.hpp"
#include "domain/money.hpp"
#include "domain/tax_rates.hpp"
#include "domain/wire.hpp"
#include "http/decimal_field.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

// On create the percentage must lie within 0 to 100; on update the domain checks the range
// only when the percentage changes.
tax_rates::TaxRateFields readFields(RequestContext& ctx, FieldReader& f, bool creating) {
  tax_rates::TaxRateFields r;
  r.name = f.text("name", {.required = creating, .maxLength = 100});
  // An update may leave the name out but may not blank it. On create the required flag above
  // covers the name, so this test is for updates only.
  if (!creating && r.name && r.name->empty()) f.fail("name", "The name field is required.");
  r.code = f.text("code", {.maxLength = 32});
  // On update the limits are opened to the ends of the 64-bit range, so an out-of-range percentage
  // passes through to tax_rates::update instead of failing here. Narrowing them would refuse edits
  // that resend an old percentage unchanged.
  r.basisPoints =
      money::readDecimal(ctx.body(), f, "percentage",
                         {.scale = tax_rates::kPercentScale,
                          .min = creating ? 0 : std::numeric_limits<std::int64_t>::min(),
                          .max = creating ? tax_rates::kMaxBasisPoints : std::numeric_limits<std::int64_t>::max(),
                          .rangeMessage = tax_rates::kRangeMessage,
                          .required = creating});
  r.isDefault = f.boolean("is_default");
  r.isActive = f.boolean("is_active");
  return r;
}

// The same object is sent under two keys, and both are filled from one conversion so that they
// cannot differ. A client may read either, so dropping one changes the reply format.
json rateReply(const tax_rates::TaxRate& rate) {
  json item = toJson(rate);
  return {{"tax_rate", item}, {"item", item}};
}

void listRates(RequestContext& ctx) {
  auto rates = ctx.app.store->read([&](soci::session& sql) { return tax_rates::list(sql, ctx.portfolioId); });
  ctx.ok(wire::listReply("items", rates), "Tax rates retrieved");
}

void createRate(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readFields(ctx, f, true);
  // Must run before the write, since the fields may hold gaps where a value was refused.
  f.check();
  auto rate = ctx.app.store->write([&](soci::session& sql) { return tax_rates::create(sql, ctx.portfolioId, fields); });
  ctx.ok(rateReply(rate), "Tax rate created successfully", 201);
}

void getRate(RequestContext& ctx) {
  auto rateId = ctx.idParam("rate");
  auto rate = ctx.app.store->read([&](soci::session& sql) { return tax_rates::require(sql, ctx.portfolioId, rateId); });
  ctx.ok(rateReply(rate), "Tax rate retrieved");
}

// Serves both PUT and PATCH, so a PUT also changes only what it sends. The body is checked before
// the rate is looked up, which means a bad body is reported first even when the id is unknown.
void updateRate(RequestContext& ctx) {
  auto rateId = ctx.idParam("rate");
  FieldReader f(ctx);
  auto fields = readFields(ctx, f, false);
  f.check();
  auto rate =
      ctx.app.store->write([&](soci::session& sql) { return tax_rates::update(sql, ctx.portfolioId, rateId, fields); });
  ctx.ok(rateReply(rate), "Tax rate updated successfully");
}

void deleteRate(RequestContext& ctx) {
  auto rateId = ctx.idParam("rate");
  // An exception from the write skips the line below, so success is reported only when remove has
  // returned normally.
  ctx.app.store->write([&](soci::session& sql) { tax_rates::remove(sql, ctx.portfolioId, rateId); });
  ctx.ok(nullptr, "Tax rate deleted successfully");
}

}  // namespace

// The {rate} segment must keep the name that the handlers pass to idParam.
void registerTaxRateRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/tax/rates";
  routes.portfolio("GET", base, "TaxRate.view", listRates);
  routes.portfolio("POST", base, "TaxRate.create", createRate, {{"name", "Standard VAT"}, {"percentage", 15}});
  routes.portfolio("GET", base + "/{rate}", "TaxRate.view", getRate);
  routes.portfolio("PATCH", base + "/{rate}", "TaxRate.update", updateRate);
  routes.portfolio("PUT", base + "/{rate}", "TaxRate.update", updateRate);
  routes.portfolio("DELETE", base + "/{rate}", "TaxRate.delete", deleteRate);
}

}  // namespace vessra
