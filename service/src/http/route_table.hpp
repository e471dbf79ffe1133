#pragma once
// Our own route table. Each entry declares its method, path pattern (relative to
// /business-api, parameters in braces: "/portfolios/{portfolio}/clients/{id}"), its access
// rule and, for portfolio routes, the permission key "Resource.action" it needs.
//
// Portfolio routes take the portfolio from the {portfolio} parameter, or, when the pattern
// has none, from the query key portfolio_id. The dispatcher checks membership and the key
// before the handler runs, so a handler only ever sees ctx.portfolioId of a portfolio the
// caller may use, and must scope every query by it.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vessra {

class RequestContext;
using Handler = std::function<void(RequestContext&)>;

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
};

class RouteTable {
 public:
  void add(Route route);
  void publicRoute(const std::string& method, const std::string& pattern, Handler h);
  void signedIn(const std::string& method, const std::string& pattern, Handler h);
  void portfolio(const std::string& method, const std::string& pattern, const std::string& permission, Handler h,
                 nlohmann::json example = nullptr);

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
