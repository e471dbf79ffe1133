// "Copy link": the public address of a quote's page or an invoice's payment page, to share by
// hand (a chat message), and the public reading of a shared quote. Handing the link out is a sending like a mail: it
// renews the link's lifetime (VESSRA_PUBLIC_LINK_DAYS), and a draft invoice has no link to share.
#include "app.hpp"
#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/invoices.hpp"
#include "domain/money.hpp"
#include "domain/portfolios.hpp"
#include "domain/public_links.hpp"
#include "domain/quote_mail.hpp"
#include "domain/quotes.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

void quoteLink(RequestContext& ctx) {
  auto id = ctx.idParam("quote");
  auto token = ctx.app.store->write([&](soci::session& sql) {
    auto q = quotes::require(sql, ctx.portfolioId, id);
    public_links::renew(sql, public_links::Kind::Quote, ctx.portfolioId, id);
    return q.publicToken;
  });
  ctx.ok({{"url", quote_mail::responseLink(ctx.app.publicUrl(), token)}}, "Link ready to share");
}

void invoiceLink(RequestContext& ctx) {
  auto id = ctx.idParam("invoice");
  auto token = ctx.app.store->write([&](soci::session& sql) {
    auto invoice = invoices::require(sql, ctx.portfolioId, id);
    if (invoice.status == "draft")
      throw ApiError(409, "A draft invoice has no link to share. Change its status from draft first.");
    public_links::renew(sql, public_links::Kind::Invoice, ctx.portfolioId, id);
    return invoice.publicToken;
  });
  ctx.ok({{"url", ctx.app.publicUrl() + "/public/invoice/" + token + "/pay"}}, "Link ready to share");
}

std::string quantityText(std::int64_t milli) {
  std::string t = money::formatScaled(milli, invoices::kQuantityScale);
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

// What the client's page of a shared quote shows: the lines, the VAT and the totals. A token
// that is not a live quote link is a 404, as on the answer page.
void publicQuote(RequestContext& ctx) {
  std::string token = ctx.query("token");
  json data = ctx.app.store->read([&](soci::session& sql) {
    auto q = token.size() <= 64 ? quotes::findByToken(sql, token) : std::nullopt;
    if (!q) throw notFound("Quote not found");
    auto p = portfolios::brief(sql, q->portfolioId, "");
    std::string business = p.value("trading_name", "");
    if (business.empty()) business = p.value("name", "");
    json items = json::array();
    for (const auto& i : q->items)
      items.push_back({{"description", i.description},
                       {"quantity", quantityText(i.quantityMilli)},
                       {"unit_price", money::formatScaled(i.unitPriceE4, invoices::kUnitPriceScale)},
                       {"total", money::centsText(i.totalCents)}});
    return json{{"business", business},
                {"quote",
                 {{"quote_number", q->quoteNumber},
                  {"issue_date", q->issueDate},
                  {"expiry_date", q->expiryDate},
                  {"status", q->shownStatus(calendar::today())},
                  {"currency", q->currency},
                  {"items", items},
                  {"subtotal", money::centsText(q->subtotalCents)},
                  {"tax_rate", money::formatScaled(q->taxRateBp, 2)},
                  {"tax_amount", money::centsText(q->taxCents)},
                  {"discount_amount", money::centsText(q->discountCents)},
                  {"total_amount", money::centsText(q->totalCents)}}}};
  });
  ctx.ok(data, "Quote retrieved");
}

}  // namespace

void registerShareLinkRoutes(RouteTable& routes) {
  routes.portfolio("POST", "/portfolios/{portfolio}/quotes/{quote}/share-link", "Quote.send", quoteLink);
  routes.portfolio("POST", "/portfolios/{portfolio}/invoices/{invoice}/share-link", "Invoice.send", invoiceLink);
  routes.publicRoute("GET", "/public/quotes/details", publicQuote);
}

}  // namespace vessra
