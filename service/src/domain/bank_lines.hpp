#pragma once
// The lines of a bank account's statements, as the bank gave them: signed from the business's
// side (+ money in, − money out). An imported line is 'unmatched' and posts nothing; allocating
// it to an account (or matching it to a document) posts its one ledger entry.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/paging.hpp"

namespace vessra::bank_lines {

using nlohmann::json;

inline constexpr const char* kStatuses[] = {"unmatched", "allocated", "matched", "excluded"};
bool isStatus(const std::string& status);

struct Line {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::int64_t bankAccountId = 0;
  std::optional<std::int64_t> importBatchId;
  std::string lineDate;
  std::int64_t amountCents = 0;
  std::string description, reference;
  std::optional<std::int64_t> balanceCents;
  std::string status = "unmatched";
  std::optional<std::int64_t> ledgerTransactionId;
  std::string createdAt, updatedAt;
};

struct NewLine {
  std::string lineDate;  // YYYY-MM-DD
  std::int64_t amountCents = 0;
  std::string description, reference;
  std::optional<std::int64_t> balanceCents;
};

json toJson(const Line& l);

// Writes the lines as 'unmatched' in the caller's transaction; returns their ids in order.
// Prepared once and bound per line, so tens of thousands of lines take well under a second.
std::vector<std::int64_t> insertLines(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId,
                                      std::optional<std::int64_t> importBatchId, const std::vector<NewLine>& lines);

Line require(soci::session& sql, std::int64_t portfolioId, std::int64_t lineId);

struct Query {
  std::int64_t bankAccountId = 0;
  std::string status;  // "" = every status
  std::optional<std::int64_t> importBatchId;
  paging::Page page;
};
// {lines, total, pagination}: oldest date first, as on the statement.
json list(soci::session& sql, std::int64_t portfolioId, const Query& query);

// Posts the line against `accountId`: money in Dr the bank's ledger account, Cr the account;
// money out the other way; source type "bank_line", source id the line's id, dated the line's
// date. Marks it 'allocated' with the posting. 409 when the line is not unmatched; 422 for the
// bank's own ledger account or an account that is not an active one of the business.
Line allocate(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t lineId,
              std::int64_t accountId, const std::string& description);

// Undoes an allocation: posts the reversal of the line's posting (dated `date`, default today)
// and makes the line 'unmatched' again, to be allocated anew. 409 for a line not allocated (a
// matched line is undone through its match) or one inside a finished reconciliation.
Line unallocate(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t lineId,
                const std::string& date);

// After a posting of source type "bank_line" is reversed, from here or from the ledger: its
// line is unmatched again.
void postingReversed(soci::session& sql, std::int64_t portfolioId, std::int64_t transactionId);

}  // namespace vessra::bank_lines
