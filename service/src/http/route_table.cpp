/*
 * Keeps the registered routes as lists of path segments and finds, by a linear scan, the one that
 * fits a method and path. Registration helpers end in add, which cuts the pattern and throws on a
 * duplicate. Patterns and request paths go through the same split, so they are compared segment by
 * segment. A match points into the table's own vector, so registration has to be finished before
 * matching starts.
 */
#include "http/route_table.hpp"

#include "security/permissions.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace vessra {

// Empty pieces are dropped: "/a//b/" and "a/b" both give {"a", "b"}, and "/" gives an empty list.
std::vector<std::string> RouteTable::split(const std::string& path) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= path.size()) {
    auto j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) out.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// "{}" has no name between its braces, so it counts as a literal segment.
static bool isParam(const std::string& seg) { return seg.size() > 2 && seg.front() == '{' && seg.back() == '}'; }

void RouteTable::add(Route route) {
  route.segments = split(route.pattern);
  if (route.access == Access::Portfolio && route.permission.find('.') == std::string::npos)
    throw std::logic_error("portfolio route without a Resource.action permission: " + route.pattern);
  // Parameter names are part of the comparison: "/x/{id}" and "/x/{name}" may both be registered,
  // and match then takes the earlier one.
  for (const auto& r : routes_)
    if (r.method == route.method && r.segments == route.segments)
      throw std::logic_error("route registered twice: " + route.method + " " + route.pattern);
  routes_.push_back(std::move(route));
}

void RouteTable::publicRoute(const std::string& method, const std::string& pattern, Handler h) {
  // The values follow the field order of Route; the empty segments entry is filled in by add.
  add({method, pattern, Access::Public, "", std::move(h), nullptr, {}, {}});
}

void RouteTable::signedIn(const std::string& method, const std::string& pattern, Handler h) {
  add({method, pattern, Access::SignedIn, "", std::move(h), nullptr, {}, {}});
}

void RouteTable::portfolio(const std::string& method, const std::string& pattern, const std::string& permission,
                           Handler h, nlohmann::json example) {
  add({method, pattern, Access::Portfolio, permission, std::move(h), std::move(example), {}, {}});
}

void RouteTable::portfolioOfRecord(const std::string& method, const std::string& pattern, const std::string& permission,
                                   PortfolioResolver resolver, Handler h, nlohmann::json example) {
  add({method, pattern, Access::Portfolio, permission, std::move(h), std::move(example), {}, std::move(resolver)});
}

RouteTable::Match RouteTable::match(const std::string& method, const std::string& path) const {
  Match best;
  auto segs = split(path);
  // Starts below zero so that a route without literals, such as "/" or "/{x}", can still win.
  int bestScore = -1;
  for (const auto& r : routes_) {
    if (r.segments.size() != segs.size()) continue;
    int literals = 0;
    bool ok = true;
    for (std::size_t i = 0; i < segs.size() && ok; ++i) {
      if (isParam(r.segments[i])) continue;
      if (r.segments[i] != segs[i]) ok = false;
      else ++literals;
    }
    if (!ok) continue;
    // Set before the method is compared, which lets dispatch answer 405 instead of 404.
    best.pathKnown = true;
    // A literal segment beats a parameter: "/auth/profile/avatar" over "/auth/profile/{x}".
    if (r.method != method || literals <= bestScore) continue;
    bestScore = literals;
    best.route = &r;
  }
  if (best.route) {
    // Parameters are read from the winner alone, so a losing candidate leaves none behind. "{id}"
    // has four characters, and substr(1, 2) gives the key "id".
    for (std::size_t i = 0; i < segs.size(); ++i)
      if (isParam(best.route->segments[i]))
        best.params[best.route->segments[i].substr(1, best.route->segments[i].size() - 2)] = segs[i];
  }
  return best;
}

std::vector<std::string> RouteTable::permissionKeys() const {
  std::set<std::string> keys;
  for (const auto& r : routes_)
    if (!r.permission.empty() && r.permission != permissions::kAnyMember) keys.insert(r.permission);
  return {keys.begin(), keys.end()};
}

std::string RouteTable::fill(const std::string& pattern, const std::map<std::string, std::string>& values) {
  std::string out;
  for (const auto& seg : split(pattern)) {
    out += "/";
    if (isParam(seg)) {
      auto it = values.find(seg.substr(1, seg.size() - 2));
      // A name without a value becomes "1": "/clients/{id}" with an empty map gives "/clients/1".
      out += it == values.end() ? "1" : it->second;
    } else {
      out += seg;
    }
  }
  return out.empty() ? "/" : out;
}

}  // namespace vessra
