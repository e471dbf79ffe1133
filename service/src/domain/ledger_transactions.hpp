#pragma once
// Double-entry transactions of a portfolio's ledger: a header with two or more journal lines
// that post to the portfolio's active accounts and balance to the cent. Every create,
// update and delete writes the lines in one transaction and appends an audit record.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/paging.hpp"

namespace vessra::ledger {

using nlohmann::json;

// Bounds that keep every sum far inside 64 bits.
inline constexpr std::int64_t kMaxLineCents = 100'000'000'000;  // R 1 000 000 000.00
inline constexpr std::size_t kMaxLines = 1000;

struct Line {
  std::int64_t id = 0;
  std::int64_t transactionId = 0;
  std::int64_t accountId = 0;
  std::int64_t lineNo = 0;
  std::string description;
  std::int64_t debitCents = 0, creditCents = 0;
  std::string accountCode, accountName;
  // A line split by its input VAT code keeps the code; the VAT line split off it is marked "@" + code.
  std::string vatCode;
};

struct Transaction {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string date, description, reference, status, sourceType, sourceId;
  std::optional<std::int64_t> createdBy;
  std::string createdAt, updatedAt;
  std::int64_t version = 1;
  std::optional<std::int64_t> reversesId;    // a reversing entry: the transaction it reverses
  std::optional<std::int64_t> reversedById;  // the entry that reverses this one, if any
  std::vector<Line> lines;
};

struct LineInput {
  std::int64_t accountId = 0;
  std::string description;
  std::int64_t debitCents = 0, creditCents = 0;
  // An input VAT code: the amount includes VAT, which is split off to the VAT input account
  // and recorded for the VAT return. "@" + code marks a VAT line split off before (read only).
  std::string vatCode;
};

struct TransactionInput {
  std::optional<std::string> date, description, reference, status, sourceType, sourceId;
  std::optional<std::vector<LineInput>> lines;  // given: replaces every line
  std::optional<std::int64_t> reversesId;       // set by reverseTransaction only
};

json toJson(const Transaction& t);

// Source types of postings that a document or a bookkeeping action made. They are changed
// only through what made them, never edited or deleted as ledger transactions.
inline const std::vector<std::string> kSourceTypes = {
    "invoice",         "payment",        "credit",   "payroll_run",    "payroll_payment", "opening_receivable",
    "opening_balance", "year_end_close", "reversal", "gateway_payout", "credit_note",     "bank_line",
    "emp201",          "emp201_payment"};
// Source types a person or an import may give a transaction they enter.
inline constexpr const char* kEnteredSourceTypes[] = {"manual", "import"};
bool isSourcePosting(const std::string& sourceType);

Transaction requireTransaction(soci::session& sql, std::int64_t portfolioId, std::int64_t transactionId);

// 422 when the lines do not post: fewer than two (an unallocated transaction may have none),
// an amount on both sides or neither, debits and credits that differ by any cent, or an
// account that is not one of the portfolio's active accounts.
void checkLines(soci::session& sql, std::int64_t portfolioId, const std::vector<LineInput>& lines,
                const std::string& status);

// The lines with each input VAT code split into the net on its account and the VAT (half-up,
// gross x rate / (100 + rate)) on the VAT input account; VAT lines split off before are
// dropped first, so a saved transaction re-sent as it was read splits once. 422 on
// entries.N.vat_code for an unknown or sales code.
std::vector<LineInput> splitInputVat(soci::session& sql, std::int64_t portfolioId, const std::string& date,
                                     const std::vector<LineInput>& lines);

Transaction createTransaction(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                              const TransactionInput& input);
// Every write below refuses (422) a date on or before the date the books are closed up to
// (books_closing), the stored date as well as a new one. Update, convert and remove refuse
// (422) a source posting.
// Both refuse (409) a transaction changed since the editor loaded `version`; the lines are
// replaced in the same transaction as the version's rise.
Transaction updateTransaction(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                              std::int64_t transactionId, std::optional<std::int64_t> version,
                              const TransactionInput& input);
// Posts an (unallocated) transaction with the given lines: it becomes allocated.
Transaction convertTransaction(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                               std::int64_t transactionId, std::optional<std::int64_t> version, TransactionInput input);
void removeTransaction(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t transactionId);

// Posts, dated `date`, the entry that undoes an allocated transaction (every line on the other
// side), linked to it and of source type "reversal". 409 when it is already reversed; 422 for a
// reversing entry, an unallocated transaction, or a date before the original's.
Transaction reverseTransaction(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                               std::int64_t transactionId, const std::string& date,
                               const std::optional<std::string>& description);

struct TransactionQuery {
  std::string status;              // "", "allocated" or "unallocated"
  std::string startDate, endDate;  // inclusive YYYY-MM-DD bounds, "" = open
  std::string search;              // description or reference
  paging::Page page;
};

// {transactions, total, pagination}: newest date first, each with its lines.
json listTransactions(soci::session& sql, std::int64_t portfolioId, const TransactionQuery& query);

// {entries, total, pagination}: single postings, newest first.
json listJournalEntries(soci::session& sql, std::int64_t portfolioId, const paging::Page& page);

// {audit: [{id, transaction_id, action, user_id, before, after, created_at}]}, oldest first.
json auditTrail(soci::session& sql, std::int64_t portfolioId, std::int64_t transactionId);

}  // namespace vessra::ledger
