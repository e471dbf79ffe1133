// Clients over HTTP: the reply shapes the list, dialogs and overview read, validation at the
// boundary, and who may see and change them.
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Drives the client endpoints over HTTP and checks status codes and JSON replies through a
// client's normal life, refused input, and access by role. Each test starts its own
// ServiceProcess, registers an owner first, and takes the portfolio id and access token for its
// requests from that reply. clientBody supplies a valid request for the tests to alter, while
// addMember writes a membership straight into the service's database. Counts checked late in a
// test depend on what was created and deleted earlier in it, so an added step can shift them.
class ClientsTest : public ServiceTest {};

// The last name is the same for everyone, so a search for it matches several clients and another
// filter has to tell them apart. Country and is_active are left out on purpose of the body, which
// lets a test see what the service fills in.
json clientBody(const std::string& first, const std::string& company) {
  return {{"first_name", first},
          {"last_name", "Naidoo"},
          {"email", first + "@example.co.za"},
          {"phone", "+27 82 555 0101"},
          {"company", company},
          {"address", "1 Loop Street"},
          {"city", "Cape Town"},
          {"state", "Western Cape"},
          {"zip_code", "8001"},
          {"payment_terms", 30},
          {"notes", ""}};
}

// Opens a second Store on the database the service is using and inserts the row directly, with the
// role bound exactly as given. The created_at value 'x' is not a date, so nothing that depends on
// when a member joined can be tested through this helper.
void addMember(ServiceProcess& s, long long portfolioId, long long userId, const std::string& role) {
  Store store(s.database(), 1);
  store.write([&](soci::session& sql) {
    sql << "INSERT INTO portfolio_members (portfolio_id, user_id, role, created_at) VALUES (:p, :u, :r, 'x')",
        soci::use(portfolioId), soci::use(userId), soci::use(role);
  });
}

TEST_F(ClientsTest, CreateListSearchUpdateAndOverview) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  std::string token = accessToken(owner);
  std::string base = "/portfolios/" + owner["portfolio"]["id"].dump() + "/clients";

  // An empty portfolio: zero figures in every field the overview cards read.
  auto empty = s.get(base + "/overview?portfolio_id=" + owner["portfolio"]["id"].dump(), token);
  // ASSERT ends the test on failure, because the lines below index into the body; EXPECT lets the
  // remaining checks run.
  ASSERT_EQ(empty.status, 200) << empty.raw;
  json o = empty.body["data"]["overview"];
  EXPECT_EQ(o["totals"]["clients"], 0);
  EXPECT_EQ(o["statuses"]["active"], 0);
  // Money is compared as text with two decimals, while counts are compared as numbers.
  EXPECT_EQ(o["financials"]["outstanding_total"], "0.00");
  EXPECT_EQ(o["financials"]["billed_total"], "0.00");
  // Comparing the whole object means a missing, renamed or extra ageing bucket fails too.
  EXPECT_EQ(o["aging"],
            json({{"current", "0.00"}, {"1-30", "0.00"}, {"31-60", "0.00"}, {"61-90", "0.00"}, {"90+", "0.00"}}));
  EXPECT_TRUE(o["top"]["clients"].is_array());

  auto created = s.post(base, clientBody("Priya", "Smith Industries"), token);
  ASSERT_EQ(created.status, 201) << created.raw;
  json client = created.body["data"]["client"];
  // The request named no country, so this is the default. The company was sent as "company" and is
  // read here as "company_name"; the reply to the update below is read under "company".
  EXPECT_EQ(client["country"], "South Africa");
  EXPECT_EQ(client["company_name"], "Smith Industries");
  EXPECT_EQ(client["is_active"], true);
  EXPECT_EQ(client["payment_terms"], 30);
  // dump() gives bare digits only because the id is a JSON number; a string id would keep its
  // quotes and break the path.
  std::string id = client["id"].dump();
  // The second client departs from both defaults, so the list and the status filter can tell the
  // two apart.
  json second = clientBody("Sipho", "Dube Logistics");
  second["country"] = "Namibia";
  second["is_active"] = false;
  ASSERT_EQ(s.post(base, second, token).status, 201);

  // Newest first, under data.clients, with the page information.
  auto list = s.get(base, token);
  ASSERT_EQ(list.status, 200);
  ASSERT_EQ(list.body["data"]["clients"].size(), 2u);
  EXPECT_EQ(list.body["data"]["clients"][0]["first_name"], "Sipho");
  EXPECT_EQ(list.body["data"]["clients"][0]["country"], "Namibia");
  EXPECT_EQ(list.body["data"]["pagination"]["total"], 2);

  // Search and filter, including text that would mean something to SQL.
  struct Case {
    // Appended to the URL as it stands, so special characters must already be percent-encoded.
    std::string query;
    std::size_t found;
  };
  // %25 decodes to a percent sign; as a wildcard it or the underscore would match both clients, so
  // 0 shows they are taken literally. Both clients are called Naidoo but only Priya is active,
  // hence 1 for the last case.
  for (const auto& c : std::initializer_list<Case>{{"?search=smi", 1},
                                                   {"?search=SIPHO", 1},
                                                   {"?search=%25", 0},
                                                   {"?search=_", 0},
                                                   {"?search=%27%20OR%201%3D1%20--", 0},
                                                   {"?status=active", 1},
                                                   {"?status=inactive", 1},
                                                   {"?page=2&per_page=1", 1},
                                                   {"?search=naidoo&status=active", 1}}) {
    auto r = s.get(base + c.query, token);
    ASSERT_EQ(r.status, 200) << c.query << " " << r.raw;
    EXPECT_EQ(r.body["data"]["clients"].size(), c.found) << c.query;
  }
  EXPECT_EQ(s.get(base + "?page=2&per_page=1", token).body["data"]["pagination"]["total_pages"], 2);
  // An unknown status is refused rather than ignored, which would have returned the full list.
  EXPECT_EQ(s.get(base + "?status=sometimes", token).status, 422);

  // An update changes only what it names; a blank country returns to the default.
  auto updated = s.patch(base + "/" + id, {{"company", "Smith & Sons"}, {"country", ""}, {"version", 1}}, token);
  ASSERT_EQ(updated.status, 200) << updated.raw;
  EXPECT_EQ(updated.body["data"]["client"]["company"], "Smith & Sons");
  // first_name was not in the request, so it must keep its stored value.
  EXPECT_EQ(updated.body["data"]["client"]["first_name"], "Priya");
  EXPECT_EQ(updated.body["data"]["client"]["country"], "South Africa");

  auto overview = s.get(base + "/overview", token).body["data"]["overview"];
  // The inactive client still counts towards the total: 1 active + 1 inactive = 2.
  EXPECT_EQ(overview["totals"]["clients"], 2);
  EXPECT_EQ(overview["statuses"]["active"], 1);
  EXPECT_EQ(overview["statuses"]["inactive"], 1);
  auto portfolio = s.get("/portfolios/" + owner["portfolio"]["id"].dump(), token);
  EXPECT_EQ(portfolio.body["data"]["portfolio"]["stats"]["client_count"], 2);
  EXPECT_EQ(portfolio.body["data"]["portfolio"]["client_count"], 2);

  EXPECT_EQ(s.del(base + "/" + id, token).status, 200);
  EXPECT_EQ(s.get(base + "/" + id, token).status, 404);
  // Deleting again answers 404, the same as reading a deleted client.
  EXPECT_EQ(s.del(base + "/" + id, token).status, 404);
}

