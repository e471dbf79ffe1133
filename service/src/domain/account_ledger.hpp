#pragma once
// One account's postings over a date range with a running balance: what "View Transactions"
// and every statement figure open. Balances read on the account's own side (credit-positive for
// liability, equity and revenue accounts), as the statements show them.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "domain/paging.hpp"

namespace vessra::account_ledger {

using nlohmann::json;

struct Query {
  std::string startDate, endDate;  // inclusive YYYY-MM-DD bounds, "" = open
  paging::Page page;
};

// {account, start_date, end_date, opening_balance, closing_balance, entries: [{line_id,
// transaction_id, transaction_date, description, reference_number, source_type, debit_amount,
// credit_amount, balance}], total, pagination}: oldest first, each entry's balance after it.
json accountLedger(soci::session& sql, std::int64_t portfolioId, std::int64_t accountId, const Query& query);

}  // namespace vessra::account_ledger
