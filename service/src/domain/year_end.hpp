#pragma once
// Closing a financial year and opening the books. Closing posts the year's result from every
// income and expense account into retained earnings with one entry dated on the year's last
// day, marks the year closed and closes the books up to that day. Opening balances are one dated
// entry for the accounts, its difference carried by an opening balance equity account.
#include "store/soci.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/financial_periods.hpp"
#include "domain/ledger_transactions.hpp"

namespace vessra::year_end {

struct ClosedYear {
  financial_periods::Period period;
  std::optional<ledger::Transaction> entry;  // none when the year had no income or expenses
};

// 403 unless `role` is owner; 404 without the year's period; 409 when it is closed already;
// 422 while an earlier year is still open, or for a given account that is not an active equity
// account. Without `retainedEarningsId` the equity account named "Retained Earnings" is used,
// made when there is none.
ClosedYear closeYear(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& role,
                     std::int64_t year, std::optional<std::int64_t> retainedEarningsId);

// Posts the opening balances dated `date` (source "opening_balance"): `lines` as given, and the
// difference of their debits and credits on the "Opening Balance Equity" account (made when
// there is none). 409 while an earlier opening balance entry stands unreversed; the usual line
// and closed-books checks apply.
ledger::Transaction postOpeningBalances(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                                        const std::string& date, std::vector<ledger::LineInput> lines);

}  // namespace vessra::year_end
