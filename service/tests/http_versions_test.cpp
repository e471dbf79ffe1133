// Every editable record carries a version: a save based on an older one is refused with 409
// and leaves the record as the newer save made it; a save without a version is a 422. One
// table covers every kind of record; each is made from its route's own example body.
#include "http/route_table.hpp"
#include "routes/routes.hpp"
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

class VersionsTest : public ServiceTest {};

// The record of a reply: the first object of `data` that carries a version.
json recordOf(const json& data) {
  if (data.is_object() && data.contains("version")) return data;
  if (data.is_object())
    for (const auto& [key, value] : data.items())
      if (value.is_object() && value.contains("version")) return value;
  return nullptr;
}

struct Kind {
  std::string collection;  // the create route's pattern
  std::string action;      // "" for the record's own PATCH, else its action path (the board's status move)
  std::string field;       // changed by both editors
  json first, second;      // what each editor saves
  std::string thing;       // as the refusal names it
};

TEST_F(VersionsTest, AStaleSaveIsRefusedAndKeepsTheNewerOne) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Versions Co");
  std::string token = accessToken(owner), portfolio = owner["portfolio"]["id"].dump();

  // Every example record, in route order, as the tenancy sweep makes them: a later example may
  // name an earlier record by its item parameter ("client_id": "{client}").
  RouteTable table;
  registerAllRoutes(table);
  std::map<std::string, json> recordOfCollection;
  std::map<std::string, std::int64_t> idOfParameter;
  for (const auto& route : table.routes()) {
    if (route.access != Access::Portfolio || route.method != "POST" || route.example.is_null()) continue;
    if (route.pattern.find("{portfolio}") == std::string::npos) continue;
    json example = route.example;
    for (auto& [key, value] : example.items())
      if (value.is_string() && idOfParameter.count(value.get<std::string>()))
        value = idOfParameter[value.get<std::string>()];
    auto r = s.post(RouteTable::fill(route.pattern, {{"portfolio", portfolio}}), example, token);
    ASSERT_TRUE(r.status >= 200 && r.status < 300) << route.pattern << ": " << r.raw;
    json record = recordOf(r.body["data"]);
    if (record.is_null()) continue;  // not a versioned record
    recordOfCollection[route.pattern] = record;
    for (const auto& item : table.routes())
      if (item.pattern.rfind(route.pattern + "/{", 0) == 0 &&
          item.pattern.find('/', route.pattern.size() + 1) == std::string::npos)
        idOfParameter[item.pattern.substr(route.pattern.size() + 1)] = record["id"].get<std::int64_t>();
  }

  const std::string p = "/portfolios/{portfolio}";
  const std::vector<Kind> kinds = {
      {p + "/invoices", "", "notes", "Tab A", "Tab B", "invoice"},
      {p + "/quotes", "", "notes", "Tab A", "Tab B", "quote"},
      {p + "/clients", "", "notes", "Tab A", "Tab B", "client"},
      {p + "/employees", "", "notes", "Tab A", "Tab B", "employee"},
      {p + "/deductions/types", "", "description", "Tab A", "Tab B", "pay item"},
      {p + "/contracts", "", "title", "Tab A", "Tab B", "contract"},
      {p + "/policies/templates", "", "title", "Tab A", "Tab B", "template"},
      {p + "/projects", "", "description", "Tab A", "Tab B", "project"},
      {p + "/tasks", "", "description", "Tab A", "Tab B", "task"},
      {p + "/tasks", "/status", "status", "in_progress", "review", "task"},
      {p + "/bookkeeping/accounts", "", "description", "Tab A", "Tab B", "account"},
      {p + "/bookkeeping/transactions", "", "description", "Tab A", "Tab B", "transaction"},
      {p + "/bank-accounts", "", "name", "Tab A", "Tab B", "bank account"},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.collection + k.action);
    ASSERT_TRUE(recordOfCollection.count(k.collection)) << "no example record";
    json record = recordOfCollection[k.collection];
    std::string path = RouteTable::fill(k.collection, {{"portfolio", portfolio}}) + "/" + record["id"].dump();
    // The version an editor loads now: a later example may have changed the record since it was
    // made (a termination ends its employee's employment).
    if (auto now = s.get(path, token); now.status == 200 && recordOf(now.body["data"]).contains("version"))
      record = recordOf(now.body["data"]);
    json loaded = record["version"];
    ASSERT_TRUE(loaded.is_number_integer()) << record.dump();

    // Both editors loaded the same version; the first save wins and raises it.
    auto first = s.patch(path + k.action, {{k.field, k.first}, {"version", loaded}}, token);
    ASSERT_EQ(first.status, 200) << first.raw;
    json saved = recordOf(first.body["data"]);
    EXPECT_EQ(saved["version"], loaded.get<std::int64_t>() + 1);
    EXPECT_EQ(saved[k.field], k.first);

    auto second = s.patch(path + k.action, {{k.field, k.second}, {"version", loaded}}, token);
    EXPECT_EQ(second.status, 409) << second.raw;
    EXPECT_EQ(second.body["success"], false);
    EXPECT_EQ(second.body["message"], "This " + k.thing + " was changed elsewhere. Reload to see the latest version.");

    auto unversioned = s.patch(path + k.action, {{k.field, k.second}}, token);
    EXPECT_EQ(unversioned.status, 422) << unversioned.raw;
    EXPECT_EQ(unversioned.body["message"], "version is required");

    // Neither refusal changed anything: a save based on the newer version (naming nothing
    // else, or for the status move the same status) finds the first editor's text and the
    // version the first save left.
    json again = {{"version", saved["version"]}};
    if (!k.action.empty()) again[k.field] = k.first;
    auto reloaded = s.patch(path + k.action, again, token);
    ASSERT_EQ(reloaded.status, 200) << reloaded.raw;
    json now = recordOf(reloaded.body["data"]);
    EXPECT_EQ(now[k.field], k.first);
    EXPECT_EQ(now["version"], saved["version"].get<std::int64_t>() + 1);
    recordOfCollection[k.collection] = now;
  }
}

