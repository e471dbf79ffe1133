// The tenancy sweep: every portfolio-scoped route in the route table, asked by a member of
// portfolio A for portfolio B (or for B's records inside A's path), answers 403 or 404 and
// never data nor mail. It reads the table itself, so routes added later are swept too; a route
// that creates records can declare an `example` body so its item routes are probed with real
// ids, which also reach the paths that carry the portfolio in the query.
#include <filesystem>

#include "http/route_table.hpp"
#include "routes/routes.hpp"
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

class TenancyTest : public ServiceTest {};

std::string findId(const json& data) {
  if (data.is_object() && data.contains("id") && data["id"].is_number()) return data["id"].dump();
  if (data.is_object())
    for (const auto& [k, v] : data.items())
      if (v.is_object() && v.contains("id") && v["id"].is_number()) return v["id"].dump();
  return "";
}

std::string withPortfolioQuery(const Route& route, const std::string& path, const std::string& portfolio) {
  if (route.pattern.find("{portfolio}") != std::string::npos) return path;
  return path + "?portfolio_id=" + portfolio;
}

TEST_F(TenancyTest, NoPortfolioRouteAnswersAcrossPortfolios) {
  ServiceProcess s;
  json a = registerUser(s, "alice@example.com", "Alice Co");
  json b = registerUser(s, "bob@example.com", "Bob Co");
  std::string tokenA = accessToken(a), tokenB = accessToken(b);
  std::string portfolioA = a["portfolio"]["id"].dump(), portfolioB = b["portfolio"]["id"].dump();

  RouteTable table;
  registerAllRoutes(table);

  // Records in B, made by B through every route that says how. An example may name a record
  // an earlier example made by its item parameter ("client_id": "{client}").
  std::map<std::string, std::string> recordOfCollection, recordOfParameter;
  for (const auto& route : table.routes()) {
    if (route.access != Access::Portfolio || route.method != "POST" || route.example.is_null()) continue;
    auto path = withPortfolioQuery(route, RouteTable::fill(route.pattern, {{"portfolio", portfolioB}}), portfolioB);
    json example = route.example;
    for (auto& [key, value] : example.items())
      if (value.is_string() && recordOfParameter.count(value.get<std::string>()))
        value = std::stoll(recordOfParameter[value.get<std::string>()]);
    auto r = s.post(path, example, tokenB);
    ASSERT_TRUE(r.status >= 200 && r.status < 300) << route.pattern << ": " << r.raw;
    auto id = findId(r.body["data"]);
    ASSERT_FALSE(id.empty()) << route.pattern << " gave no id: " << r.raw;
    recordOfCollection[route.pattern] = id;
    for (const auto& item : table.routes())
      if (item.pattern.rfind(route.pattern + "/{", 0) == 0 &&
          item.pattern.find('/', route.pattern.size() + 1) == std::string::npos)
        recordOfParameter[item.pattern.substr(route.pattern.size() + 1)] = id;
  }

  auto expectRefused = [&](const Route& route, const std::string& path) {
    auto r = s.send(route.method, path, route.method == "GET" || route.method == "DELETE" ? "" : "{}", tokenA);
    EXPECT_TRUE(r.status == 403 || r.status == 404)
        << route.method << " " << path << " -> " << r.status << " " << r.raw;
    EXPECT_EQ(r.body.value("success", true), false) << route.method << " " << path;
    EXPECT_TRUE(!r.body.contains("data") || r.body["data"].is_null()) << route.method << " " << path;
  };

  auto outboxFiles = [&] {
    std::size_t n = 0;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(s.dataDir() / "outbox", ec)) n += e.path().extension() == ".eml";
    return n;
  };
  const std::size_t mailsBeforeProbes = outboxFiles();

  int swept = 0;
  for (const auto& route : table.routes()) {
    if (route.access != Access::Portfolio) continue;
    ++swept;
    // B's ids wherever a record of B is known; other parameters get a plausible id.
    std::map<std::string, std::string> values = {{"portfolio", portfolioB}};
    const bool inPath = route.pattern.find("{portfolio}") != std::string::npos;
    bool allKnown = true;
    auto segs = RouteTable::split(route.pattern);
    std::string prefix;
    for (const auto& seg : segs) {
      if (seg.front() == '{' && seg != "{portfolio}") {
        auto it = recordOfCollection.find(prefix);
        std::string name = seg.substr(1, seg.size() - 2);
        if (it != recordOfCollection.end()) values[name] = it->second;
        // A path carrying the portfolio in the query ("/policies/{policy}/pdf") names the
        // record of the portfolio collection whose items have that parameter.
        else if (!inPath && recordOfParameter.count(seg)) values[name] = recordOfParameter[seg];
        else allKnown = false;
      }
      prefix += "/" + seg;
    }
    // A's token, B's portfolio.
    expectRefused(route, withPortfolioQuery(route, RouteTable::fill(route.pattern, values), portfolioB));
    // A's own portfolio, B's records.
    if (allKnown && values.size() > 1) {
      values["portfolio"] = portfolioA;
      expectRefused(route, withPortfolioQuery(route, RouteTable::fill(route.pattern, values), portfolioA));
      // No portfolio at all: the record is looked for among A's businesses only.
      if (route.resolvePortfolio) expectRefused(route, RouteTable::fill(route.pattern, values));
    }
  }
  EXPECT_GT(swept, 0);
  // None of it sent mail for B's records.
  EXPECT_EQ(outboxFiles(), mailsBeforeProbes);

  // B's business is as it was.
  auto still = s.get("/portfolios/" + portfolioB, tokenB);
  ASSERT_EQ(still.status, 200);
  EXPECT_EQ(still.body["data"]["portfolio"]["name"], "Bob Co");
  EXPECT_TRUE(still.body["data"]["portfolio"]["logo_url"].is_null());
}

TEST_F(TenancyTest, EveryPortfolioRouteNeedsASignedInMember) {
  ServiceProcess s;
  json a = registerUser(s, "carol@example.com", "Carol Co");
  std::string portfolio = a["portfolio"]["id"].dump();
  RouteTable table;
  registerAllRoutes(table);
  for (const auto& route : table.routes()) {
    if (route.access == Access::Public) continue;
    auto path = withPortfolioQuery(route, RouteTable::fill(route.pattern, {{"portfolio", portfolio}}), portfolio);
    auto r = s.send(route.method, path, route.method == "GET" || route.method == "DELETE" ? "" : "{}");
    EXPECT_EQ(r.status, 401) << route.method << " " << path;
  }
}

}  // namespace
}  // namespace vessra::test
