/*
 * Stores and reads a portfolio's products and the categories that group them, and builds the JSON
 * for both. Reads go through two column maps joined to shared FROM clauses, so the table aliases
 * in the maps and the clauses must agree. Creates and updates check names, VAT codes and
 * categories first, write next, and then read the row again so that the reply carries its computed
 * counts. The product list gathers its filters in one query object, and the order in which they
 * are added decides which figures they narrow.
 */
#include "domain/catalogue.hpp"

#include "core/calendar.hpp"
#include "domain/vat_codes.hpp"

#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::catalogue {
namespace {

// Works only in a query that names product_categories `c`. The product count is worked out on each
// read, so it needs no upkeep when products move, and it includes inactive products.
const RecordColumns<Category>& categoryColumns() {
  static const RecordColumns<Category> c = {
      {"c.id", &Category::id},
      {"c.portfolio_id", &Category::portfolioId},
      {"c.name", &Category::name},
      {"c.description", &Category::description},
      {"c.is_active", &Category::isActive},
      {"c.created_at", &Category::createdAt},
      {"c.updated_at", &Category::updatedAt},
      {"(SELECT COUNT(*) FROM products p WHERE p.category_id = c.id)", &Category::productCount}};
  return c;
}

// Needs the aliases `p` and `c` of kProductFrom. The category name comes from the join and is NULL
// for a product without a category, hence the optional field.
const RecordColumns<Product>& productColumns() {
  static const RecordColumns<Product> c = {{"p.id", &Product::id},
                                           {"p.portfolio_id", &Product::portfolioId},
                                           {"p.category_id", &Product::categoryId},
                                           {"p.name", &Product::name},
                                           {"p.description", &Product::description},
                                           {"p.unit_price_cents", &Product::unitPriceCents},
                                           {"p.currency", &Product::currency},
                                           {"p.sku", &Product::sku},
                                           {"p.vat_code", &Product::vatCode},
                                           // Usage: the invoice lines linked to the service.
                                           {"(SELECT COUNT(*) FROM invoice_items it WHERE it.service_id = p.id AND "
                                            "it.portfolio_id = p.portfolio_id)",
                                            &Product::usageCount},
                                           {"p.billing_type", &Product::billingType},
                                           {"p.billing_period", &Product::billingPeriod},
                                           {"p.is_active", &Product::isActive},
                                           {"p.created_at", &Product::createdAt},
                                           {"p.updated_at", &Product::updatedAt},
                                           {"c.name", &Product::categoryName}};
  return c;
}

// Both clauses end inside a WHERE, so callers add further conditions with " AND ...", and the
// portfolio id must come first among the bound values.
const char* kCategoryFrom = " FROM product_categories c WHERE c.portfolio_id = :p";
const char* kProductFrom =
    " FROM products p LEFT JOIN product_categories c ON c.id = p.category_id WHERE p.portfolio_id = :p";

RowRef categoryRow(std::int64_t portfolioId, std::int64_t categoryId) {
  return {"product_categories", categoryId, portfolioId, "Category not found"};
}
RowRef productRow(std::int64_t portfolioId, std::int64_t productId) {
  return {"products", productId, portfolioId, "Product not found"};
}

ApiError duplicateCategory(const std::string& name) {
  std::string message = "A service group named \"" + name + "\" already exists.";
  return ApiError(409, message, {{"name", json::array({message})}});
}

// The id of the category named `name` (ignoring letter case); 0 when there is none.
std::int64_t categoryIdByName(soci::session& sql, std::int64_t portfolioId, const std::string& name,
                              std::int64_t exceptId = 0) {
  // The excluded id lets a category keep its own name on update, so "Web" can become "web". The
  // default 0 stands for no category and excludes none.
  return selectNumber(
      sql, "SELECT id FROM product_categories WHERE portfolio_id = :p AND LOWER(name) = LOWER(:n) AND id <> :id",
      {portfolioId, name, exceptId});
}

// The group id to store for a choice: checked to belong to this portfolio, or found or
// created by name; nullopt for none.
std::optional<std::int64_t> resolveCategory(soci::session& sql, std::int64_t portfolioId, const CategoryChoice& c) {
  // A name wins over an id when both are set. Letter case is ignored, so "web" picks an existing
  // "Web" instead of adding a second group.
  if (!c.newName.empty()) {
    if (auto existing = categoryIdByName(sql, portfolioId, c.newName)) return existing;
    return insertRecord(sql, "product_categories", Columns().set("portfolio_id", portfolioId).set("name", c.newName));
  }
  if (c.id == 0) return std::nullopt;
  // The lookup is tied to the portfolio, so another portfolio's category is refused just like an
  // id that does not exist.
  if (!categoryColumns().one(sql, std::string(kCategoryFrom) + " AND c.id = :id", {portfolioId, c.id}))
    throw invalidField("category_id", "The selected category is invalid.");
  return c.id;
}

// Keeps billing type and period consistent: a once-off entry has no period and a recurring
// one defaults to monthly. Sets the period in `changes` when it differs from `periodBefore`.
void settleBilling(Columns& changes, const ProductFields& f, const std::string& typeBefore,
                   const std::string& periodBefore) {
  // Fields left out fall back to the stored values, so a change to one is still checked against
  // the other. Turning a monthly product into "one_off" gives "" and clears the period; turning a
  // once-off one into "recurring" with no period gives "monthly". A period sent with a once-off
  // type is dropped.
  std::string type = f.billingType.value_or(typeBefore);
  std::string period = f.billingPeriod.value_or(periodBefore);
  std::string settled = type == "recurring" ? (period.empty() ? "monthly" : period) : "";
  if (settled != periodBefore) changes.set("billing_period", settled);
}

// Leaves out two fields on purpose: the billing period, which settleBilling decides from type and
// period together, and the category, which must first be resolved to an id.
Columns productColumnsOf(const ProductFields& f) {
  Columns c;
  c.setIf("name", f.name).setIf("description", f.description).setIf("unit_price_cents", f.unitPriceCents);
  c.setIf("currency", f.currency).setIf("sku", f.sku).setIf("billing_type", f.billingType);
  c.setIf("is_active", f.isActive).setIf("vat_code", f.vatCode);
  return c;
}

// Figures over every product of the portfolio: counts by status and prices by currency.
json portfolioFigures(soci::session& sql, std::int64_t portfolioId) {
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*) FROM products WHERE portfolio_id = :p", {portfolioId});
  std::int64_t active =
      selectNumber(sql, "SELECT COUNT(*) FROM products WHERE portfolio_id = :p AND is_active = 1", {portfolioId});
  json byCurrency = json::array();
  std::vector<SqlSlot> into(3);
  into[1].kind = into[2].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT currency, COUNT(*), SUM(unit_price_cents) FROM products WHERE portfolio_id = :p "
             "GROUP BY currency ORDER BY currency",
             {portfolioId}, into, [&] {
               std::int64_t count = into[1].number, sum = into[2].number;
               // Adding half the divisor before an integer division does the rounding. Prices of
               // 500 and 501 cents give (2 * 1001 + 2) / 4 = 501, and a sum of 100 over 3 products
               // gives 203 / 6 = 33.
               std::int64_t average = count > 0 ? (2 * sum + count) / (2 * count) : 0;  // half up; prices are >= 0
               byCurrency.push_back({{"currency", into[0].text},
                                     {"count", count},
                                     {"total", money::centsText(sum)},
                                     {"average", money::centsText(average)}});
             });
  return {{"total", total}, {"active", active}, {"inactive", total - active}, {"by_currency", byCurrency}};
}

}  // namespace

