// A client's page: the details aggregate and the mails the business sent the client.
#include "domain/client_details.hpp"
#include "app.hpp"
#include "domain/client_mails.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

// Both handlers here take the client id from the path, run one domain query inside a store read
// and wrap the resulting JSON in the usual reply. The portfolio comes from the request context and
// goes into the query beside the client id, so the lookup is made within that portfolio.
void clientDetails(RequestContext& ctx) {
  auto clientId = ctx.idParam("client");
  json data =
      ctx.app.store->read([&](soci::session& sql) { return client_details::details(sql, ctx.portfolioId, clientId); });
  ctx.ok(data, "Client details retrieved");
}

void clientMails(RequestContext& ctx) {
  auto clientId = ctx.idParam("client");
  client_mails::ListQuery q;
  q.status = lower(ctx.query("status"));
  q.category = lower(ctx.query("category"));
  // Only the lengths are bounded here: a status of 16 bytes passes and one of 17 is refused. A
  // short but unfamiliar word goes on to client_mails::list.
  if (q.status.size() > 16 || q.category.size() > 32) throw invalidField("status", "Unknown status or category.");
  q.page = paging::read(ctx, 50, 100);
  json data =
      ctx.app.store->read([&](soci::session& sql) { return client_mails::list(sql, ctx.portfolioId, clientId, q); });
  ctx.ok(data, "Email notifications retrieved");
}

}  // namespace

void registerClientDetailsRoutes(RouteTable& routes) {
  const std::string client = "/portfolios/{portfolio}/clients/{client}";
  // The {client} placeholder must keep the name that the handlers pass to idParam.
  routes.portfolio("GET", client + "/details", "Client.view", clientDetails);
  routes.portfolio("GET", client + "/email-notifications", "Client.view", clientMails);
}

}  // namespace vessra
