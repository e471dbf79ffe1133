#pragma once
// The service catalogue: products (catalogue entries) and their categories (service
// groups). Prices are integer cents in the product's own currency.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/paging.hpp"

namespace vessra::catalogue {

using nlohmann::json;

json findCategory(soci::session& sql, std::int64_t portfolioId, std::int64_t categoryId);
// Every category by name, each with its product_count.
json listCategories(soci::session& sql, std::int64_t portfolioId);
// The id of the category named `name` (ignoring letter case); 0 when there is none.
std::int64_t categoryIdByName(soci::session& sql, std::int64_t portfolioId, const std::string& name,
                              std::int64_t exceptId = 0);
// Finds the category named `name` or creates it; returns its id.
std::int64_t findOrCreateCategory(soci::session& sql, std::int64_t portfolioId, const std::string& name);

json findProduct(soci::session& sql, std::int64_t portfolioId, std::int64_t productId);

struct ProductQuery {
  paging::Page page;
  std::string search;        // name, description, SKU or category name
  std::string status;        // "", "active" or "inactive"
  std::string categoryId;    // "", a category id, or "none" for products without one
  std::string billingType;   // "", "one_off" or "recurring"
};

// {products, pagination}; newest first.
json listProducts(soci::session& sql, std::int64_t portfolioId, const ProductQuery& query);

}  // namespace vessra::catalogue
