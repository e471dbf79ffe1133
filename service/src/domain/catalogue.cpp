#include "domain/catalogue.hpp"

#include "domain/money.hpp"
#include "store/bound_query.hpp"
#include "store/rows.hpp"
#include "store/store.hpp"

namespace vessra::catalogue {
namespace {

std::string id(std::int64_t v) { return std::to_string(v); }

json categoryFromRow(const soci::row& r) {
  json c = rowToJson(r);
  c["is_active"] = colInt(r, "is_active") != 0 ? 1 : 0;
  c["product_count"] = colInt(r, "product_count");
  return c;
}

json productFromRow(const soci::row& r) {
  json p = rowToJson(r);
  std::int64_t cents = colInt(r, "unit_price_cents");
  p["unit_price"] = money::centsText(cents);
  p["is_active"] = colInt(r, "is_active") != 0 ? 1 : 0;
  if (p.value("billing_period", "").empty()) p["billing_period"] = nullptr;
  // The group under both names its readers use; null when the product has none.
  p["category"] = p["category_name"];
  p["deleted_at"] = nullptr;
  return p;
}

const char* kCategorySelect =
    "SELECT c.*, (SELECT COUNT(*) FROM products p WHERE p.category_id = c.id) AS product_count "
    "FROM product_categories c WHERE c.portfolio_id = :p";

const char* kProductFrom =
    " FROM products p LEFT JOIN product_categories c ON c.id = p.category_id WHERE p.portfolio_id = :p";

}  // namespace

json findCategory(soci::session& sql, std::int64_t portfolioId, std::int64_t categoryId) {
  json out = nullptr;
  forEachRow(sql, std::string(kCategorySelect) + " AND c.id = :id", {id(portfolioId), id(categoryId)},
             [&](const soci::row& r) { out = categoryFromRow(r); });
  return out;
}

json listCategories(soci::session& sql, std::int64_t portfolioId) {
  json items = json::array();
  forEachRow(sql, std::string(kCategorySelect) + " ORDER BY LOWER(c.name), c.id", {id(portfolioId)},
             [&](const soci::row& r) { items.push_back(categoryFromRow(r)); });
  return items;
}

std::int64_t categoryIdByName(soci::session& sql, std::int64_t portfolioId, const std::string& name,
                              std::int64_t exceptId) {
  return scalarInt(sql,
                   "SELECT id AS n FROM product_categories WHERE portfolio_id = :p AND LOWER(name) = LOWER(:n) AND "
                   "id <> :id",
                   {id(portfolioId), name, id(exceptId)});
}

std::int64_t findOrCreateCategory(soci::session& sql, std::int64_t portfolioId, const std::string& name) {
  if (auto existing = categoryIdByName(sql, portfolioId, name)) return existing;
  std::string now = nowIso();
  return insertReturningId(sql, "product_categories",
                           {{"portfolio_id", id(portfolioId)}, {"name", name}, {"created_at", now}, {"updated_at", now}});
}

json findProduct(soci::session& sql, std::int64_t portfolioId, std::int64_t productId) {
  json out = nullptr;
  forEachRow(sql, std::string("SELECT p.*, c.name AS category_name") + kProductFrom + " AND p.id = :id",
             {id(portfolioId), id(productId)}, [&](const soci::row& r) { out = productFromRow(r); });
  return out;
}

json listProducts(soci::session& sql, std::int64_t portfolioId, const ProductQuery& query) {
  BoundQuery q;
  if (query.status == "active") q.add("p.is_active = 1", {});
  if (query.status == "inactive") q.add("p.is_active = 0", {});
  if (query.categoryId == "none") q.add("p.category_id IS NULL", {});
  else if (!query.categoryId.empty()) q.add("p.category_id = :c", {query.categoryId});
  if (!query.billingType.empty()) q.add("p.billing_type = :b", {query.billingType});
  if (!query.search.empty()) {
    std::string s = containsPattern(query.search);
    q.add(
        "(LOWER(p.name) LIKE :s1 ESCAPE '\\' OR LOWER(p.description) LIKE :s2 ESCAPE '\\' OR LOWER(p.sku) LIKE :s3 "
        "ESCAPE '\\' OR LOWER(COALESCE(c.name, '')) LIKE :s4 ESCAPE '\\')",
        {s, s, s, s});
  }
  std::vector<std::string> values = {id(portfolioId)};
  values.insert(values.end(), q.values.begin(), q.values.end());
  std::string from = kProductFrom + q.where;
  std::int64_t total = scalarInt(sql, "SELECT COUNT(*) AS n" + from, values);
  // LIMIT and OFFSET are integers validated by paging::read.
  std::string select = "SELECT p.*, c.name AS category_name" + from + " ORDER BY p.id DESC LIMIT " +
                       std::to_string(query.page.perPage) + " OFFSET " + std::to_string(query.page.offset());
  json items = json::array();
  forEachRow(sql, select, values, [&](const soci::row& r) { items.push_back(productFromRow(r)); });
  return {{"products", items},
          {"pagination", paging::describe(query.page, total, static_cast<std::int64_t>(items.size()))}};
}

}  // namespace vessra::catalogue
