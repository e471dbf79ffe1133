// Tax rates over HTTP: one default at a time, codes unique per portfolio, percentages exact
// and within 0 to 100.
#include "store/rows.hpp"
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Checks the tax rate endpoints through a running service: which rate is the default, when a code
// counts as taken, and which percentages are accepted. Each test registers an owner and then
// creates, edits and lists rates over HTTP, and defaults reduces a list reply to the ids marked as
// default. One test writes a row directly through Store, because the service would refuse that
// value over HTTP. The steps of a test share one portfolio, so each expectation depends on the
// rates left by the steps before it.
class TaxRatesTest : public ServiceTest {};

// Returns every match rather than the first, so comparing with a one-element vector catches both
// no default and two defaults. The flag is compared with the number 1; a JSON true would not
// match.
std::vector<long long> defaults(const json& items) {
  std::vector<long long> out;
  for (const auto& r : items)
    if (r["is_default"] == 1) out.push_back(r["id"]);
  return out;
}

TEST_F(TaxRatesTest, OneDefaultAndUniqueCodes) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  // A second portfolio, needed to show that codes are unique within one portfolio and not across
  // the service.
  json other = registerUser(s, "other@example.com", "Other Co");
  std::string token = accessToken(owner);
  std::string pid = owner["portfolio"]["id"].dump();
  std::string base = "/portfolios/" + pid + "/tax/rates";
  std::string q = "?portfolio_id=" + pid;

  // The first rate becomes the default without asking.
  auto vat = s.post(base + q, {{"name", "Standard"}, {"code", "VAT"}, {"percentage", 15}}, token);
  ASSERT_EQ(vat.status, 201) << vat.raw;
  long long vatId = vat.body["data"]["tax_rate"]["id"];
  EXPECT_EQ(vat.body["data"]["tax_rate"]["is_default"], 1);
  auto zero = s.post(base + q, {{"name", "Zero rated"}, {"code", "ZR"}, {"percentage", 0}}, token);
  ASSERT_EQ(zero.status, 201);
  long long zeroId = zero.body["data"]["tax_rate"]["id"];
  // A later rate leaves the existing default in place unless it asks to replace it.
  EXPECT_EQ(zero.body["data"]["tax_rate"]["is_default"], 0);

  // Setting another default clears the first in the same step.
  auto exempt = s.post(base + q, {{"name", "Exempt"}, {"percentage", "0"}, {"is_default", 1}}, token);
  ASSERT_EQ(exempt.status, 201);
  long long exemptId = exempt.body["data"]["tax_rate"]["id"];
  auto list = s.get(base + q, token);
  ASSERT_EQ(list.status, 200);
  ASSERT_EQ(list.body["data"]["items"].size(), 3u);
  EXPECT_EQ(defaults(list.body["data"]["items"]), std::vector<long long>{exemptId});
  // An update can move the default too, and must clear it on the exempt rate as it does so.
  EXPECT_EQ(s.patch(base + "/" + std::to_string(zeroId) + q, {{"is_default", 1}}, token).status, 200);
  EXPECT_EQ(defaults(s.get(base + q, token).body["data"]["items"]), std::vector<long long>{zeroId});
  // Unticking the only default would leave none: refused, nothing changes.
  auto untick = s.patch(base + "/" + std::to_string(zeroId) + q, {{"is_default", 0}}, token);
  EXPECT_EQ(untick.status, 422);
  EXPECT_TRUE(untick.body["errors"]["is_default"].is_array());
  // Deleting the default hands it to the oldest rate left.
  EXPECT_EQ(s.del(base + "/" + std::to_string(zeroId) + q, token).status, 200);
  // VAT and the exempt rate remain. VAT was created first, so it takes over, although the exempt
  // rate held the default more recently.
  EXPECT_EQ(defaults(s.get(base + q, token).body["data"]["items"]), std::vector<long long>{vatId});

  // Duplicate codes, in any letter case, on create and on update: 409 that says so.
  auto dup = s.post(base + q, {{"name", "Again"}, {"code", "vat"}, {"percentage", 14}}, token);
  EXPECT_EQ(dup.status, 409);
  EXPECT_NE(dup.body["message"].get<std::string>().find("already exists"), std::string::npos);
  // The exempt rate has no code yet, so this tries to take one that belongs to another rate.
  auto dupEdit = s.patch(base + "/" + std::to_string(exemptId) + q, {{"code", "Vat"}}, token);
  EXPECT_EQ(dupEdit.status, 409);
  // An empty code is no code, and another portfolio may use the same one.
  EXPECT_EQ(s.post(base + q, {{"name", "No code"}, {"code", ""}, {"percentage", 1}}, token).status, 201);
  std::string otherBase = "/portfolios/" + other["portfolio"]["id"].dump() + "/tax/rates";
  EXPECT_EQ(s.post(otherBase, {{"name", "Standard"}, {"code", "VAT"}, {"percentage", 15}}, accessToken(other)).status,
            201);
  // Changing other fields keeps the code check out of the way; clearing a code is allowed.
  auto renamed = s.patch(base + "/" + std::to_string(vatId) + q, {{"name", "Standard VAT"}, {"code", "VAT"}}, token);
  EXPECT_EQ(renamed.status, 200) << renamed.raw;
  auto cleared = s.patch(base + "/" + std::to_string(vatId) + q, {{"code", ""}}, token);
  // A cleared code comes back as empty text, not as null.
  EXPECT_EQ(cleared.body["data"]["tax_rate"]["code"], "");
  // Four rates were created and one deleted, which leaves three; the refused duplicate added none.
  EXPECT_EQ(s.get(base + q, token).body["data"]["items"].size(), 3u);
}