TEST_F(ClientsTest, BadInputIsRefusedPerFieldAndChangesNothing) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  std::string token = accessToken(owner);
  std::string base = "/portfolios/" + owner["portfolio"]["id"].dump() + "/clients";
  std::string id = s.post(base, clientBody("Lerato", "Khumalo Foods"), token).body["data"]["client"]["id"].dump();

  struct Case {
    // Laid over a valid body, so one field is wrong at a time; the other member is the key
    // expected under "errors".
    json change;
    std::string field;
  };
  // The cases mix wrong types with values out of bounds: 30 days is accepted elsewhere but 400 is
  // not, and 5001 characters of notes are too many.
  for (const auto& c : std::initializer_list<Case>{{{{"email", "not-an-email"}}, "email"},
                                                   {{{"first_name", 42}}, "first_name"},
                                                   {{{"payment_terms", "thirty"}}, "payment_terms"},
                                                   {{{"payment_terms", 400}}, "payment_terms"},
                                                   {{{"phone", "'; DROP TABLE clients; --"}}, "phone"},
                                                   {{{"is_active", "maybe"}}, "is_active"},
                                                   {{{"notes", std::string(5001, 'x')}}, "notes"}}) {
    json body = clientBody("Anele", "Anele Trading");
    body.update(c.change);
    auto r = s.post(base, body, token);
    EXPECT_EQ(r.status, 422) << c.change.dump();
    EXPECT_TRUE(r.body["errors"][c.field].is_array()) << r.raw;
    json change = c.change;
    // Sent as in an accepted update, so the bad value is what sets this request apart from a good
    // one.
    change["version"] = 1;
    auto u = s.patch(base + "/" + id, change, token);
    EXPECT_EQ(u.status, 422) << c.change.dump();
    EXPECT_TRUE(u.body["errors"][c.field].is_array()) << u.raw;
  }
  // Neither a person nor a company: nothing to call the client by.
  auto nameless = s.post(base, {{"email", "x@example.com"}}, token);
  EXPECT_EQ(nameless.status, 422);
  EXPECT_TRUE(nameless.body["errors"]["first_name"].is_array());
  // The client has all three names stored, so the rule must also hold for what an update would
  // leave behind.
  auto unnamed =
      s.patch(base + "/" + id, {{"first_name", ""}, {"last_name", ""}, {"company", ""}, {"version", 1}}, token);
  EXPECT_EQ(unnamed.status, 422);
  EXPECT_TRUE(unnamed.body["errors"]["first_name"].is_array()) << unnamed.raw;
  // Text that is not JSON gets 400, whereas well-formed JSON with bad values gets 422.
  EXPECT_EQ(s.send("POST", base, "{not json", token).status, 400);
  EXPECT_EQ(s.get(base + "/abc", token).status, 404);

  // Quotes and statement breaks in names are just text.
  json odd = clientBody("Seán", "Robert'); DROP TABLE clients;--");
  odd["last_name"] = "O'Brien";
  auto stored = s.post(base, odd, token);
  ASSERT_EQ(stored.status, 201) << stored.raw;
  auto back = s.get(base + "/" + stored.body["data"]["client"]["id"].dump(), token).body["data"]["client"];
  EXPECT_EQ(back["company"], "Robert'); DROP TABLE clients;--");
  EXPECT_EQ(back["last_name"], "O'Brien");
  // Removed so that the list below holds only the client made at the start.
  EXPECT_EQ(s.del(base + "/" + back["id"].dump(), token).status, 200);

  // One client left shows that the refused posts stored nothing, and its unchanged company and
  // terms show the same for the refused patches.
  auto list = s.get(base, token).body["data"]["clients"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["first_name"], "Lerato");
  EXPECT_EQ(list[0]["company"], "Khumalo Foods");
  EXPECT_EQ(list[0]["payment_terms"], 30);
}

