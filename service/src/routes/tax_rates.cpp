// Tax rates: list, create, get, update (only the fields sent), delete. Codes are unique per
// portfolio (409) and a portfolio with rates always has exactly one default.
#include "app.hpp"
#include "domain/money.hpp"
#include "domain/tax_rates.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "store/rows.hpp"

namespace vessra {
namespace {

struct RateFields {
  std::optional<std::string> name;
  std::optional<std::string> code;
  std::optional<std::int64_t> basisPoints;
  std::optional<bool> isDefault;
  std::optional<bool> isActive;
};

RateFields readFields(RequestContext& ctx, FieldReader& f, bool creating) {
  RateFields r;
  r.name = f.text("name", {.required = creating, .maxLength = 100});
  if (!creating && r.name && r.name->empty()) f.fail("name", "The name field is required.");
  r.code = f.text("code", {.maxLength = 32});
  r.basisPoints = money::readDecimal(ctx.body(), f, "percentage",
                                     {.scale = tax_rates::kPercentScale,
                                      .min = 0,
                                      .max = tax_rates::kMaxBasisPoints,
                                      .rangeMessage = "The percentage must be between 0 and 100.",
                                      .required = creating});
  r.isDefault = f.boolean("is_default");
  r.isActive = f.boolean("is_active");
  return r;
}

ApiError duplicateCode(const std::string& code) {
  std::string message = "A tax rate with the code \"" + code + "\" already exists in this portfolio.";
  return ApiError(409, message, {{"code", json::array({message})}});
}

json loadRate(soci::session& sql, const RequestContext& ctx, std::int64_t rateId) {
  json rate = tax_rates::find(sql, ctx.portfolioId, rateId);
  if (rate.is_null()) throw notFound("Tax rate not found");
  return rate;
}

void listRates(RequestContext& ctx) {
  json items = ctx.app.store->read([&](soci::session& sql) { return tax_rates::list(sql, ctx.portfolioId); });
  ctx.ok({{"items", items}, {"total", items.size()}}, "Tax rates retrieved");
}

void createRate(RequestContext& ctx) {
  FieldReader f(ctx);
  RateFields r = readFields(ctx, f, true);
  f.check();
  json rate = ctx.app.store->write([&](soci::session& sql) {
    std::string code = r.code.value_or("");
    if (tax_rates::codeTaken(sql, ctx.portfolioId, code)) throw duplicateCode(code);
    std::string now = nowIso();
    auto id = insertReturningId(sql, "tax_rates",
                                {{"portfolio_id", std::to_string(ctx.portfolioId)},
                                 {"name", *r.name},
                                 {"code", code},
                                 {"percentage_bp", std::to_string(*r.basisPoints)},
                                 {"is_active", r.isActive.value_or(true) ? "1" : "0"},
                                 {"created_at", now},
                                 {"updated_at", now}});
    // The first rate of a portfolio is its default.
    if (r.isDefault.value_or(false)) tax_rates::makeDefault(sql, ctx.portfolioId, id);
    else tax_rates::ensureDefault(sql, ctx.portfolioId);
    return loadRate(sql, ctx, id);
  });
  ctx.ok({{"tax_rate", rate}, {"item", rate}}, "Tax rate created successfully", 201);
}

void getRate(RequestContext& ctx) {
  auto rateId = ctx.idParam("rate");
  json rate = ctx.app.store->read([&](soci::session& sql) { return loadRate(sql, ctx, rateId); });
  ctx.ok({{"tax_rate", rate}, {"item", rate}}, "Tax rate retrieved");
}

void updateRate(RequestContext& ctx) {
  auto rateId = ctx.idParam("rate");
  FieldReader f(ctx);
  RateFields r = readFields(ctx, f, false);
  f.check();
  json rate = ctx.app.store->write([&](soci::session& sql) {
    json before = loadRate(sql, ctx, rateId);
    if (r.code && tax_rates::codeTaken(sql, ctx.portfolioId, *r.code, rateId)) throw duplicateCode(*r.code);
    if (r.isDefault && !*r.isDefault && before["is_default"] == 1)
      throw invalidField("is_default",
                         "A portfolio always has one default tax rate: make another rate the default instead.");
    std::string now = nowIso();
    auto set = [&](const char* column, const std::string& value) {
      sql << std::string("UPDATE tax_rates SET ") + column + " = :v, updated_at = :t WHERE id = :id AND portfolio_id = :p",
          soci::use(value), soci::use(now), soci::use(rateId), soci::use(ctx.portfolioId);
    };
    if (r.name) set("name", *r.name);
    if (r.code) set("code", *r.code);
    if (r.basisPoints) set("percentage_bp", std::to_string(*r.basisPoints));
    if (r.isActive) set("is_active", *r.isActive ? "1" : "0");
    if (r.isDefault && *r.isDefault) tax_rates::makeDefault(sql, ctx.portfolioId, rateId);
    return loadRate(sql, ctx, rateId);
  });
  ctx.ok({{"tax_rate", rate}, {"item", rate}}, "Tax rate updated successfully");
}

void deleteRate(RequestContext& ctx) {
  auto rateId = ctx.idParam("rate");
  ctx.app.store->write([&](soci::session& sql) {
    loadRate(sql, ctx, rateId);
    sql << "DELETE FROM tax_rates WHERE id = :id AND portfolio_id = :p", soci::use(rateId), soci::use(ctx.portfolioId);
    // Invoices copy the percentage, so nothing else refers to the rate; keep one default.
    tax_rates::ensureDefault(sql, ctx.portfolioId);
  });
  ctx.ok(nullptr, "Tax rate deleted successfully");
}

}  // namespace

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
