#pragma once
// Reconciling a bank account's ledger with its statement: up to a statement date, the ledger
// lines the statement shows are ticked until the reconciled balance equals the statement's
// closing balance. A finished reconciliation locks its lines: their transactions are neither
// changed nor reversed until the latest reconciliation is undone.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::bank_reconciliations {

using nlohmann::json;

struct Reconciliation {
  std::int64_t id = 0;
  std::int64_t bankAccountId = 0;
  std::string statementDate;
  std::int64_t closingCents = 0, openingCents = 0;
  std::string status;  // open, finished, undone
  std::optional<std::string> finishedAt, undoneAt;
  std::optional<std::int64_t> finishedBy;
  std::int64_t version = 1;
  std::string createdAt, updatedAt;
};

json toJson(const Reconciliation& r);

Reconciliation require(soci::session& sql, std::int64_t portfolioId, std::int64_t reconciliationId);
// Newest first.
std::vector<Reconciliation> forAccount(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId);

// Opens one for the account (409 while another is open; 422 for a date not after the last
// reconciled date). Its opening balance is what the account's finished reconciliations ticked.
Reconciliation start(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId,
                     const std::string& statementDate, std::int64_t closingCents);
// Changes the statement date or closing balance of an open one (409 when stale or finished);
// lines ticked after a new, earlier date are unticked.
Reconciliation update(soci::session& sql, std::int64_t portfolioId, std::int64_t reconciliationId,
                      std::optional<std::int64_t> version, const std::optional<std::string>& statementDate,
                      const std::optional<std::int64_t>& closingCents);

// {reconciliation, lines, summary}: the account's ledger lines up to the statement date not
// reconciled before, each with `ticked`; summary {opening, ticked, closing, difference}.
json view(soci::session& sql, std::int64_t portfolioId, std::int64_t reconciliationId);

// Ticks or unticks ledger lines (422 for a line not offered); raises the version.
void tick(soci::session& sql, std::int64_t portfolioId, std::int64_t reconciliationId,
          std::optional<std::int64_t> version, const std::vector<std::int64_t>& lineIds, bool ticked);

// Only at a difference of zero (422 naming it): stores it finished, sets the account's last
// reconciled date.
Reconciliation finish(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t reconciliationId,
                      std::optional<std::int64_t> version);
// The account's latest finished reconciliation only (409 otherwise): its lines are released and
// the last reconciled date goes back to the one before. An open one is cancelled the same way.
Reconciliation undo(soci::session& sql, std::int64_t portfolioId, std::int64_t reconciliationId);

// 409 when a line of the transaction belongs to a finished reconciliation.
void checkUnlocked(soci::session& sql, std::int64_t portfolioId, std::int64_t transactionId);

// {as_at, lines, totals {receipts, payments, net, count}}: the account's ledger lines dated up
// to `asAt` that no finished reconciliation holds.
json unreconciled(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId, const std::string& asAt);
std::string unreconciledCsv(const json& report);

}  // namespace vessra::bank_reconciliations
