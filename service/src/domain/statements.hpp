#pragma once
// Financial statements computed from a portfolio's postings: the trial balance, the balance
// sheet (with the current financial year's net income, so assets = liabilities + equity + net
// income) and the profit and loss by month. Amounts are cents, signed the way each statement
// reads them: assets, cost of sales and expenses debit-positive; liabilities, equity and
// revenue credit-positive. A contra account therefore shows negative and still adds up.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/ledger_sums.hpp"

namespace vessra::statements {

using nlohmann::json;

struct AccountAmount {
  std::optional<std::int64_t> accountId;  // none for computed rows (earlier years' earnings)
  std::string code, name, type;
  std::int64_t cents = 0;
};

struct Section {
  std::vector<AccountAmount> accounts;
  std::int64_t totalCents = 0;
};

struct TrialBalanceRow {
  std::optional<std::int64_t> accountId;  // none for the computed row of earlier years' earnings
  std::string code, name, type;
  std::int64_t debitCents = 0, creditCents = 0;
};

struct TrialBalance {
  std::string asOf, yearStart;
  std::vector<TrialBalanceRow> rows;
  std::int64_t totalDebitCents = 0, totalCreditCents = 0;
};

// The start of the financial year a statement dated `asOf` reads as "this year": the start of
// the period holding the date, else the day after the last period ending before it. Empty when no
// period starts on or before the date: then every result so far belongs to this year.
std::string yearStartFor(soci::session& sql, std::int64_t portfolioId, const std::string& asOf);

struct BalanceSheet {
  std::string asOf, yearStart;  // yearStart as yearStartFor
  Section assets, liabilities, equity;
  std::int64_t netIncomeCents = 0;  // revenue − cost of sales − expenses from yearStart to asOf
  std::int64_t liabilitiesAndEquityCents() const {
    return ledger::clampedAdd(ledger::clampedAdd(liabilities.totalCents, equity.totalCents), netIncomeCents);
  }
};

struct ProfitLossMonth {
  std::string month;  // YYYY-MM
  Section revenue, costOfSales, expenses;
  std::int64_t netIncomeCents() const {
    return ledger::clampedSub(ledger::clampedSub(revenue.totalCents, costOfSales.totalCents), expenses.totalCents);
  }
};

struct ProfitLoss {
  std::string startDate, endDate;
  std::vector<ProfitLossMonth> months;  // every month of the range, empty ones included
};

// True for a real calendar date written YYYY-MM-DD (years 1900 to 2100).
bool isCalendarDate(const std::string& text);

// Balance accounts to the date; income and expense accounts for this financial year only, the
// years before in one computed row of retained earnings (nothing once closing entries carry
// them into a real account).
TrialBalance trialBalance(soci::session& sql, std::int64_t portfolioId, const std::string& asOf);
BalanceSheet balanceSheet(soci::session& sql, std::int64_t portfolioId, const std::string& asOf);
// 422 when the range is reversed or longer than ten years. Year-end closing entries are left
// out: they move a year's result into retained earnings, they are not part of it.
ProfitLoss profitLoss(soci::session& sql, std::int64_t portfolioId, const std::string& startDate,
                      const std::string& endDate);

json toJson(const TrialBalance& t);
json toJson(const BalanceSheet& b);
json toJson(const ProfitLoss& p);

}  // namespace vessra::statements
