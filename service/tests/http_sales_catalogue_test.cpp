// The service catalogue over HTTP: pages, exact prices, categories by name or id, archive
// and restore, and what deleting a category leaves behind.
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Exercises the product catalogue through its HTTP routes: paging, prices, categories, search and
// summary figures. Each test starts its own ServiceProcess and registers an owner, and two add a
// second business to show that its data stays apart. Products are created first and the lists are
// then checked by exact counts, so adding or removing one in a test shifts the totals after it.
// Lists come newest first, which is why the expected first names carry the highest numbers.
class CatalogueTest : public ServiceTest {};

TEST_F(CatalogueTest, PagesCarryTheFieldsThePagerReads) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  std::string token = accessToken(owner);
  std::string base = "/portfolios/" + owner["portfolio"]["id"].dump() + "/products";

  auto none = s.get(base + "?page=1", token);
  ASSERT_EQ(none.status, 200) << none.raw;
  EXPECT_EQ(none.body["data"]["products"], json::array());
  // An empty list still has one page, so a pager never has to show "page 1 of 0".
  EXPECT_EQ(none.body["data"]["pagination"]["total_pages"], 1);
  EXPECT_EQ(none.body["data"]["pagination"]["total"], 0);

  // 23 is more than the default page of 20 and no multiple of the sizes tried below, so each of
  // those divisions leaves a short last page.
  for (int i = 1; i <= 23; ++i)
    ASSERT_EQ(s.post(base, {{"name", "Service " + std::to_string(i)}, {"unit_price", i}}, token).status, 201);

  struct Case {
    std::string query;
    std::size_t shown;
    int page, pages;
    std::string first;
  };
  // With five per page, 23 products make five pages and the last holds Service 3, 2 and 1. A page
  // past the end is no error: it gives an empty list and repeats the number asked for. limit works
  // like per_page, and a size of 1000 is accepted.
  for (const auto& c : std::initializer_list<Case>{{"?page=1", 20, 1, 2, "Service 23"},
                                                   {"?page=2", 3, 2, 2, "Service 3"},
                                                   {"?page=5&per_page=5", 3, 5, 5, "Service 3"},
                                                   {"?page=9", 0, 9, 2, ""},
                                                   {"?limit=10&page=3", 3, 3, 3, "Service 3"},
                                                   {"?per_page=1000", 23, 1, 1, "Service 23"}}) {
    auto r = s.get(base + c.query, token);
    ASSERT_EQ(r.status, 200) << c.query;
    json page = r.body["data"]["pagination"];
    EXPECT_EQ(r.body["data"]["products"].size(), c.shown) << c.query;
    EXPECT_EQ(page["current_page"], c.page) << c.query;
    EXPECT_EQ(page["total_pages"], c.pages) << c.query;
    EXPECT_EQ(page["last_page"], c.pages) << c.query;
    EXPECT_EQ(page["total"], 23) << c.query;
    // An empty page has no first product to compare.
    if (!c.first.empty()) {
      EXPECT_EQ(r.body["data"]["products"][0]["name"], c.first) << c.query;
    }
  }
  // The last one decodes to "1 OR true": a number followed by other text is refused, not read as
  // 1.
  for (const std::string bad : {"?page=0", "?page=-1", "?page=abc", "?per_page=0", "?page=1%20OR%20true"})
    EXPECT_EQ(s.get(base + bad, token).status, 422) << bad;
}

