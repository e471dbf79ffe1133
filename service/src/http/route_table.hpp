#pragma once
// Our own route table. Each entry declares its method, path pattern (relative to
// /business-api, parameters in braces: "/portfolios/{portfolio}/clients/{id}"), its access
// rule and, for portfolio routes, the permission key "Resource.action" it needs.
//
// Portfolio routes take the portfolio from the {portfolio} parameter, or, when the pattern
// has none, from the query key portfolio_id. The dispatcher checks membership and the key
// before the handler runs, so a handler only ever sees ctx.portfolioId of a portfolio the
// caller may use, and must scope every query by it. A route declared with portfolioOfRecord
// may be called with neither: its resolver finds the portfolio from the record among the
// caller's memberships, and the same membership and permission check follows.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace soci {
class session;
}

namespace vessra {

class RequestContext;
using Handler = std::function<void(RequestContext&)>;
// For a portfolio route whose path names a record but no portfolio: the portfolios, among
// those the user belongs to, that hold the record the path parameters name.
using PortfolioResolver = std::function<std::vector<std::int64_t>(soci::session&, std::int64_t userId,
                                                                  const std::map<std::string, std::string>& params)>;

enum class Access { Public, SignedIn, Portfolio };

struct Route {
  std::string method;  // GET, POST, PUT, PATCH, DELETE
  std::string pattern;
  Access access = Access::Public;
  std::string permission;  // portfolio routes only
  Handler handler;
  // Optional body that creates a record with this (POST, collection) route; the tenancy
  // test uses it to make records in another portfolio and probe the item routes with them.
  nlohmann::json example;
  std::vector<std::string> segments;
  // Used when the request names no portfolio at all (neither in the path nor as portfolio_id).
  PortfolioResolver resolvePortfolio;
};

class RouteTable {
 public:
  void add(Route route);
  void publicRoute(const std::string& method, const std::string& pattern, Handler h);
  void signedIn(const std::string& method, const std::string& pattern, Handler h);
  void portfolio(const std::string& method, const std::string& pattern, const std::string& permission, Handler h,
                 nlohmann::json example = nullptr);
  // A portfolio route whose portfolio may also be found from the record its path names.
  void portfolioOfRecord(const std::string& method, const std::string& pattern, const std::string& permission,
                         PortfolioResolver resolver, Handler h, nlohmann::json example = nullptr);

  struct Match {
    const Route* route = nullptr;
    std::map<std::string, std::string> params;
    bool pathKnown = false;  // some route has this path, with another method
  };
  Match match(const std::string& method, const std::string& path) const;

  const std::vector<Route>& routes() const { return routes_; }
  // Every permission key some route needs, sorted and unique.
  std::vector<std::string> permissionKeys() const;

  static std::vector<std::string> split(const std::string& path);
  // Fills "{name}" placeholders from `values`.
  static std::string fill(const std::string& pattern, const std::map<std::string, std::string>& values);

 private:
  std::vector<Route> routes_;
};

}  // namespace vessra
