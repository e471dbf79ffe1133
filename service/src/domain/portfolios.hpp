#pragma once
// Portfolio records as the front end reads them, shared by the sign-in replies and the
// portfolio routes.
#include "store/soci.hpp"

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace vessra::portfolios {

using nlohmann::json;

// The editable fields, in the order the create and edit dialogs keep them.
const std::vector<std::string>& formFields();

// Creates a portfolio with `values` (field -> text, only fields of formFields()) and makes
// `ownerId` its owner. Returns the new id.
std::int64_t create(soci::session& sql, std::int64_t ownerId,
                    const std::vector<std::pair<std::string, std::string>>& values);

// The portfolios `userId` belongs to, each with role, user_role, users and list figures.
json listFor(soci::session& sql, std::int64_t userId);
// One portfolio with role, user_role, users and stats; null when it does not exist.
json details(soci::session& sql, std::int64_t portfolioId, const std::string& role);
// One portfolio with role and user_role only (sign-in replies).
json brief(soci::session& sql, std::int64_t portfolioId, const std::string& role);

// Other resource families add their figures (client_count, total_invoices, total_revenue,
// pending_amount, overdue_amount, recent_activity) to a portfolio's `stats` here.
using StatsContributor = std::function<void(soci::session&, std::int64_t portfolioId, json& stats)>;
void addStatsContributor(StatsContributor contributor);

}  // namespace vessra::portfolios