TEST_F(CatalogueTest, ProductsCategoriesArchiveAndDelete) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  json other = registerUser(s, "other@example.com", "Other Co");
  std::string token = accessToken(owner);
  std::string base = "/portfolios/" + owner["portfolio"]["id"].dump() + "/products";

  // A category named on the product is created once and found again in any letter case.
  auto web = s.post(base,
                    {{"name", "Web design"},
                     {"description", "  Sites  "},
                     {"unit_price", 19.99},
                     {"currency", "usd"},
                     {"sku", "WD-1"},
                     {"billing_type", "one_off"},
                     {"billing_period", "monthly"},
                     {"category", "Design"},
                     {"is_active", 1}},
                    token);
  ASSERT_EQ(web.status, 201) << web.raw;
  json p = web.body["data"]["product"];
  EXPECT_EQ(p["unit_price"], "19.99");
  // The same price in whole cents, so 19.99 must not slip to 1998 on its way through a
  // floating-point number.
  EXPECT_EQ(p["unit_price_cents"], 1999);
  EXPECT_EQ(p["currency"], "USD");
  EXPECT_EQ(p["description"], "Sites");
  EXPECT_EQ(p["category_name"], "Design");
  EXPECT_EQ(p["is_active"], 1);
  EXPECT_TRUE(p["billing_period"].is_null());  // once-off entries have no period
  // Leaves out the currency and the period to show the defaults, ZAR and monthly, and gives the
  // price as text with one decimal. The category differs from the first only in case and must lead
  // to the same id.
  auto logo = s.post(
      base, {{"name", "Logo"}, {"unit_price", "0.1"}, {"category", "design"}, {"billing_type", "recurring"}}, token);
  ASSERT_EQ(logo.status, 201) << logo.raw;
  EXPECT_EQ(logo.body["data"]["product"]["category_id"], p["category_id"]);
  EXPECT_EQ(logo.body["data"]["product"]["unit_price"], "0.10");
  EXPECT_EQ(logo.body["data"]["product"]["currency"], "ZAR");
  EXPECT_EQ(logo.body["data"]["product"]["billing_period"], "monthly");
  auto categories = s.get(base + "/categories", token).body["data"]["categories"];
  ASSERT_EQ(categories.size(), 1u);
  EXPECT_EQ(categories[0]["product_count"], 2);
  EXPECT_EQ(categories[0]["is_active"], 1);

  // Groups by id: only this portfolio's; duplicate names refused with 409.
  auto theirs = s.post("/portfolios/" + other["portfolio"]["id"].dump() + "/products/categories", {{"name", "Theirs"}},
                       accessToken(other));
  ASSERT_EQ(theirs.status, 201);
  auto foreign = s.post(base, {{"name", "Sneaky"}, {"category_id", theirs.body["data"]["category"]["id"]}}, token);
  EXPECT_EQ(foreign.status, 422);
  EXPECT_EQ(s.post(base + "/categories", {{"name", "DESIGN"}}, token).status, 409);
  auto hosting = s.post(base + "/categories", {{"name", "Hosting"}, {"description", "Servers"}}, token);
  ASSERT_EQ(hosting.status, 201);
  json hostingId = hosting.body["data"]["category"]["id"];
  // Renaming meets the same rule as creating: "design" clashes with "Design".
  EXPECT_EQ(s.patch(base + "/categories/" + hostingId.dump(), {{"name", "design"}}, token).status, 409);

  // Bad input: clear per-field errors, nothing stored.
  struct Case {
    json body;
    std::string field;
  };
  // Each body breaks one rule, and the error must sit under that field. 1.005 has a fraction of a
  // cent and is refused instead of rounded; RAND is not a three-letter code; is_active takes 0 or
  // 1, not 2.
  for (const auto& c :
       std::initializer_list<Case>{{{{"unit_price", 10}}, "name"},
                                   {{{"name", "X"}, {"unit_price", -1}}, "unit_price"},
                                   {{{"name", "X"}, {"unit_price", 1.005}}, "unit_price"},
                                   {{{"name", "X"}, {"unit_price", "ten"}}, "unit_price"},
                                   {{{"name", "X"}, {"currency", "RAND"}}, "currency"},
                                   {{{"name", "X"}, {"billing_type", "weekly"}}, "billing_type"},
                                   {{{"name", "X"}, {"category_id", "1; DROP TABLE products"}}, "category_id"},
                                   {{{"name", "X"}, {"is_active", 2}}, "is_active"}}) {
    auto r = s.post(base, c.body, token);
    EXPECT_EQ(r.status, 422) << c.body.dump();
    EXPECT_TRUE(r.body["errors"][c.field].is_array()) << c.body.dump() << " " << r.raw;
  }
  // Only Web design and Logo exist; neither the foreign category nor the eight bad bodies left a
  // product.
  EXPECT_EQ(s.get(base, token).body["data"]["pagination"]["total"], 2);

  // Archive and restore with PUT {is_active}; the status filter follows.
  std::string webPath = base + "/" + p["id"].dump();
  // The body holds a single field and the name survives, so PUT changes what it is given and does
  // not replace the whole product.
  auto archived = s.send("PUT", webPath, R"({"is_active":0})", token);
  ASSERT_EQ(archived.status, 200) << archived.raw;
  EXPECT_EQ(archived.body["data"]["product"]["is_active"], 0);
  EXPECT_EQ(archived.body["data"]["product"]["name"], "Web design");
  EXPECT_EQ(s.get(base + "?status=inactive", token).body["data"]["products"].size(), 1u);
  EXPECT_EQ(s.send("PUT", webPath, R"({"is_active":1})", token).body["data"]["product"]["is_active"], 1);
  EXPECT_EQ(s.get(base + "?status=inactive", token).body["data"]["products"].size(), 0u);

  // Moving between groups by id, by name and to none; edits keep the rest.
  auto moved = s.patch(webPath, {{"category_id", hostingId}, {"unit_price", 25}}, token);
  EXPECT_EQ(moved.body["data"]["product"]["category_name"], "Hosting");
  EXPECT_EQ(moved.body["data"]["product"]["unit_price"], "25.00");
  EXPECT_EQ(moved.body["data"]["product"]["sku"], "WD-1");
  // null takes the product out of its group, while a name puts it back by finding the existing
  // Hosting, not by making a second one.
  EXPECT_TRUE(s.patch(webPath, {{"category_id", nullptr}}, token).body["data"]["product"]["category_id"].is_null());
  EXPECT_EQ(s.patch(webPath, {{"category", "Hosting"}}, token).body["data"]["product"]["category_id"], hostingId);
  EXPECT_EQ(s.get(base + "?category_id=" + hostingId.dump(), token).body["data"]["products"].size(), 1u);

  // Deleting a group keeps its products, ungrouped.
  auto removed = s.del(base + "/categories/" + hostingId.dump(), token);
  ASSERT_EQ(removed.status, 200) << removed.raw;
  // Only Web design was in Hosting; Logo is still in Design, which is why the list of ungrouped
  // products below has one entry.
  EXPECT_EQ(removed.body["data"]["detached_products"], 1);
  auto kept = s.get(webPath, token);
  ASSERT_EQ(kept.status, 200);
  EXPECT_TRUE(kept.body["data"]["product"]["category_id"].is_null());
  EXPECT_EQ(s.get(base + "?category_id=none", token).body["data"]["products"].size(), 1u);

  EXPECT_EQ(s.del(webPath, token).status, 200);
  EXPECT_EQ(s.get(webPath, token).status, 404);
  EXPECT_EQ(s.get(base, token).body["data"]["pagination"]["total"], 1);
}

