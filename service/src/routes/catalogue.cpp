// The service catalogue: categories (service groups) and products with pages, archive and
// restore (`is_active`), and the category given by id or by name (found or created).
#include <algorithm>
#include <cctype>
#include <regex>

#include "app.hpp"
#include "domain/catalogue.hpp"
#include "domain/money.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "store/rows.hpp"

namespace vessra {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

constexpr std::int64_t kMaxPriceCents = 99'999'999'999'999;  // R 999 999 999 999.99

bool isDigits(const std::string& s) {
  return !s.empty() && s.size() <= 18 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// ---- Categories ----

ApiError duplicateCategory(const std::string& name) {
  std::string message = "A service group named \"" + name + "\" already exists.";
  return ApiError(409, message, {{"name", json::array({message})}});
}

json loadCategory(soci::session& sql, const RequestContext& ctx, std::int64_t categoryId) {
  json category = catalogue::findCategory(sql, ctx.portfolioId, categoryId);
  if (category.is_null()) throw notFound("Category not found");
  return category;
}

void listCategories(RequestContext& ctx) {
  json items = ctx.app.store->read([&](soci::session& sql) { return catalogue::listCategories(sql, ctx.portfolioId); });
  ctx.ok({{"categories", items}, {"total", items.size()}}, "Categories retrieved");
}

void createCategory(RequestContext& ctx) {
  FieldReader f(ctx);
  auto name = f.text("name", {.required = true, .maxLength = 100});
  auto description = f.text("description", {.maxLength = 1000, .multiline = true});
  auto active = f.boolean("is_active");
  f.check();
  json category = ctx.app.store->write([&](soci::session& sql) {
    if (catalogue::categoryIdByName(sql, ctx.portfolioId, *name)) throw duplicateCategory(*name);
    std::string now = nowIso();
    auto id = insertReturningId(sql, "product_categories",
                                {{"portfolio_id", std::to_string(ctx.portfolioId)},
                                 {"name", *name},
                                 {"description", description.value_or("")},
                                 {"is_active", active.value_or(true) ? "1" : "0"},
                                 {"created_at", now},
                                 {"updated_at", now}});
    return loadCategory(sql, ctx, id);
  });
  ctx.ok({{"category", category}}, "Category created", 201);
}

void getCategory(RequestContext& ctx) {
  auto categoryId = ctx.idParam("category");
  json category = ctx.app.store->read([&](soci::session& sql) { return loadCategory(sql, ctx, categoryId); });
  ctx.ok({{"category", category}}, "Category retrieved");
}

void updateCategory(RequestContext& ctx) {
  auto categoryId = ctx.idParam("category");
  FieldReader f(ctx);
  auto name = f.text("name", {.maxLength = 100});
  if (name && name->empty()) f.fail("name", "The name field is required.");
  auto description = f.text("description", {.maxLength = 1000, .multiline = true});
  auto active = f.boolean("is_active");
  f.check();
  json category = ctx.app.store->write([&](soci::session& sql) {
    loadCategory(sql, ctx, categoryId);
    if (name && catalogue::categoryIdByName(sql, ctx.portfolioId, *name, categoryId)) throw duplicateCategory(*name);
    std::string now = nowIso();
    auto set = [&](const char* column, const std::string& value) {
      sql << std::string("UPDATE product_categories SET ") + column +
                 " = :v, updated_at = :t WHERE id = :id AND portfolio_id = :p",
          soci::use(value), soci::use(now), soci::use(categoryId), soci::use(ctx.portfolioId);
    };
    if (name) set("name", *name);
    if (description) set("description", *description);
    if (active) set("is_active", *active ? "1" : "0");
    return loadCategory(sql, ctx, categoryId);
  });
  ctx.ok({{"category", category}}, "Category updated");
}

// Products of a deleted group stay in the catalogue without a group ("may lose their
// category"): an invoice line may still refer to them.
void deleteCategory(RequestContext& ctx) {
  auto categoryId = ctx.idParam("category");
  long long detached = ctx.app.store->write([&](soci::session& sql) {
    json category = loadCategory(sql, ctx, categoryId);
    std::string now = nowIso();
    sql << "UPDATE products SET category_id = NULL, updated_at = :t WHERE category_id = :c AND portfolio_id = :p",
        soci::use(now), soci::use(categoryId), soci::use(ctx.portfolioId);
    sql << "DELETE FROM product_categories WHERE id = :id AND portfolio_id = :p", soci::use(categoryId),
        soci::use(ctx.portfolioId);
    return category["product_count"].get<long long>();
  });
  ctx.ok({{"detached_products", detached}}, "Category deleted");
}

// ---- Products ----

// The group a body names: `category_id` (a number of this portfolio, or null for none) or
// `category` (a name, found or created; blank or "null" for none). nullopt: unchanged.
struct CategoryChoice {
  bool given = false;
  std::int64_t id = 0;       // 0: no group
  std::string newName;       // find or create this one
};

CategoryChoice readCategory(RequestContext& ctx, FieldReader& f) {
  CategoryChoice c;
  const json& body = ctx.body();
  if (body.contains("category_id")) {
    c.given = true;
    const json& v = body["category_id"];
    if (v.is_null() || (v.is_string() && (v.get<std::string>().empty() || lower(v.get<std::string>()) == "null")))
      return c;
    if (v.is_number_integer() && v.get<std::int64_t>() > 0) c.id = v.get<std::int64_t>();
    else if (v.is_string() && isDigits(v.get<std::string>())) c.id = std::stoll(v.get<std::string>());
    else f.fail("category_id", "The selected category is invalid.");
    return c;
  }
  if (body.contains("category")) {
    c.given = true;
    auto name = body["category"].is_null() ? std::optional<std::string>("") : f.text("category", {.maxLength = 100});
    if (name && lower(*name) != "null") c.newName = *name;
  }
  return c;
}

Values readProductFields(RequestContext& ctx, FieldReader& f, bool creating) {
  Values out;
  auto put = [&](const std::string& key, const std::optional<std::string>& v) {
    if (v) out.emplace_back(key, *v);
  };
  auto name = f.text("name", {.required = creating, .maxLength = 255});
  if (!creating && name && name->empty()) f.fail("name", "The name field is required.");
  put("name", name);
  put("description", f.text("description", {.maxLength = 5000, .multiline = true}));
  auto cents = money::readDecimal(ctx.body(), f, "unit_price",
                                  {.scale = 2,
                                   .min = 0,
                                   .max = kMaxPriceCents,
                                   .rangeMessage = "The unit price must be between 0 and 999999999999.99."});
  if (cents) out.emplace_back("unit_price_cents", std::to_string(*cents));
  auto currency = f.text("currency", {.maxLength = 3});
  if (currency && !currency->empty()) {
    std::string code = *currency;
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
    static const std::regex currencyPattern("[A-Z]{3}");
    if (!std::regex_match(code, currencyPattern)) f.fail("currency", "The currency must be a three-letter code such as ZAR.");
    else out.emplace_back("currency", code);
  }
  put("sku", f.text("sku", {.maxLength = 64}));
  auto type = f.oneOf("billing_type", {"one_off", "recurring"});
  if (type && !type->empty()) out.emplace_back("billing_type", *type);
  auto period = f.oneOf("billing_period", {"monthly", "yearly"});
  if (period) out.emplace_back("billing_period", *period);
  if (auto active = f.boolean("is_active")) out.emplace_back("is_active", *active ? "1" : "0");
  return out;
}

std::string valueOf(const Values& values, const std::string& key, const std::string& fallback) {
  for (const auto& [k, v] : values)
    if (k == key) return v;
  return fallback;
}

// Keeps billing type and period consistent: a once-off entry has no period and a recurring
// one defaults to monthly.
void settleBilling(Values& values, const std::string& typeBefore, const std::string& periodBefore) {
  std::string type = valueOf(values, "billing_type", typeBefore);
  std::string period = valueOf(values, "billing_period", periodBefore);
  std::string settled = type == "recurring" ? (period.empty() ? "monthly" : period) : "";
  std::erase_if(values, [](const auto& v) { return v.first == "billing_period"; });
  if (settled != periodBefore) values.emplace_back("billing_period", settled);
}

// The group id to store for a choice: checked to belong to this portfolio, or created.
std::string resolveCategory(soci::session& sql, const RequestContext& ctx, const CategoryChoice& c) {
  if (!c.newName.empty()) return std::to_string(catalogue::findOrCreateCategory(sql, ctx.portfolioId, c.newName));
  if (c.id == 0) return "";
  if (catalogue::findCategory(sql, ctx.portfolioId, c.id).is_null())
    throw invalidField("category_id", "The selected category is invalid.");
  return std::to_string(c.id);
}

json loadProduct(soci::session& sql, const RequestContext& ctx, std::int64_t productId) {
  json product = catalogue::findProduct(sql, ctx.portfolioId, productId);
  if (product.is_null()) throw notFound("Product not found");
  return product;
}

void listProducts(RequestContext& ctx) {
  catalogue::ProductQuery q;
  q.page = paging::read(ctx, 20, 100);
  q.search = ctx.query("search");
  if (q.search.size() > 200) throw invalidField("search", "The search may not be greater than 200 characters.");
  q.status = lower(ctx.query("status"));
  if (q.status == "all") q.status.clear();
  if (!q.status.empty() && q.status != "active" && q.status != "inactive")
    throw invalidField("status", "The status must be active, inactive or all.");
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
  Values values = readProductFields(ctx, f, true);
  CategoryChoice category = readCategory(ctx, f);
  f.check();
  settleBilling(values, "one_off", "");
  json product = ctx.app.store->write([&](soci::session& sql) {
    std::string categoryId = resolveCategory(sql, ctx, category);
    std::string now = nowIso();
    values.emplace_back("portfolio_id", std::to_string(ctx.portfolioId));
    if (!categoryId.empty()) values.emplace_back("category_id", categoryId);
    values.emplace_back("created_at", now);
    values.emplace_back("updated_at", now);
    return loadProduct(sql, ctx, insertReturningId(sql, "products", values));
  });
  ctx.ok({{"product", product}}, "Product created", 201);
}

void getProduct(RequestContext& ctx) {
  auto productId = ctx.idParam("product");
  json product = ctx.app.store->read([&](soci::session& sql) { return loadProduct(sql, ctx, productId); });
  ctx.ok({{"product", product}}, "Product retrieved");
}

// PATCH edits, PUT with {is_active} archives or restores; both change only what is sent.
void updateProduct(RequestContext& ctx) {
  auto productId = ctx.idParam("product");
  FieldReader f(ctx);
  Values values = readProductFields(ctx, f, false);
  CategoryChoice category = readCategory(ctx, f);
  f.check();
  json product = ctx.app.store->write([&](soci::session& sql) {
    json before = loadProduct(sql, ctx, productId);
    settleBilling(values, before.value("billing_type", "one_off"),
                  before["billing_period"].is_string() ? before["billing_period"].get<std::string>() : "");
    std::string now = nowIso();
    for (auto& [column, value] : values)
      sql << "UPDATE products SET " + column + " = :v WHERE id = :id AND portfolio_id = :p", soci::use(value),
          soci::use(productId), soci::use(ctx.portfolioId);
    if (category.given) {
      std::string categoryId = resolveCategory(sql, ctx, category);
      soci::indicator ind = categoryId.empty() ? soci::i_null : soci::i_ok;
      sql << "UPDATE products SET category_id = :c WHERE id = :id AND portfolio_id = :p", soci::use(categoryId, ind),
          soci::use(productId), soci::use(ctx.portfolioId);
    }
    sql << "UPDATE products SET updated_at = :t WHERE id = :id AND portfolio_id = :p", soci::use(now),
        soci::use(productId), soci::use(ctx.portfolioId);
    return loadProduct(sql, ctx, productId);
  });
  ctx.ok({{"product", product}}, "Product updated");
}

void deleteProduct(RequestContext& ctx) {
  auto productId = ctx.idParam("product");
  ctx.app.store->write([&](soci::session& sql) {
    loadProduct(sql, ctx, productId);
    sql << "DELETE FROM products WHERE id = :id AND portfolio_id = :p", soci::use(productId), soci::use(ctx.portfolioId);
  });
  ctx.ok(nullptr, "Product deleted");
}

}  // namespace

void registerCatalogueRoutes(RouteTable& routes) {
  const std::string products = "/portfolios/{portfolio}/products";
  const std::string categories = products + "/categories";
  routes.portfolio("GET", categories, "Catalogue.view", listCategories);
  routes.portfolio("POST", categories, "Catalogue.create", createCategory,
                   {{"name", "Consulting"}, {"description", "Advice by the hour"}});
  routes.portfolio("GET", categories + "/{category}", "Catalogue.view", getCategory);
  routes.portfolio("PATCH", categories + "/{category}", "Catalogue.update", updateCategory);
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
