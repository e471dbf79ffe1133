#pragma once
// A client's account: every issued invoice, payment, payment reversal and change of credit,
// oldest first, each with the balance the client owes after it (less their unused credit).
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "domain/paging.hpp"

namespace vessra::client_account {

using nlohmann::json;

// {entries, total, pagination, balance}: one page of the entries, each {date, kind, reference,
// description, amount, change, balance}; `change` is what the entry did to the balance (credit
// applied to an invoice and its return move money within the account and change nothing).
// 404 for another portfolio's client.
json entries(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, const paging::Page& page);

}  // namespace vessra::client_account
