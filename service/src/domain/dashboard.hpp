#pragma once
// The dashboard's one aggregate: money billed, paid and outstanding, clients, the year's
// collections per month and the latest activity of a portfolio, all computed in SQL.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace vessra::dashboard {

using nlohmann::json;

// `today` is the local date (Africa/Johannesburg) the figures are taken on, YYYY-MM-DD.
json overview(soci::session& sql, std::int64_t portfolioId, const std::string& today);

// {projects: {total_projects, active, by_status}, tasks: {total, pending, completed, overdue}}:
// the work figures the dashboard and the business report share.
json workFigures(soci::session& sql, std::int64_t portfolioId, const std::string& today);

}  // namespace vessra::dashboard
