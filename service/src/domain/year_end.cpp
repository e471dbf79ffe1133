/*
 * Turns a year's income and expense balances, or a set of opening balances, into one balanced
 * ledger entry. Both public functions check their preconditions first, then build lines, add one
 * balancing equity line when debits and credits differ, and hand the result to
 * ledger::createTransaction. The balancing account is found by name or created on demand by a
 * shared helper. In closing a year the order matters: the entry is posted before the period is
 * marked closed and the books are closed through its last day. Everything runs on the caller's
 * session, and no transaction is opened here.
 */
#include "domain/year_end.hpp"

#include <algorithm>
#include <cctype>

#include "core/api_error.hpp"
#include "domain/books_closing.hpp"
#include "domain/ledger_accounts.hpp"
#include "domain/ledger_sums.hpp"
#include "domain/repository.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra::year_end {
namespace {

std::string lowered(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The active equity account of that name, or a new one under the first free 3xxx code from `firstCode`.
std::int64_t equityAccountNamed(soci::session& sql, std::int64_t portfolioId, const std::string& name, int firstCode) {
  // Names match without regard to case, so "retained earnings" is reused. An inactive account or
  // one of another type is passed over even if its name matches, and a new account is then made.
  for (const auto& a : ledger::listAccounts(sql, portfolioId))
    if (a.type == "equity" && a.isActive && lowered(a.name) == lowered(name)) return a.id;
  // Probes codes one by one: with 3200 and 3201 taken, the new account gets 3202. The search stops
  // at 4000 so that the code stays in the 3xxx range, and reaching 4000 means that every code from
  // the first one up is in use.
  int code = firstCode;
  while (code < 4000 &&
         selectNumber(sql, "SELECT COUNT(*) FROM ledger_accounts WHERE portfolio_id = :p AND account_code = :c",
                      {portfolioId, std::to_string(code)}) > 0)
    ++code;
  if (code == 4000) throw ApiError(409, "No free 3xxx account code is left for " + name + ".");
  ledger::AccountFields fields;
  fields.code = std::to_string(code);
  fields.name = name;
  fields.type = "equity";
  fields.isActive = true;
  return ledger::createAccount(sql, portfolioId, fields).id;
}

void requireEquity(soci::session& sql, std::int64_t portfolioId, std::int64_t accountId) {
  auto a = ledger::requireAccount(sql, portfolioId, accountId);
  if (a.type != "equity" || !a.isActive)
    throw invalidField("retained_earnings_account_id", "Retained earnings must be an active equity account.");
}

}  // namespace

ClosedYear closeYear(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& role,
                     std::int64_t year, std::optional<std::int64_t> retainedEarningsId) {
  if (role != "owner") throw ApiError(403, "Only an owner can close a financial year.");
  auto period = requireRow(financial_periods::forYear(sql, portfolioId, year), "Financial period not found");
  if (period.status == "closed") throw ApiError(409, "FY" + period.name + " is already closed.");
  // Only years that have a period row count here, so a gap in the years does not block closing.
  // Any earlier row that is not closed does.
  if (selectNumber(sql,
                   "SELECT COUNT(*) FROM financial_periods WHERE portfolio_id = :p AND start_date < :s AND "
                   "status <> 'closed'",
                   {portfolioId, period.startDate}) > 0)
    throw ApiError(422, "Close the earlier financial years first, oldest first.");
  // Checked before anything is written, so a wrong account leaves the ledger and the period
  // untouched.
  if (retainedEarningsId) requireEquity(sql, portfolioId, *retainedEarningsId);

  // Each income and expense account's net debit over the year, turned around.
  std::vector<ledger::LineInput> lines;
  std::int64_t resultDebit = 0;  // the year's net debit: a loss is positive
  // One slot for the account id and two for the parts of the split sum, which are joined again for
  // each row.
  std::vector<SqlSlot> into(3);
  for (auto& slot : into) slot.kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT l.account_id, " + ledger::splitSumColumns("l.debit_cents - l.credit_cents") +
                 " FROM ledger_lines l JOIN ledger_accounts a ON a.id = l.account_id WHERE l.portfolio_id = :p "
                 "AND a.account_type IN ('revenue', 'cost_of_sales', 'expense') AND l.transaction_date >= :s "
                 "AND l.transaction_date <= :e GROUP BY l.account_id ORDER BY l.account_id",
             {portfolioId, period.startDate, period.endDate}, into, [&] {
               // A revenue account with 100000 more credit than debit gives net -100000 and is
               // debited 100000; an expense account with net 60000 is credited 60000. Each line
               // brings its account to zero for the year. Accounts already at zero get no line.
               const std::int64_t net = ledger::joinSplitSum(into[1].number, into[2].number);
               if (net == 0) return;
               resultDebit = ledger::clampedAdd(resultDebit, net);
               lines.push_back({into[0].number, "Year-end closing", net < 0 ? -net : 0, net > 0 ? net : 0, ""});
             });
  ClosedYear closed;
  // A year without balances to clear gets no entry and needs no equity account, but it is still
  // marked closed below.
  if (!lines.empty()) {
    const std::int64_t retained =
        retainedEarningsId ? *retainedEarningsId : equityAccountNamed(sql, portfolioId, "Retained Earnings", 3200);
    // Carries the difference that balances the entry. With the nets -100000 and 60000 the result
    // is -40000, a profit, so retained earnings are credited 40000 and both sides total 100000.
    // When income and expenses cancel out exactly, the lines already balance and this one is left
    // out.
    if (resultDebit != 0)
      lines.push_back({retained, "Result of FY" + period.name, resultDebit > 0 ? resultDebit : 0,
                       resultDebit < 0 ? -resultDebit : 0, ""});
    ledger::TransactionInput input;
    input.date = period.endDate;
    input.description = "Year-end closing FY" + period.name;
    input.reference = "CLOSE-" + period.name;
    input.status = "allocated";
    input.sourceType = "year_end_close";
    input.sourceId = std::to_string(period.id);
    input.lines = std::move(lines);
    closed.entry = ledger::createTransaction(sql, portfolioId, userId, input);
  }
  execute(sql, "UPDATE financial_periods SET status = 'closed', updated_at = :t WHERE id = :id AND portfolio_id = :p",
          {nowIso(), period.id, portfolioId});
  // Must follow the entry, which is dated on the very day that this call closes.
  books_closing::closeThrough(sql, portfolioId, userId, period.endDate);
  // Read again so that the caller sees the new status. The dereference relies on the row found at
  // the start of this function.
  closed.period = *financial_periods::forYear(sql, portfolioId, year);
  return closed;
}

