// Numbering of invoices and quotes (prefix, next number) and the terms new invoices carry.
#include "app.hpp"
#include "domain/numbering.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// Serves reading and changing the number series of a portfolio's invoices and quotes through one
// pair of handlers, told apart by the kind they are given. Registration binds each of the two
// paths to its kind in a lambda, so both share the same checks and the same reply shape. Both
// handlers fetch the series and the proposed number in one store call and return them together
// under `series`.
void getSeries(RequestContext& ctx, numbering::Kind kind) {
  json data = ctx.app.store->read([&](soci::session& sql) {
    return numbering::toJson(numbering::read(sql, ctx.portfolioId, kind),
                             numbering::propose(sql, ctx.portfolioId, kind));
  });
  ctx.ok({{"series", data}}, "Numbering retrieved");
}

void updateSeries(RequestContext& ctx, numbering::Kind kind) {
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  numbering::SeriesFields fields;
  fields.prefix = f.text("prefix", {.maxLength = 32});
  fields.defaultTerms = f.text("default_terms", {.maxLength = 255});
  fields.nextNumber = f.integer("next_number");
  // Checked only when a number was sent: leaving it out passes, 0 fails and 1 passes.
  if (fields.nextNumber && (*fields.nextNumber < 1 || *fields.nextNumber > 999'999'999'999))
    f.fail("next_number", "The next number must be between 1 and 999999999999.");
  f.check();
  json data = ctx.app.store->write([&](soci::session& sql) {
    auto series = numbering::update(sql, ctx.portfolioId, kind, version, fields);
    // The proposal is made after the update and in the same transaction, so the reply already
    // reflects the new prefix and number.
    return numbering::toJson(series, numbering::propose(sql, ctx.portfolioId, kind));
  });
  ctx.ok({{"series", data}}, "Numbering saved");
}

}  // namespace

void registerInvoiceSeriesRoutes(RouteTable& routes) {
  const json example = {
      {"prefix", "INV-"}, {"next_number", 1}, {"default_terms", "Payment within 30 days"}, {"version", 1}};
  for (auto [path, seriesKind] : {std::pair{"/invoice-numbering", numbering::Kind::Invoice},
                                  std::pair{"/quote-numbering", numbering::Kind::Quote}}) {
    const numbering::Kind kind = seriesKind;  // a copy: clang 14 cannot capture a structured binding
    const std::string base = std::string("/portfolios/{portfolio}") + path;
    routes.portfolio("GET", base, "Invoice.view", [kind](RequestContext& ctx) { getSeries(ctx, kind); });
    routes.portfolio(
        "PATCH", base, "Settings.update", [kind](RequestContext& ctx) { updateSeries(ctx, kind); }, example);
  }
}

}  // namespace vessra