// Invoice lines are written with the version's rise: a stale save of new lines leaves the lines
// the newer save wrote.
TEST_F(VersionsTest, AStaleInvoiceSaveLeavesTheLinesAndStatusOfNewerChanges) {
  ServiceProcess s;
  json owner = registerUser(s, "lines@example.com", "Lines Co");
  std::string token = accessToken(owner), base = "/portfolios/" + owner["portfolio"]["id"].dump();
  auto client = s.post(base + "/clients", {{"first_name", "Thandi"}, {"company", "Mokoena Co"}}, token);
  ASSERT_EQ(client.status, 201) << client.raw;
  auto line = [](const std::string& description, int price) {
    return json::array({{{"description", description}, {"quantity", 1}, {"unit_price", price}}});
  };
  auto created = s.post(
      base + "/invoices",
      {{"client_id", client.body["data"]["client"]["id"]}, {"invoice_number", "INV-1"}, {"items", line("Design", 100)}},
      token);
  ASSERT_EQ(created.status, 201) << created.raw;
  json invoice = created.body["data"]["invoice"];
  std::string path = base + "/invoices/" + invoice["id"].dump();

  ASSERT_EQ(s.patch(path, {{"items", line("Design and build", 250)}, {"version", 1}}, token).status, 200);
  auto stale = s.patch(path, {{"items", line("Design", 100)}, {"notes", "tab B"}, {"version", 1}}, token);
  EXPECT_EQ(stale.status, 409) << stale.raw;

  json stored = s.get(path, token).body["data"]["invoice"];
  ASSERT_EQ(stored["items"].size(), 1u);
  EXPECT_EQ(stored["items"][0]["description"], "Design and build");
  EXPECT_EQ(stored["total_amount"], "250.00");
  EXPECT_EQ(stored["notes"], "");
  EXPECT_EQ(stored["version"], 2);

  // A payment moves the status, which the editor also shows: it raises the version too, so an
  // editor holding the copy from before cannot put the old status back.
  ASSERT_EQ(s.patch(path, {{"status", "sent"}, {"version", 2}}, token).status, 200);
  auto paid = s.post(path + "/record-payment", {{"amount", "50.00"}, {"payment_method", "eft"}}, token);
  ASSERT_EQ(paid.status, 200) << paid.raw;
  EXPECT_EQ(paid.body["data"]["invoice"]["version"], 4);
  EXPECT_EQ(s.patch(path, {{"status", "sent"}, {"version", 3}}, token).status, 409);
  EXPECT_EQ(s.get(path, token).body["data"]["invoice"]["status"], "pending");
}

}  // namespace
}  // namespace vessra::test