TEST_F(CatalogueTest, SearchAndFiguresCoverTheWholePortfolio) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  json other = registerUser(s, "other@example.com", "Other Co");
  std::string token = accessToken(owner);
  std::string base = "/portfolios/" + owner["portfolio"]["id"].dump() + "/products";

  // 21 is one more than a default page, so the search has to count beyond what it shows.
  for (int i = 1; i <= 21; ++i)
    ASSERT_EQ(
        s.post(base, {{"name", "Web hosting " + std::to_string(i)}, {"unit_price", "10.00"}, {"category", "Hosting"}},
               token)
            .status,
        201);
  ASSERT_EQ(
      s.post(base, {{"name", "50% off setup"}, {"description", "Once-off discount"}, {"unit_price", 5}}, token).status,
      201);
  ASSERT_EQ(
      s.post(base, {{"name", "Under_score"}, {"description", "Monthly RETAINER"}, {"unit_price", 0.01}}, token).status,
      201);
  // The only inactive product and the only one in USD, so it tests both splits of the summary.
  auto design =
      s.post(base, {{"name", "Design"}, {"unit_price", "100.50"}, {"currency", "USD"}, {"is_active", 0}}, token);
  ASSERT_EQ(design.status, 201) << design.raw;
  // Its name contains "hosting" as well; a search that crossed portfolios would give 22.
  ASSERT_EQ(s.post("/portfolios/" + other["portfolio"]["id"].dump() + "/products",
                   {{"name", "Their hosting"}, {"unit_price", 1}}, accessToken(other))
                .status,
            201);

  // Any letter case, in name or description; LIKE wildcards in the search are plain text.
  struct Case {
    std::string search;
    int total;
    std::size_t shown;
    std::string first;
  };
  // "%25" is an encoded percent sign. As a wildcard it would match all 24 products, as would "_",
  // but as plain text each finds one. "hosting%25" would likewise match the 21 hosting names as a
  // pattern and finds none as text. "retainer" is found in the description alone.
  for (const auto& c : std::initializer_list<Case>{{"HOSTING", 21, 20, "Web hosting 21"},
                                                   {"retainer", 1, 1, "Under_score"},
                                                   {"%25", 1, 1, "50% off setup"},
                                                   {"_", 1, 1, "Under_score"},
                                                   {"hosting%25", 0, 0, ""},
                                                   {"nothing", 0, 0, ""}}) {
    auto r = s.get(base + "?search=" + c.search, token);
    ASSERT_EQ(r.status, 200) << c.search << " " << r.raw;
    EXPECT_EQ(r.body["data"]["pagination"]["total"], c.total) << c.search;
    EXPECT_EQ(r.body["data"]["total"], c.total) << c.search;
    ASSERT_EQ(r.body["data"]["products"].size(), c.shown) << c.search;
    if (c.shown > 0) {
      EXPECT_EQ(r.body["data"]["products"][0]["name"], c.first) << c.search;
    }
  }
  auto second = s.get(base + "?search=Hosting&page=2", token).body["data"];
  EXPECT_EQ(second["products"].size(), 1u);
  EXPECT_EQ(second["pagination"]["total_pages"], 2);

  // The view's figures: every product of this portfolio, whatever the page or search.
  auto r = s.get(base + "?search=hosting&per_page=5", token);
  ASSERT_EQ(r.status, 200) << r.raw;
  json summary = r.body["data"]["summary"];
  // 21 + 3 products, although the search matches 21 and the page shows 5.
  EXPECT_EQ(summary["total"], 24);
  EXPECT_EQ(summary["active"], 23);
  EXPECT_EQ(summary["inactive"], 1);
  json usd = {{"currency", "USD"}, {"count", 1}, {"total", "100.50"}, {"average", "100.50"}};
  // 21 x 10.00 + 5.00 + 0.01 = 215.01, and divided by 23 that is 9.348, rounded to 9.35.
  // Currencies are never added together. The arrays are compared in order, so USD must come before
  // ZAR.
  json zar = {{"currency", "ZAR"}, {"count", 23}, {"total", "215.01"}, {"average", "9.35"}};
  EXPECT_EQ(summary["by_currency"], json::array({usd, zar}));
  // Group tabs count what the search matches, in every group.
  long long hosting = r.body["data"]["products"][0]["category_id"];
  EXPECT_EQ(summary["by_category"], json::array({{{"category_id", hosting}, {"count", 21}}}));
  // The category filter does not narrow the tabs: Hosting keeps its entry beside that of the three
  // products without a group.
  EXPECT_EQ(s.get(base + "?category_id=none", token).body["data"]["summary"]["by_category"].size(), 2u);
}