// A viewer reads but cannot write; a signed-in stranger sees none of it.
TEST_F(ClientsTest, ViewersReadOnlyAndStrangersSeeNothing) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  json viewer = registerUser(s, "viewer@example.com");
  json stranger = registerUser(s, "stranger@example.com");
  long long portfolioId = owner["portfolio"]["id"];
  // Only the viewer gets a membership; the stranger has a valid account and token but no tie to
  // this portfolio.
  addMember(s, portfolioId, viewer["user"]["id"], "viewer");
  std::string p = "/portfolios/" + std::to_string(portfolioId);
  std::string ownerToken = accessToken(owner), viewerToken = accessToken(viewer), strangerToken = accessToken(stranger);

  std::string clientId =
      s.post(p + "/clients", clientBody("Zanele", "Zed Co"), ownerToken).body["data"]["client"]["id"].dump();
  ASSERT_EQ(s.post(p + "/tax/rates?portfolio_id=" + std::to_string(portfolioId), {{"name", "VAT"}, {"percentage", 15}},
                   ownerToken)
                .status,
            201);
  // Naming a category on the product is enough to create it, which gives the one category counted
  // at the end.
  ASSERT_EQ(
      s.post(p + "/products", {{"name", "Audit"}, {"unit_price", 100}, {"category", "Finance"}}, ownerToken).status,
      201);

  // Strangers get 404 rather than 403, so the reply does not reveal that the portfolio exists; the
  // viewer, who can already see it, gets 403 on writes.
  for (const std::string& path : std::vector<std::string>{"/clients", "/clients/overview", "/clients/" + clientId,
                                                          "/tax/rates", "/products", "/products/categories"}) {
    auto seen = s.get(p + path, viewerToken);
    EXPECT_EQ(seen.status, 200) << path;
    auto hidden = s.get(p + path, strangerToken);
    EXPECT_EQ(hidden.status, 404) << path;
    EXPECT_TRUE(hidden.body["data"].is_null()) << path;
  }
  EXPECT_EQ(s.post(p + "/clients", clientBody("Viewer", "Nope"), viewerToken).status, 403);
  EXPECT_EQ(s.patch(p + "/clients/" + clientId, {{"notes", "changed"}}, viewerToken).status, 403);
  EXPECT_EQ(s.del(p + "/clients/" + clientId, viewerToken).status, 403);
  EXPECT_EQ(s.post(p + "/tax/rates", {{"name", "Zero"}, {"percentage", 0}}, viewerToken).status, 403);
  EXPECT_EQ(s.post(p + "/products/categories", {{"name", "Mine"}}, viewerToken).status, 403);
  EXPECT_EQ(s.send("PUT", p + "/products/1", R"({"is_active":0})", viewerToken).status, 403);

  // Read back as the owner, to prove the refused writes left no trace: notes are still blank, and
  // neither the client "Viewer" nor the category "Mine" was added.
  auto untouched = s.get(p + "/clients/" + clientId, ownerToken).body["data"]["client"];
  EXPECT_EQ(untouched["notes"], "");
  EXPECT_EQ(s.get(p + "/clients", ownerToken).body["data"]["clients"].size(), 1u);
  EXPECT_EQ(s.get(p + "/products/categories", ownerToken).body["data"]["categories"].size(), 1u);
}

}  // namespace
}  // namespace vessra::test
