#pragma once
// Client records (a portfolio's customers) as the list, dialogs and pickers read them, and
// the portfolio-wide client overview.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "domain/paging.hpp"

namespace vessra::clients {

using nlohmann::json;

// The fields a create or update may write, in the order the dialogs send them.
const std::vector<std::string>& writableFields();

// One client of the portfolio; null when it has no such client.
json find(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId);

struct ListQuery {
  std::string search;                 // matched in names, company, e-mail and phone
  std::string status;                 // "", "active" or "inactive"
  std::optional<paging::Page> page;   // none: every client
};

// {clients, pagination}; newest first.
json list(soci::session& sql, std::int64_t portfolioId, const ListQuery& query);

// {totals, statuses, financials, aging, top}: client counts, and billing figures in the
// portfolio's currency (zero until invoices exist).
json overview(soci::session& sql, std::int64_t portfolioId);

std::int64_t count(soci::session& sql, std::int64_t portfolioId);

}  // namespace vessra::clients