TEST_F(TaxRatesTest, PercentagesAreExactAndWithinRange) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  std::string token = accessToken(owner);
  std::string base = "/portfolios/" + owner["portfolio"]["id"].dump() + "/tax/rates";

  // Pairs the value sent with the number and the two-decimal text that must come back.
  struct Accepted {
    json sent;
    double percentage;
    std::string text;
  };
  // Both ends of the range are included. 0.07 and 14.1 have no exact binary form, so careless
  // scaling to hundredths could turn them into a neighbouring value.
  for (const auto& c : std::initializer_list<Accepted>{{0, 0, "0.00"},
                                                       {100, 100, "100.00"},
                                                       {15.5, 15.5, "15.50"},
                                                       {"7.25", 7.25, "7.25"},
                                                       {0.07, 0.07, "0.07"},
                                                       {14.10, 14.1, "14.10"}}) {
    auto r = s.post(base, {{"name", "Rate"}, {"percentage", c.sent}}, token);
    ASSERT_EQ(r.status, 201) << c.sent.dump() << " " << r.raw;
    // An exact comparison of doubles, with no tolerance, since the number returned must equal the
    // one sent.
    EXPECT_EQ(r.body["data"]["tax_rate"]["percentage"].get<double>(), c.percentage);
    EXPECT_EQ(r.body["data"]["tax_rate"]["percentage_text"], c.text);
  }
  // Taken after the accepted rates, as the count that the refusals must leave unchanged.
  std::size_t stored = s.get(base, token).body["data"]["items"].size();

  // 100.01 is one hundredth too high and 15.555 has a decimal too many. "1e2" would be 100 to a
  // lenient parser but is refused as text in the wrong form, and true must not pass as 1.
  for (const json& bad : {json(-1), json(100.01), json(250), json(15.555), json("abc"), json("15%"), json(true),
                          json(nullptr), json::array({15}), json("1e2")}) {
    auto r = s.post(base, {{"name", "Bad"}, {"percentage", bad}}, token);
    EXPECT_EQ(r.status, 422) << bad.dump() << " " << r.raw;
    EXPECT_TRUE(r.body["errors"]["percentage"].is_array()) << bad.dump();
  }
  auto range = s.post(base, {{"name", "Bad"}, {"percentage", 101}}, token);
  // Clients may show this sentence to the user, so the wording itself is checked and not just the
  // status.
  EXPECT_EQ(range.body["message"], "The percentage must be between 0 and 100.");
  EXPECT_EQ(s.post(base, {{"percentage", 15}}, token).status, 422);  // no name
  EXPECT_EQ(s.post(base, {{"name", std::string(101, 'n')}, {"percentage", 15}}, token).status, 422);
  std::string id = s.get(base, token).body["data"]["items"][0]["id"].dump();
  // One hundredth below the lower bound, this time through an update.
  EXPECT_EQ(s.patch(base + "/" + id, {{"percentage", -0.01}}, token).status, 422);
  // The first rate in the list is one stored at 0, so a refused update that still wrote its value
  // would show here.
  EXPECT_EQ(s.get(base, token).body["data"]["items"][0]["percentage"], 0);
  EXPECT_EQ(s.get(base, token).body["data"]["items"].size(), stored);
}

