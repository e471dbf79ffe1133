// The service catalogue: categories (service groups) and products with pages, archive and
// restore (`is_active`), and the category given by id or by name (found or created).
#include <algorithm>
#include <cctype>
#include <regex>

#include "app.hpp"
#include "domain/catalogue.hpp"
#include "domain/money.hpp"
#include "domain/wire.hpp"
#include "http/decimal_field.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

// Keeps the service catalogue: categories, and the products that may belong to one. Readers turn a
// body into optional fields shared by create and update, where an unset field means it was not
// sent; handlers run f.check() and only then write. A product's category is read as a separate
// choice that records whether one was given at all, so "none" and "unchanged" stay apart. Listing
// works from the query string instead and refuses the first bad key it meets.
bool isDigits(const std::string& s) {
  return !s.empty() && s.size() <= 18 &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// ---- Categories ----

catalogue::CategoryFields readCategoryFields(FieldReader& f, bool creating) {
  catalogue::CategoryFields c;
  c.name = f.text("name", {.required = creating, .maxLength = 100});
  // An update may leave the name out, but a name that is sent may not be blank. On create the
  // required flag already covers this.
  if (!creating && c.name && c.name->empty()) f.fail("name", "The name field is required.");
  c.description = f.text("description", {.maxLength = 1000, .multiline = true});
  c.isActive = f.boolean("is_active");
  return c;
}

void listCategories(RequestContext& ctx) {
  auto categories =
      ctx.app.store->read([&](soci::session& sql) { return catalogue::listCategories(sql, ctx.portfolioId); });
  ctx.ok(wire::listReply("categories", categories), "Categories retrieved");
}

void createCategory(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readCategoryFields(f, true);
  f.check();
  auto category =
      ctx.app.store->write([&](soci::session& sql) { return catalogue::createCategory(sql, ctx.portfolioId, fields); });
  ctx.ok({{"category", toJson(category)}}, "Category created", 201);
}

void getCategory(RequestContext& ctx) {
  auto categoryId = ctx.idParam("category");
  auto category = ctx.app.store->read(
      [&](soci::session& sql) { return catalogue::requireCategory(sql, ctx.portfolioId, categoryId); });
  ctx.ok({{"category", toJson(category)}}, "Category retrieved");
}

void updateCategory(RequestContext& ctx) {
  auto categoryId = ctx.idParam("category");
  FieldReader f(ctx);
  auto fields = readCategoryFields(f, false);
  f.check();
  auto category = ctx.app.store->write(
      [&](soci::session& sql) { return catalogue::updateCategory(sql, ctx.portfolioId, categoryId, fields); });
  ctx.ok({{"category", toJson(category)}}, "Category updated");
}

void deleteCategory(RequestContext& ctx) {
  auto categoryId = ctx.idParam("category");
  auto detached = ctx.app.store->write(
      [&](soci::session& sql) { return catalogue::deleteCategory(sql, ctx.portfolioId, categoryId); });
  // Deleting a category replies with what the domain reports for its products, so a client can
  // tell the user about products that lost their group.
  ctx.ok({{"detached_products", detached}}, "Category deleted");
}

// ---- Products ----

// The group a body names: `category_id` (a number of this portfolio, or null for none) or
// `category` (a name, found or created; blank or "null" for none). Not given: unchanged.
catalogue::CategoryChoice readCategory(RequestContext& ctx, FieldReader& f) {
  catalogue::CategoryChoice c;
  const json& body = ctx.body();
  // When both keys are sent, category_id wins and the name is not looked at, because this branch
  // returns.
  if (body.contains("category_id")) {
    c.given = true;
    const json& v = body["category_id"];
    // These forms leave the choice given but with no id, which takes the product out of its
    // category. The word is compared in lower case, so "NULL" works too.
    if (v.is_null() || (v.is_string() && (v.get<std::string>().empty() || lower(v.get<std::string>()) == "null")))
      return c;
    if (v.is_number_integer() && v.get<std::int64_t>() > 0) c.id = v.get<std::int64_t>();
    else if (v.is_string() && isDigits(v.get<std::string>())) c.id = std::stoll(v.get<std::string>());
    else f.fail("category_id", "The selected category is invalid.");
    return c;
  }
  if (body.contains("category")) {
    c.given = true;
    // A JSON null becomes an empty name here without going through f.text, so it is treated like a
    // blank one.
    auto name = body["category"].is_null() ? std::optional<std::string>("") : f.text("category", {.maxLength = 100});
    // With the name "null" no newName is set, while given stays true, so the choice is still
    // "none" and not "unchanged".
    if (name && lower(*name) != "null") c.newName = *name;
  }
  return c;
}

// Serves create and update; creating only decides whether a name must be present. Failures stay on
// f, so the caller runs f.check() before it uses the fields.
catalogue::ProductFields readProductFields(RequestContext& ctx, FieldReader& f, bool creating) {
  catalogue::ProductFields p;
  p.name = f.text("name", {.required = creating, .maxLength = 255});
  if (!creating && p.name && p.name->empty()) f.fail("name", "The name field is required.");
  p.description = f.text("description", {.maxLength = 5000, .multiline = true});
  // The price is held in cents, so 199.99 becomes 19999. The lowest value is 0, which allows a
  // free product.
  p.unitPriceCents = money::readDecimal(
      ctx.body(), f, "unit_price",
      {.scale = 2, .min = 0, .max = catalogue::kMaxPriceCents, .rangeMessage = catalogue::kPriceRangeMessage});
  auto currency = f.text("currency", {.maxLength = 3});
  // A blank currency is passed over and leaves the field unset, so it does not count as a change.
  if (currency && !currency->empty()) {
    std::string code = *currency;
    // Raised to upper case before the test, so "zar" is accepted and stored as ZAR, while "R" or
    // "ZA1" fails.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
    static const std::regex currencyPattern("[A-Z]{3}");
    if (!std::regex_match(code, currencyPattern))
      f.fail("currency", "The currency must be a three-letter code such as ZAR.");
    else p.currency = code;
  }
  p.sku = f.text("sku", {.maxLength = 64});
  p.vatCode = f.text("vat_code", {.maxLength = 16});
  p.billingType = f.oneOf("billing_type", {"one_off", "recurring"});
  // A blank billing type counts as not sent. The billing period gets no such step, so a blank one
  // is passed on as f.oneOf returns it.
  if (p.billingType && p.billingType->empty()) p.billingType.reset();
  p.billingPeriod = f.oneOf("billing_period", {"monthly", "yearly"});
  p.isActive = f.boolean("is_active");
  p.category = readCategory(ctx, f);
  return p;
}

// Query keys: page, per_page (or limit), search, status (active, inactive, all),
// category_id (an id or none), billing_type (one_off, recurring).
void listProducts(RequestContext& ctx) {
  catalogue::ProductQuery q;
  q.page = paging::read(ctx, 20, 100);
  q.search = ctx.query("search");
  if (q.search.size() > 200) throw invalidField("search", "The search may not be greater than 200 characters.");
  q.status = lower(ctx.query("status"));
  // "all" and a missing status both become an empty string, so the query has a single form for no
  // filter on status.
  if (q.status == "all") q.status.clear();
  if (!q.status.empty() && q.status != "active" && q.status != "inactive")
    throw invalidField("status", "The status must be active, inactive or all.");
  // Kept as text because it holds either an id or the word "none"; the digits are checked here but
  // not converted.
  q.categoryId = lower(ctx.query("category_id"));
  if (!q.categoryId.empty() && q.categoryId != "none" && !isDigits(q.categoryId))
    throw invalidField("category_id", "The category id must be a number or none.");
  q.billingType = ctx.query("billing_type");
  if (!q.billingType.empty() && q.billingType != "one_off" && q.billingType != "recurring")
    throw invalidField("billing_type", "The billing type must be one_off or recurring.");
  json data = ctx.app.store->read([&](soci::session& sql) { return catalogue::listProducts(sql, ctx.portfolioId, q); });
  ctx.ok(data, "Products retrieved");
}

void createProduct(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readProductFields(ctx, f, true);
  f.check();
  auto product =
      ctx.app.store->write([&](soci::session& sql) { return catalogue::createProduct(sql, ctx.portfolioId, fields); });
  ctx.ok({{"product", toJson(product)}}, "Product created", 201);
}

void getProduct(RequestContext& ctx) {
  auto productId = ctx.idParam("product");
  auto product = ctx.app.store->read(
      [&](soci::session& sql) { return catalogue::requireProduct(sql, ctx.portfolioId, productId); });
  ctx.ok({{"product", toJson(product)}}, "Product retrieved");
}

// PATCH edits, PUT with {is_active} archives or restores; both change only what is sent.
void updateProduct(RequestContext& ctx) {
  auto productId = ctx.idParam("product");
  FieldReader f(ctx);
  auto fields = readProductFields(ctx, f, false);
  f.check();
  auto product = ctx.app.store->write(
      [&](soci::session& sql) { return catalogue::updateProduct(sql, ctx.portfolioId, productId, fields); });
  ctx.ok({{"product", toJson(product)}}, "Product updated");
}

void deleteProduct(RequestContext& ctx) {
  auto productId = ctx.idParam("product");
  ctx.app.store->write([&](soci::session& sql) { catalogue::deleteProduct(sql, ctx.portfolioId, productId); });
  // The reply carries null data, since no product is left to show.
  ctx.ok(nullptr, "Product deleted");
}

}  // namespace

