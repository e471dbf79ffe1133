#pragma once
// A portfolio's named tax rates. Percentages are kept as basis points (15.5 % = 1550) and
// a portfolio with rates always has exactly one default.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vessra::tax_rates {

using nlohmann::json;

constexpr int kPercentScale = 2;             // two decimals of a percent
constexpr std::int64_t kMaxBasisPoints = 10000;  // 100 %

json find(soci::session& sql, std::int64_t portfolioId, std::int64_t rateId);
// Every rate in creation order.
json list(soci::session& sql, std::int64_t portfolioId);

// True when another rate of the portfolio (not `exceptId`) has `code`, ignoring letter case.
bool codeTaken(soci::session& sql, std::int64_t portfolioId, const std::string& code, std::int64_t exceptId = 0);

// Makes `rateId` the only default of its portfolio (clears the others first).
void makeDefault(soci::session& sql, std::int64_t portfolioId, std::int64_t rateId);

// After a delete: when rates remain but none is the default, the oldest becomes it.
void ensureDefault(soci::session& sql, std::int64_t portfolioId);

}  // namespace vessra::tax_rates
