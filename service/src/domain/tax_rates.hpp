#pragma once
// A portfolio's named tax rates. Percentages are kept as basis points (15.5 % = 1550) and
// a portfolio with rates always has exactly one default.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::tax_rates {

using nlohmann::json;

constexpr int kPercentScale = 2;                 // two decimals of a percent
constexpr std::int64_t kMaxBasisPoints = 10000;  // 100 %
inline constexpr const char* kRangeMessage = "The percentage must be between 0 and 100.";

struct TaxRate {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string name, code;
  std::int64_t basisPoints = 0;
  bool isDefault = false;
  bool isActive = true;
  std::string createdAt, updatedAt;
};

// The fields a create or update names.
struct TaxRateFields {
  std::optional<std::string> name, code;
  std::optional<std::int64_t> basisPoints;
  std::optional<bool> isDefault, isActive;
};

// The reply's rate: `percentage` as a number and `percentage_text` exact; flags as 0/1.
json toJson(const TaxRate& r);

// One rate of the portfolio, or 404 "Tax rate not found".
TaxRate require(soci::session& sql, std::int64_t portfolioId, std::int64_t rateId);
// Every rate in creation order.
std::vector<TaxRate> list(soci::session& sql, std::int64_t portfolioId);

// 409 for a code another rate has; the first rate of a portfolio is its default.
TaxRate create(soci::session& sql, std::int64_t portfolioId, const TaxRateFields& fields);
// Changes the fields given; 409 for a taken code, 422 for unticking the only default. The
// percentage's range is checked only when it changes, so a rate stored under older rules
// (above 100 %) can still be renamed or made the default.
TaxRate update(soci::session& sql, std::int64_t portfolioId, std::int64_t rateId, const TaxRateFields& fields);
// Deletes the rate; when it was the default, the oldest rate left becomes it.
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t rateId);

}  // namespace vessra::tax_rates