// The category paths lie under the products path, so products/categories also has the shape of
// products/{product}. The category routes are registered first; keep that order unless the route
// table is known not to depend on it.
void registerCatalogueRoutes(RouteTable& routes) {
  const std::string products = "/portfolios/{portfolio}/products";
  const std::string categories = products + "/categories";
  routes.portfolio("GET", categories, "Catalogue.view", listCategories);
  routes.portfolio("POST", categories, "Catalogue.create", createCategory,
                   {{"name", "Consulting"}, {"description", "Advice by the hour"}});
  routes.portfolio("GET", categories + "/{category}", "Catalogue.view", getCategory);
  routes.portfolio("PATCH", categories + "/{category}", "Catalogue.update", updateCategory);
  // PUT and PATCH share one handler, so PUT does not replace the category: fields left out are
  // unset here too.
  routes.portfolio("PUT", categories + "/{category}", "Catalogue.update", updateCategory);
  routes.portfolio("DELETE", categories + "/{category}", "Catalogue.delete", deleteCategory);
  routes.portfolio("GET", products, "Catalogue.view", listProducts);
  routes.portfolio("POST", products, "Catalogue.create", createProduct,
                   {{"name", "Website hosting"},
                    {"description", "Monthly hosting"},
                    {"unit_price", 199.99},
                    {"currency", "ZAR"},
                    {"billing_type", "recurring"},
                    {"billing_period", "monthly"},
                    {"category", "Hosting"},
                    {"is_active", 1}});
  routes.portfolio("GET", products + "/{product}", "Catalogue.view", getProduct);
  routes.portfolio("PATCH", products + "/{product}", "Catalogue.update", updateProduct);
  routes.portfolio("PUT", products + "/{product}", "Catalogue.update", updateProduct);
  routes.portfolio("DELETE", products + "/{product}", "Catalogue.delete", deleteProduct);
}

}  // namespace vessra