json toJson(const Category& c) {
  return {{"id", c.id},
          {"portfolio_id", c.portfolioId},
          {"name", c.name},
          {"description", c.description},
          {"is_active", wire::flag(c.isActive, wire::Flag::ZeroOne)},
          {"created_at", c.createdAt},
          {"updated_at", c.updatedAt},
          {"product_count", c.productCount}};
}

// The price goes out both as integer cents and as decimal text. An empty billing period becomes
// null, and `deleted_at` is null for every product, since Product holds no such time.
json toJson(const Product& p) {
  json j = {{"id", p.id},
            {"portfolio_id", p.portfolioId},
            {"category_id", p.categoryId ? json(*p.categoryId) : json(nullptr)},
            {"category_name", p.categoryName ? json(*p.categoryName) : json(nullptr)},
            {"name", p.name},
            {"description", p.description},
            {"unit_price_cents", p.unitPriceCents},
            {"unit_price", money::centsText(p.unitPriceCents)},
            {"currency", p.currency},
            {"sku", p.sku},
            {"vat_code", p.vatCode},
            {"usage_count", p.usageCount},
            {"billing_type", p.billingType},
            {"billing_period", p.billingPeriod.empty() ? json(nullptr) : json(p.billingPeriod)},
            {"is_active", wire::flag(p.isActive, wire::Flag::ZeroOne)},
            {"created_at", p.createdAt},
            {"updated_at", p.updatedAt},
            {"deleted_at", nullptr}};
  return wire::withAliases(std::move(j), {{"category", "category_name"}});
}