// A rate stored above 100 % (by an older version) stays editable: the range is checked only
// when the percentage changes.
TEST_F(TaxRatesTest, StoredRateAboveHundredCanBeEditedWithoutChangingIt) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  std::string token = accessToken(owner);
  long long portfolioId = owner["portfolio"]["id"];
  std::string base = "/portfolios/" + std::to_string(portfolioId) + "/tax/rates";
  // Created first so that it takes the default, leaving the inserted rate to gain it through an
  // update below.
  ASSERT_EQ(s.post(base, {{"name", "Standard"}, {"percentage", 15}}, token).status, 201);
  long long rateId = 0;
  {
    // The block closes this Store before the requests below begin.
    Store store(s.database(), 1);
    rateId = store.write([&](soci::session& sql) {
      return insertReturningId(sql, "tax_rates",
                               {{"portfolio_id", std::to_string(portfolioId)},
                                {"name", "Luxury levy"},
                                {"percentage_bp", "15000"},
                                {"created_at", "2020-01-01T00:00:00Z"},
                                {"updated_at", "2020-01-01T00:00:00Z"}});
    });
  }
  std::string path = base + "/" + std::to_string(rateId);

  // The percentage is what a fresh read must show after the step, also when the step was refused.
  struct Case {
    json body;
    int status;
    std::string percentage;
  };
  // The cases run in order on one rate. 150 and "150.00" equal the stored value, so they pass;
  // 150.5 is a change and is out of range. Once 15.5 has been saved, 150 is a change as well, so
  // the value accepted in the first case is refused in the last.
  for (const auto& c : std::initializer_list<Case>{{{{"name", "Levy"}, {"percentage", 150}}, 200, "150.00"},
                                                   {{{"is_default", 1}, {"percentage", "150.00"}}, 200, "150.00"},
                                                   {{{"code", "LUX"}}, 200, "150.00"},
                                                   {{{"percentage", 150.5}}, 422, "150.00"},
                                                   {{{"percentage", -1}}, 422, "150.00"},
                                                   {{{"percentage", 15.5}}, 200, "15.50"},
                                                   {{{"percentage", 150}}, 422, "15.50"}}) {
    auto r = s.patch(path, c.body, token);
    EXPECT_EQ(r.status, c.status) << c.body.dump() << " " << r.raw;
    if (c.status == 422) {
      EXPECT_EQ(r.body["errors"]["percentage"][0], "The percentage must be between 0 and 100.");
    }
    // Read again after each case, so a refusal that had still written something would be noticed.
    EXPECT_EQ(s.get(path, token).body["data"]["tax_rate"]["percentage_text"], c.percentage) << c.body.dump();
  }
  json rate = s.get(path, token).body["data"]["tax_rate"];
  // Name, code and default come from the first three cases and must survive the refusals and the
  // percentage change after them.
  EXPECT_EQ(rate["name"], "Levy");
  EXPECT_EQ(rate["code"], "LUX");
  EXPECT_EQ(rate["is_default"], 1);
  json list = s.get(base, token).body["data"];
  EXPECT_EQ(list["items"].size(), 2u);
  EXPECT_EQ(list["pagination"]["total"], 2);
}

}  // namespace
}  // namespace vessra::test