ledger::Transaction postOpeningBalances(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                                        const std::string& date, std::vector<ledger::LineInput> lines) {
  // An opening entry counts as standing until another transaction of the portfolio names it in
  // reverses_id, so reversing it allows a new one. The portfolio id is bound twice, once for each
  // query level.
  if (selectNumber(sql,
                   "SELECT COUNT(*) FROM ledger_transactions t WHERE t.portfolio_id = :p AND t.source_type = "
                   "'opening_balance' AND NOT EXISTS (SELECT 1 FROM ledger_transactions r WHERE r.portfolio_id = :p2 "
                   "AND r.reverses_id = t.id)",
                   {portfolioId, portfolioId}) > 0)
    throw ApiError(409, "The opening balances are already posted. Reverse that entry to post them again.");
  if (lines.empty()) throw invalidField("entries", "Give at least one account's opening balance.");
  std::int64_t difference = 0;  // debits - credits of the lines given
  for (const auto& l : lines)
    difference = ledger::clampedAdd(difference, ledger::clampedSub(l.debitCents, l.creditCents));
  // With 50000 debited and 20000 credited the difference is 30000, so the equity account is
  // credited 30000. Lines that already balance add nothing, and the account is then neither looked
  // up nor created.
  if (difference != 0)
    lines.push_back({equityAccountNamed(sql, portfolioId, "Opening Balance Equity", 3900), "Opening balances",
                     difference < 0 ? -difference : 0, difference > 0 ? difference : 0, ""});
  ledger::TransactionInput input;
  input.date = date;
  input.description = "Opening balances";
  input.reference = "OPENING";
  input.status = "allocated";
  input.sourceType = "opening_balance";
  input.lines = std::move(lines);
  return ledger::createTransaction(sql, portfolioId, userId, input);
}

}  // namespace vessra::year_end
