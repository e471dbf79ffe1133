#pragma once
// The client credit ledger: every change is a row, the balance is their sum and never goes
// below zero.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vessra::credits {

using nlohmann::json;

std::int64_t balance(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId);

// {balance, credits, history}: the history newest first.
json statement(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId);

// Adds (positive) or removes (negative) credit; 404 for another portfolio's client, 422 for
// zero or a removal beyond the balance. `type` is "add", "remove" or "applied". Posts the
// change as `userId` (0: the service itself).
void change(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, std::int64_t deltaCents,
            const std::string& type, const std::string& notes, std::optional<std::int64_t> invoiceId = std::nullopt,
            std::int64_t userId = 0);

}  // namespace vessra::credits
