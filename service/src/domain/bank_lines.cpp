/*
 * Keeps the statement lines of a bank account in one table and moves them between 'unmatched' and
 * 'allocated' as ledger entries are posted and reversed. Lines arrive in bulk through insertLines
 * and are read back through one shared column map. allocate posts to the ledger first and then
 * claims the row; unallocate only asks for the reversal, and the row is freed by postingReversed.
 * Nothing here opens a transaction, so a caller that needs several steps to stand or fall together
 * must hold one.
 */
#include "domain/bank_lines.hpp"

#include <algorithm>

#include "domain/bank_accounts.hpp"
#include "domain/ledger_transactions.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::bank_lines {
namespace {

// Both readers pass SQL that starts at FROM, so the selected columns come from this map. A field
// added to Line but not listed here keeps its default after a read.
const RecordColumns<Line>& columns() {
  static const RecordColumns<Line> c = {{"id", &Line::id},
                                        {"portfolio_id", &Line::portfolioId},
                                        {"bank_account_id", &Line::bankAccountId},
                                        {"import_batch_id", &Line::importBatchId},
                                        {"line_date", &Line::lineDate},
                                        {"amount_cents", &Line::amountCents},
                                        {"description", &Line::description},
                                        {"reference", &Line::reference},
                                        {"balance_cents", &Line::balanceCents},
                                        {"status", &Line::status},
                                        {"ledger_transaction_id", &Line::ledgerTransactionId},
                                        {"created_at", &Line::createdAt},
                                        {"updated_at", &Line::updatedAt}};
  return c;
}

}  // namespace

// Compares text exactly, so case matters and "" is not a status, although Query takes it to mean
// no filter.
bool isStatus(const std::string& status) {
  return std::any_of(std::begin(kStatuses), std::end(kStatuses), [&](const char* s) { return status == s; });
}

// Absent optionals go out as null instead of being dropped, so a reader finds the same keys on
// every line.
json toJson(const Line& l) {
  return {{"id", l.id},
          {"portfolio_id", l.portfolioId},
          {"bank_account_id", l.bankAccountId},
          {"import_batch_id", l.importBatchId ? json(*l.importBatchId) : json(nullptr)},
          {"line_date", l.lineDate},
          {"amount", money::centsText(l.amountCents)},
          {"description", l.description},
          {"reference", l.reference},
          {"balance", l.balanceCents ? json(money::centsText(*l.balanceCents)) : json(nullptr)},
          {"status", l.status},
          {"ledger_transaction_id", l.ledgerTransactionId ? json(*l.ledgerTransactionId) : json(nullptr)},
          {"created_at", l.createdAt},
          {"updated_at", l.updatedAt}};
}

// The id at position i belongs to lines[i], and an empty list writes nothing. Duplicates and zero
// amounts are not looked for here.
std::vector<std::int64_t> insertLines(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId,
                                      std::optional<std::int64_t> importBatchId, const std::vector<NewLine>& lines) {
  std::vector<std::int64_t> ids;
  ids.reserve(lines.size());
  // Taken once, so all lines of a call share the same created and updated time.
  const std::string now = nowIso();
  // One statement text for every line: the store keeps it prepared and binds each line anew.
  const std::string text =
      "INSERT INTO bank_statement_lines (portfolio_id, bank_account_id, import_batch_id, line_date, amount_cents, "
      "description, reference, balance_cents, status, created_at, updated_at) VALUES (:p, :b, :i, :d, :a, :t, :r, "
      ":bal, 'unmatched', :c, :u) RETURNING id";
  // The values carry no names: their order must follow the placeholders in the text, from :p to
  // :u.
  for (const auto& l : lines)
    ids.push_back(insertReturning(sql, text,
                                  {portfolioId, bankAccountId, nullable(importBatchId), l.lineDate, l.amountCents,
                                   l.description, l.reference, nullable(l.balanceCents), now, now}));
  return ids;
}

// The portfolio is part of the condition, so another portfolio's line gets the same answer as a
// missing one.
Line require(soci::session& sql, std::int64_t portfolioId, std::int64_t lineId) {
  return requireRow(
      columns().one(sql, " FROM bank_statement_lines WHERE id = :id AND portfolio_id = :p", {lineId, portfolioId}),
      "Statement line not found");
}