// ---- Categories ----

Category requireCategory(soci::session& sql, std::int64_t portfolioId, std::int64_t categoryId) {
  return requireRow(
      categoryColumns().one(sql, std::string(kCategoryFrom) + " AND c.id = :id", {portfolioId, categoryId}),
      "Category not found");
}

std::vector<Category> listCategories(soci::session& sql, std::int64_t portfolioId) {
  // The id settles the order of names that differ only in letter case.
  return categoryColumns().all(sql, std::string(kCategoryFrom) + " ORDER BY LOWER(c.name), c.id", {portfolioId});
}

Category createCategory(soci::session& sql, std::int64_t portfolioId, const CategoryFields& fields) {
  std::string name = fields.name.value_or("");
  // Checked before the insert so that a taken name is answered with a 409 on the `name` field. A
  // missing name is treated as empty text here.
  if (categoryIdByName(sql, portfolioId, name)) throw duplicateCategory(name);
  Columns values;
  values.set("portfolio_id", portfolioId).set("name", name).set("description", fields.description.value_or(""));
  values.set("is_active", sqlValue(fields.isActive.value_or(true)));
  return requireCategory(sql, portfolioId, insertRecord(sql, "product_categories", std::move(values)));
}

Category updateCategory(soci::session& sql, std::int64_t portfolioId, std::int64_t categoryId,
                        const CategoryFields& fields) {
  // Comes first so that an unknown category is reported as not found before its new name is
  // compared with the others.
  requireCategory(sql, portfolioId, categoryId);
  if (fields.name && categoryIdByName(sql, portfolioId, *fields.name, categoryId))
    throw duplicateCategory(*fields.name);
  Columns changes;
  changes.setIf("name", fields.name).setIf("description", fields.description).setIf("is_active", fields.isActive);
  applyPatch(sql, categoryRow(portfolioId, categoryId), changes);
  return requireCategory(sql, portfolioId, categoryId);
}

std::int64_t deleteCategory(soci::session& sql, std::int64_t portfolioId, std::int64_t categoryId) {
  // Read before the products are detached: the count is worked out from their links and would be 0
  // afterwards.
  Category category = requireCategory(sql, portfolioId, categoryId);
  // Detaching comes before the delete so that no product of the portfolio is left pointing at a
  // category that is gone.
  execute(sql, "UPDATE products SET category_id = NULL, updated_at = :t WHERE category_id = :c AND portfolio_id = :p",
          {nowIso(), categoryId, portfolioId});
  deleteRecord(sql, categoryRow(portfolioId, categoryId));
  return category.productCount;
}

// ---- Products ----

Product requireProduct(soci::session& sql, std::int64_t portfolioId, std::int64_t productId) {
  return requireRow(productColumns().one(sql, std::string(kProductFrom) + " AND p.id = :id", {portfolioId, productId}),
                    "Product not found");
}

// Calls the resolver only for its refusal and drops the result. The code must be valid for sales
// ("output") today; an empty code clears the field and is not looked up.
void checkVatCode(soci::session& sql, std::int64_t portfolioId, const ProductFields& f) {
  if (f.vatCode && !f.vatCode->empty())
    vat_codes::resolve(sql, portfolioId, *f.vatCode, calendar::today(), "output", "vat_code");
}

