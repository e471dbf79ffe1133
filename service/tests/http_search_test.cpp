// Search across a business over HTTP: one operation finds clients, invoices, quotes, employees,
// projects and tasks; a member sees only the kinds it may read; other businesses stay out.
#include <set>

#include "support/fixture.hpp"

namespace vessra::test {
namespace {

class SearchTest : public ServiceTest {};

// Query values here are letters, digits and a few marks: only what a query string may not hold raw.
std::string encodeQuery(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '%') out += "%25";
    else if (c == '@') out += "%40";
    else out += c;
  }
  return out;
}

std::set<std::string> kindsOf(const json& reply) {
  std::set<std::string> kinds;
  for (const auto& hit : reply["data"]["results"]) kinds.insert(hit["kind"].get<std::string>());
  return kinds;
}

TEST_F(SearchTest, FindsEveryKindByNameNumberOrEmailWithinItsBusinessOnly) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  const std::string token = accessToken(owner);
  const std::string base = "/portfolios/" + owner["portfolio"]["id"].dump();
  auto client = s.post(base + "/clients",
                       {{"first_name", "Thandi"}, {"last_name", "Mokoena"}, {"email", "thandi@example.co.za"}}, token);
  ASSERT_EQ(client.status, 201) << client.raw;
  const auto clientId = client.body["data"]["client"]["id"];
  auto invoice = s.post(base + "/invoices",
                        {{"client_id", clientId},
                         {"invoice_number", "INV-7781"},
                         {"issue_date", "2026-01-05"},
                         {"due_date", "2026-02-05"},
                         {"items", {{{"description", "Design"}, {"quantity", 1}, {"unit_price", 600}}}}},
                        token);
  ASSERT_EQ(invoice.status, 201) << invoice.raw;
  ASSERT_EQ(s.post(base + "/projects", {{"name", "Mokoena rebrand"}}, token).status, 201);
  ASSERT_EQ(s.post(base + "/tasks", {{"title", "Call Ms Mokoena"}}, token).status, 201);

  // Another business with a client of the same name: never found from this one.
  json other = registerUser(s, "other@example.com", "Other Co");
  ASSERT_EQ(s.post("/portfolios/" + other["portfolio"]["id"].dump() + "/clients",
                   {{"first_name", "Thandi"}, {"last_name", "Mokoena"}}, accessToken(other))
                .status,
            201);

  struct Case {
    std::string query;
    std::set<std::string> kinds;
  };
  // Any letter case; by number; by e-mail (an invoice is found through its client's address);
  // LIKE wildcards typed by the user are taken literally.
  for (const Case& c : {Case{"mokoena", {"client", "project", "task"}}, Case{"inv-77", {"invoice"}},
                        Case{"THANDI@EXAMPLE", {"client", "invoice"}}, Case{"%", {}}, Case{"", {}}}) {
    auto found = s.get(base + "/search?q=" + encodeQuery(c.query), token);
    ASSERT_EQ(found.status, 200) << found.raw;
    EXPECT_EQ(kindsOf(found.body), c.kinds) << c.query;
  }
  auto hits = s.get(base + "/search?q=mokoena", token).body["data"]["results"];
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0]["kind"], "client");
  EXPECT_EQ(hits[0]["id"], clientId);
  EXPECT_EQ(hits[0]["title"], "Thandi Mokoena");
  EXPECT_EQ(hits[0]["subtitle"], "thandi@example.co.za");
  // A stranger to the business learns nothing, not even that it exists.
  EXPECT_EQ(s.get(base + "/search?q=mokoena", accessToken(other)).status, 404);
  EXPECT_EQ(s.get(base + "/search?q=" + std::string(101, 'a'), token).status, 422);
  EXPECT_EQ(s.get(base + "/search?q=a&per_kind=0", token).status, 422);
}

TEST_F(SearchTest, AMemberSeesOnlyTheKindsItMayRead) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  const std::string token = accessToken(owner);
  const auto portfolioId = owner["portfolio"]["id"].get<long long>();
  const std::string base = "/portfolios/" + std::to_string(portfolioId);
  auto client = s.post(base + "/clients", {{"first_name", "Sipho"}, {"company", "Dube Logistics"}}, token);
  ASSERT_EQ(s.post(base + "/invoices",
                   {{"client_id", client.body["data"]["client"]["id"]},
                    {"invoice_number", "DUBE-1"},
                    {"issue_date", "2026-01-05"},
                    {"due_date", "2026-02-05"},
                    {"items", {{{"description", "Freight"}, {"quantity", 1}, {"unit_price", 100}}}}},
                   token)
                .status,
            201);
  json member = registerUser(s, "editor@example.com", "Editor Co");
  const auto memberId = member["user"]["id"].get<long long>();
  Store store(s.database(), 1);
  store.write([&](soci::session& sql) {
    sql << "INSERT INTO portfolio_members (portfolio_id, user_id, role, created_at) VALUES (:p, :u, 'editor', 'x')",
        soci::use(portfolioId), soci::use(memberId);
    // This member's own grant takes invoices away.
    sql << "INSERT INTO permission_grants (portfolio_id, user_id, permission_key, allowed, updated_at) "
           "VALUES (:p, :u, 'Invoice.view', 0, 'x')",
        soci::use(portfolioId), soci::use(memberId);
  });
  EXPECT_EQ(kindsOf(s.get(base + "/search?q=dube", token).body), (std::set<std::string>{"client", "invoice"}));
  auto limited = s.get(base + "/search?q=dube", accessToken(member));
  ASSERT_EQ(limited.status, 200) << limited.raw;
  EXPECT_EQ(kindsOf(limited.body), (std::set<std::string>{"client"}));
}

}  // namespace
}  // namespace vessra::test
