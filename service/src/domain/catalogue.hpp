#pragma once
// The service catalogue: products (catalogue entries) and their categories (service
// groups). Prices are integer cents in the product's own currency.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/paging.hpp"

namespace vessra::catalogue {

using nlohmann::json;

constexpr std::int64_t kMaxPriceCents = 99'999'999'999'999;  // R 999 999 999 999.99
inline constexpr const char* kPriceRangeMessage = "The unit price must be between 0 and 999999999999.99.";

struct Category {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string name, description;
  bool isActive = true;
  std::string createdAt, updatedAt;
  std::int64_t productCount = 0;
};

struct CategoryFields {
  std::optional<std::string> name, description;
  std::optional<bool> isActive;
};

struct Product {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::optional<std::int64_t> categoryId;
  std::string name, description;
  std::int64_t unitPriceCents = 0;
  std::string currency, sku;
  std::int64_t usageCount = 0;
  std::string billingType, billingPeriod;  // period "" for once-off entries
  bool isActive = true;
  std::string vatCode;  // the VAT code its invoice lines take; "" for the business's default
  std::string createdAt, updatedAt;
  std::optional<std::string> categoryName;
};

// The group a body names: by id (checked to be this portfolio's; 0 for none) or by name
// (found or created).
struct CategoryChoice {
  bool given = false;
  std::int64_t id = 0;  // 0: no group
  std::string newName;  // find or create this one
};

struct ProductFields {
  std::optional<std::string> name, description;
  std::optional<std::int64_t> unitPriceCents;
  std::optional<std::string> currency, sku, billingType, billingPeriod;
  std::optional<std::string> vatCode;  // "" clears it; else one of the business's sales VAT codes (422)
  std::optional<bool> isActive;
  CategoryChoice category;
};

// Flags as 0/1; a product's group under `category_name` and its alias `category`.
json toJson(const Category& c);
json toJson(const Product& p);

// ---- Categories ----

Category requireCategory(soci::session& sql, std::int64_t portfolioId, std::int64_t categoryId);
// Every category by name, each with its product count.
std::vector<Category> listCategories(soci::session& sql, std::int64_t portfolioId);
// 409 when another category has the name (ignoring letter case).
Category createCategory(soci::session& sql, std::int64_t portfolioId, const CategoryFields& fields);
Category updateCategory(soci::session& sql, std::int64_t portfolioId, std::int64_t categoryId,
                        const CategoryFields& fields);
// Products of a deleted group stay in the catalogue without a group: an invoice line may
// still refer to them. Returns how many were detached.
std::int64_t deleteCategory(soci::session& sql, std::int64_t portfolioId, std::int64_t categoryId);

// ---- Products ----

Product requireProduct(soci::session& sql, std::int64_t portfolioId, std::int64_t productId);
// 422 for a group of another portfolio. (Prices are read within 0 to kMaxPriceCents.)
Product createProduct(soci::session& sql, std::int64_t portfolioId, const ProductFields& fields);
// Changes only the fields given; billing type and period stay consistent.
Product updateProduct(soci::session& sql, std::int64_t portfolioId, std::int64_t productId,
                      const ProductFields& fields);
void deleteProduct(soci::session& sql, std::int64_t portfolioId, std::int64_t productId);

struct ProductQuery {
  paging::Page page;
  std::string search;       // name, description, SKU or category name; any letter case
  std::string status;       // "", "active" or "inactive"
  std::string categoryId;   // "", a category id, or "none" for products without one
  std::string billingType;  // "", "one_off" or "recurring"
};

// {products, total, pagination, summary}; newest first. `pagination.total` counts every
// product the filters match. `summary` holds the catalogue view's figures:
//   total, active, inactive          every product of the portfolio
//   by_currency: [{currency, count, total, average}]   prices of every product, as decimal text
//   by_category: [{category_id (null: none), count}]   products matching search, status and
//                                                      billing type (not the category filter)
json listProducts(soci::session& sql, std::int64_t portfolioId, const ProductQuery& query);

}  // namespace vessra::catalogue
