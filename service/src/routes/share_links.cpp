// "Copy link": the public address of a quote's page or an invoice's payment page, to share by
// hand (a chat message). Handing the link out is a sending like a mail: it renews the link's
// lifetime (VESSRA_PUBLIC_LINK_DAYS), and a draft invoice has no link to share.
#include "app.hpp"
#include "core/api_error.hpp"
#include "domain/invoices.hpp"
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

}  // namespace

void registerShareLinkRoutes(RouteTable& routes) {
  routes.portfolio("POST", "/portfolios/{portfolio}/quotes/{quote}/share-link", "Quote.send", quoteLink);
  routes.portfolio("POST", "/portfolios/{portfolio}/invoices/{invoice}/share-link", "Invoice.send", invoiceLink);
}

}  // namespace vessra