json list(soci::session& sql, std::int64_t portfolioId, const Query& q) {
  // These two values must stay first, matching :p and :b in the base text; the filters append
  // theirs behind them.
  BoundQuery where;
  where.values = {portfolioId, q.bankAccountId};
  if (!q.status.empty()) where.add("status = :s", {q.status});
  if (q.importBatchId) where.add("import_batch_id = :ib", {*q.importBatchId});
  const std::string base = " FROM bank_statement_lines WHERE portfolio_id = :p AND bank_account_id = :b" + where.where;
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + base, where.values);
  // The count has no LIMIT or OFFSET, so the paging values go into a copy.
  SqlValues values = where.values;
  values.emplace_back(q.page.perPage);
  values.emplace_back(q.page.offset());
  // The id settles the order within a day; without it, lines of one date could repeat or vanish
  // between pages.
  auto lines = columns().all(sql, base + " ORDER BY line_date, id LIMIT :lim OFFSET :off", values);
  return wire::listReply("lines", lines, q.page, total);
}

// The entry is posted before the row is claimed, so the final 409 relies on the caller rolling
// back to remove that posting.
Line allocate(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t lineId,
              std::int64_t accountId, const std::string& description) {
  Line line = require(sql, portfolioId, lineId);
  if (line.status != "unmatched") throw ApiError(409, "This statement line is already " + line.status + ".");
  if (line.amountCents == 0) throw ApiError(422, "A line of no amount has nothing to post.");
  auto bank = bank_accounts::require(sql, portfolioId, line.bankAccountId);
  // With the same account on both sides, the entry would cancel itself out.
  if (accountId == bank.ledgerAccountId)
    throw invalidField("account_id", "Choose an account other than the bank's own ledger account.");
  // The ledger sides take positive amounts; the sign only decides which side is debited.
  const std::int64_t cents = line.amountCents < 0 ? -line.amountCents : line.amountCents;
  const std::string what = description.empty() ? line.description : description;
  ledger::LineInput bankSide, other;
  bankSide.accountId = bank.ledgerAccountId;
  other.accountId = accountId;
  bankSide.description = other.description = what;
  // An amount of 12550 debits the bank 12550 and credits the other account; -4000 credits the bank
  // 4000 and debits the other.
  if (line.amountCents > 0) bankSide.debitCents = other.creditCents = cents;
  else bankSide.creditCents = other.debitCents = cents;
  ledger::TransactionInput in;
  in.date = line.lineDate;
  in.description = what;
  in.reference = line.reference;
  in.status = "allocated";
  in.sourceType = "bank_line";
  in.sourceId = std::to_string(line.id);
  in.lines = std::vector<ledger::LineInput>{bankSide, other};
  auto posted = ledger::createTransaction(sql, portfolioId, userId, in);
  // Only an unmatched line changes, so two allocations of one line can never both post.
  if (execute(sql,
              "UPDATE bank_statement_lines SET status = 'allocated', ledger_transaction_id = :t, updated_at = :u "
              "WHERE id = :id AND portfolio_id = :p AND status = 'unmatched'",
              {posted.id, nowIso(), lineId, portfolioId}) == 0)
    throw ApiError(409, "This statement line was changed elsewhere. Reload to see the latest version.");
  // Read again because the copy above still has the old status and no transaction id.
  return require(sql, portfolioId, lineId);
}

Line unallocate(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t lineId,
                const std::string& date) {
  Line line = require(sql, portfolioId, lineId);
  // The id is tested along with the status because it is dereferenced below.
  if (line.status != "allocated" || !line.ledgerTransactionId)
    throw ApiError(409, line.status == "matched"
                            ? "This statement line is matched to a document: undo the match instead."
                            : "This statement line is not allocated.");
  // ISO dates sort as text, so the later one wins: a date before the line's, or an empty one,
  // gives the line's own date.
  ledger::reverseTransaction(sql, portfolioId, userId, *line.ledgerTransactionId, std::max(date, line.lineDate),
                             "Allocation undone: " + line.description);
  return require(sql, portfolioId, lineId);
}

// Finds the line by its posting, so a transaction that belongs to no allocated line changes
// nothing, and neither does a second call. Matched lines keep their link.
void postingReversed(soci::session& sql, std::int64_t portfolioId, std::int64_t transactionId) {
  execute(sql,
          "UPDATE bank_statement_lines SET status = 'unmatched', ledger_transaction_id = NULL, updated_at = :u "
          "WHERE portfolio_id = :p AND ledger_transaction_id = :t AND status = 'allocated'",
          {nowIso(), portfolioId, transactionId});
}

}  // namespace vessra::bank_lines