Product createProduct(soci::session& sql, std::int64_t portfolioId, const ProductFields& fields) {
  checkVatCode(sql, portfolioId, fields);
  Columns values = productColumnsOf(fields);
  // A new product counts as once-off with no period until the fields say otherwise, so "recurring"
  // alone is stored with "monthly".
  settleBilling(values, fields, "one_off", "");
  values.set("portfolio_id", portfolioId);
  if (auto categoryId = resolveCategory(sql, portfolioId, fields.category)) values.set("category_id", *categoryId);
  return requireProduct(sql, portfolioId, insertRecord(sql, "products", std::move(values)));
}

Product updateProduct(soci::session& sql, std::int64_t portfolioId, std::int64_t productId,
                      const ProductFields& fields) {
  // Besides refusing an unknown product, this supplies the billing type and period that
  // settleBilling falls back on.
  Product before = requireProduct(sql, portfolioId, productId);
  checkVatCode(sql, portfolioId, fields);
  Columns changes = productColumnsOf(fields);
  settleBilling(changes, fields, before.billingType, before.billingPeriod);
  // `given` tells "not mentioned" from "no group": without it the link stays as it is, while a
  // given choice with id 0 and no name stores NULL.
  if (fields.category.given) changes.set("category_id", nullable(resolveCategory(sql, portfolioId, fields.category)));
  applyPatch(sql, productRow(portfolioId, productId), changes);
  return requireProduct(sql, portfolioId, productId);
}

void deleteProduct(soci::session& sql, std::int64_t portfolioId, std::int64_t productId) {
  deleteRecord(sql, productRow(portfolioId, productId));
}

// Runs the group counts first, then adds the category filter, then counts and reads the page.
// Moving the category filter up would leave the tabs with only the chosen group.
json listProducts(soci::session& sql, std::int64_t portfolioId, const ProductQuery& query) {
  BoundQuery q;
  q.status("p.is_active", query.status);
  if (!query.billingType.empty()) q.add("p.billing_type = :b", {query.billingType});
  // COALESCE gives products without a category an empty name to search instead of NULL.
  q.search({"p.name", "p.description", "p.sku", "COALESCE(c.name, '')"}, query.search);
  // The portfolio id leads because its placeholder comes first in kProductFrom; the filter values
  // follow in the order their conditions were added.
  SqlValues values = {portfolioId};
  values.insert(values.end(), q.values.begin(), q.values.end());

  // The group tabs count what the other filters match, in every group.
  json byCategory = json::array();
  std::vector<SqlSlot> into(2);
  into[0].kind = into[1].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT p.category_id, COUNT(*)" + std::string(kProductFrom) + q.where +
                 " GROUP BY p.category_id ORDER BY p.category_id",
             values, into, [&] {
               byCategory.push_back({{"category_id", into[0].isNull() ? json(nullptr) : json(into[0].number)},
                                     {"count", into[1].number}});
             });

  // The id must be numeric text here, as std::stoll throws on anything else but "none" and "",
  // which are handled apart.
  if (query.categoryId == "none") q.add("p.category_id IS NULL");
  else if (!query.categoryId.empty()) q.add("p.category_id = :c", {std::int64_t{std::stoll(query.categoryId)}});
  // Cuts the list back to the portfolio id before copying the filter values again, otherwise the
  // earlier ones would be bound twice. With billing type "recurring", category 7 and no other
  // filter, the values after the portfolio id go from "recurring" to "recurring", 7.
  values.resize(1);
  values.insert(values.end(), q.values.begin(), q.values.end());
  // The total and the page share this text and these values, so the total matches the filtered
  // rows across all pages, not just the ones returned.
  std::string from = kProductFrom + q.where;
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  // LIMIT and OFFSET are integers validated by paging::read.
  std::string rest = from + " ORDER BY p.id DESC LIMIT " + std::to_string(query.page.perPage) + " OFFSET " +
                     std::to_string(query.page.offset());
  json reply = wire::listReply("products", productColumns().all(sql, rest, values), query.page, total);
  // These figures take no filters, so the total in the summary can be larger than the one in the
  // pagination.
  reply["summary"] = portfolioFigures(sql, portfolioId);
  reply["summary"]["by_category"] = byCategory;
  return reply;
}

}  // namespace vessra::catalogue
