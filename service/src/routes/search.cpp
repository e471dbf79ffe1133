// Search across the business: GET /portfolios/{portfolio}/search?q=…&per_kind=5.
#include "domain/search.hpp"
#include "app.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

// Checks the search text and the limit per kind, then runs one store read and returns its JSON
// unchanged. The user id goes along with the portfolio id. An empty query is not refused here.
void searchPortfolio(RequestContext& ctx) {
  const std::string query = ctx.query("q");
  if (query.size() > search::kMaxQueryLength)
    throw invalidField("q", "The search may not be greater than 100 characters.");
  std::int64_t perKind = search::kDefaultPerKind;
  if (const std::string raw = ctx.query("per_kind"); !raw.empty()) {
    // At most three digits reach stoll, so it cannot overflow, and signs or spaces are refused.
    // "020" becomes 20; "0" passes here and fails the range test below.
    if (raw.size() > 3 || raw.find_first_not_of("0123456789") != std::string::npos)
      throw invalidField("per_kind", "per_kind must be a whole number from 1 to 20.");
    perKind = std::stoll(raw);
    if (perKind < 1 || perKind > search::kMaxPerKind)
      throw invalidField("per_kind", "per_kind must be a whole number from 1 to 20.");
  }
  json found = ctx.app.store->read(
      [&](soci::session& sql) { return search::find(sql, ctx.portfolioId, ctx.userId, query, perKind); });
  ctx.ok(found, "Search results");
}

}  // namespace

void registerSearchRoutes(RouteTable& routes) {
  routes.portfolio("GET", "/portfolios/{portfolio}/search", "Portfolio.view", searchPortfolio);
}

}  // namespace vessra