TEST_F(CatalogueTest, NegativePricesAreRefused) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  std::string token = accessToken(owner);
  std::string base = "/portfolios/" + owner["portfolio"]["id"].dump() + "/products";
  auto created = s.post(base, {{"name", "Consulting"}, {"unit_price", 12}}, token);
  ASSERT_EQ(created.status, 201);
  std::string path = base + "/" + created.body["data"]["product"]["id"].dump();

  // Numbers and text, each with a whole and a fractional case. "-0.50" is the delicate one: its
  // whole part is zero, so a parser that takes the sign from there would store 0.50.
  for (const json& price : {json(-1), json(-0.01), json("-5"), json("-0.50")}) {
    auto create = s.post(base, {{"name", "Refund"}, {"unit_price", price}}, token);
    EXPECT_EQ(create.status, 422) << price.dump();
    EXPECT_EQ(create.body["errors"]["unit_price"][0], "The unit price must be between 0 and 999999999999.99.");
    auto update = s.patch(path, {{"unit_price", price}}, token);
    EXPECT_EQ(update.status, 422) << price.dump();
    EXPECT_TRUE(update.body["errors"]["unit_price"].is_array()) << update.raw;
  }
  // The refused updates left the price alone, and the total of 1 shows that no Refund was created.
  EXPECT_EQ(s.get(path, token).body["data"]["product"]["unit_price"], "12.00");
  EXPECT_EQ(s.get(base, token).body["data"]["pagination"]["total"], 1);
}

}  // namespace
}  // namespace vessra::test
