#pragma once
// The date a business's books are closed up to. Nothing dated on or before it is posted,
// changed or removed in the ledger, whoever posts it: a person, an import or a document.
// Only an owner moves the date.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vessra::books_closing {

using nlohmann::json;

struct Closing {
  std::optional<std::string> closedThrough;  // none: the books are open
  std::optional<std::int64_t> changedBy;
  std::string updatedAt;
  std::int64_t version = 1;
};

Closing current(soci::session& sql, std::int64_t portfolioId);

// {closed_through, changed_by, updated_at, version}
json toJson(const Closing& c);

// The refusal a posting dated `date` meets: 422 on `field` naming the closing date.
void checkOpen(soci::session& sql, std::int64_t portfolioId, const std::string& date,
               const std::string& field = "transaction_date");

// Sets (or with none, clears) the date. 403 unless `role` is owner; 409 when the setting
// changed since `version`; 422 for a date before the end of a closed financial year.
Closing setClosedThrough(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& role,
                         const std::optional<std::string>& date, std::optional<std::int64_t> version);

// Moves the date forward to `date` (never back); used when a financial year is closed.
void closeThrough(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& date);

}  // namespace vessra::books_closing
