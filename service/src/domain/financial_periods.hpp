#pragma once
// Financial periods: one per financial year of a portfolio. A year's period is set up once
// and later changed in place; periods of different years never overlap.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::financial_periods {

using nlohmann::json;

struct Period {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::int64_t year = 0;
  std::string name, startDate, endDate, status, createdAt, updatedAt;
};

struct PeriodInput {
  std::int64_t year = 0;
  std::string name, startDate, endDate;
};

json toJson(const Period& p);

// The period whose range holds `date`, if any.
std::optional<Period> covering(soci::session& sql, std::int64_t portfolioId, const std::string& date);

// {available, requested: {start_date, end_date}, conflicts: [...]} for `year`, the requested
// period starting on the first day of `startMonth`.
json availability(soci::session& sql, std::int64_t portfolioId, std::int64_t year, int startMonth);

// Creates the year's period, or updates it when the year already has one. 422 for a range
// that is reversed or longer than a year, 409 when it overlaps another year's period.
Period upsert(soci::session& sql, std::int64_t portfolioId, const PeriodInput& input);

// The year's period, if it has one.
std::optional<Period> forYear(soci::session& sql, std::int64_t portfolioId, std::int64_t year);

std::vector<Period> list(soci::session& sql, std::int64_t portfolioId);

}  // namespace vessra::financial_periods
