/*
 * Turns an unmatched statement line into one ledger transaction with a bank side and a line for
 * each share, then marks the statement line allocated. All checks on the line and its shares come
 * before the first write. The transaction is created first because the statement line stores its
 * id. post() opens no database transaction, so the caller's has to cover both writes for a late
 * failure to undo them together.
 */
#include "domain/bank_allocation.hpp"

#include "core/api_error.hpp"
#include "domain/bank_accounts.hpp"
#include "domain/ledger_transactions.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra::bank_allocation {

bank_lines::Line post(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t lineId,
                      const std::vector<Share>& shares, const std::string& description) {
  bank_lines::Line line = bank_lines::require(sql, portfolioId, lineId);
  if (line.status != "unmatched") throw ApiError(409, "This statement line is already " + line.status + ".");
  // Amounts are handled without sign from here on; the sign of line.amountCents only picks the
  // debit or credit side.
  const std::int64_t cents = line.amountCents < 0 ? -line.amountCents : line.amountCents;
  if (cents == 0) throw ApiError(422, "A line of no amount has nothing to post.");
  auto bank = bank_accounts::require(sql, portfolioId, line.bankAccountId);
  std::int64_t total = 0;
  for (const auto& s : shares) {
    if (s.cents <= 0) throw invalidField("shares", "Every share of the line must be more than zero.");
    if (s.accountId == bank.ledgerAccountId)
      throw invalidField("account_id", "Choose an account other than the bank's own ledger account.");
    total += s.cents;
  }
  // A line of -10000 needs shares such as 6000 and 4000. Equal totals are what makes the entry
  // balance.
  if (shares.empty() || total != cents) throw invalidField("shares", "The shares must add up to the line's amount.");
  const std::string what = description.empty() ? line.description : description;
  std::vector<ledger::LineInput> lines;
  // For a line of +10000 the bank is debited 10000 and the shares are credited; for -10000 the
  // sides swap.
  ledger::LineInput bankSide;
  bankSide.accountId = bank.ledgerAccountId;
  bankSide.description = what;
  (line.amountCents > 0 ? bankSide.debitCents : bankSide.creditCents) = cents;
  lines.push_back(bankSide);
  for (const auto& s : shares) {
    ledger::LineInput other;
    other.accountId = s.accountId;
    other.description = what;
    (line.amountCents > 0 ? other.creditCents : other.debitCents) = s.cents;
    // Money out with an input VAT code is a purchase: its VAT is split off and reported. Money
    // in is a sale or a refund, whose VAT belongs on the invoice or credit note it settles.
    if (line.amountCents < 0) other.vatCode = s.vatCode;
    lines.push_back(other);
  }
  ledger::TransactionInput in;
  in.date = line.lineDate;
  in.description = what.empty() ? "Bank line" : what;
  in.reference = line.reference;
  in.status = "allocated";
  in.sourceType = "bank_line";
  in.sourceId = std::to_string(line.id);
  in.lines = lines;
  auto posted = ledger::createTransaction(sql, portfolioId, userId, in);
  // The status is tested again in the UPDATE, since another session may have taken the line after
  // it was read above. No row changed means exactly that, and the throw reports it.
  if (execute(sql,
              "UPDATE bank_statement_lines SET status = 'allocated', ledger_transaction_id = :t, updated_at = :u "
              "WHERE id = :id AND portfolio_id = :p AND status = 'unmatched'",
              {posted.id, nowIso(), lineId, portfolioId}) == 0)
    throw ApiError(409, "This statement line was changed elsewhere. Reload to see the latest version.");
  return bank_lines::require(sql, portfolioId, lineId);
}

}  // namespace vessra::bank_allocation
