#pragma once
// A business's bank accounts (current, savings, credit card, a gateway's clearing account),
// each tied to one ledger account that its statement lines post against.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::bank_accounts {

using nlohmann::json;

inline constexpr const char* kKinds[] = {"current", "savings", "credit_card", "gateway_clearing"};
bool isKind(const std::string& kind);

struct BankAccount {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::int64_t ledgerAccountId = 0;
  std::string name, kind, bankName, accountNumber, branchCode;
  std::optional<std::string> lastImportAt, lastReconciledDate;
  std::optional<std::string> columnMapping;  // JSON text: the general CSV reader's saved mapping
  std::int64_t version = 1;
  std::string createdAt, updatedAt;
  // Read with the record: the ledger account's code, name and balance (debits − credits),
  // and the sum and count of the statement lines imported so far.
  std::string ledgerAccountCode, ledgerAccountName;
  std::int64_t ledgerBalanceCents = 0;
  std::int64_t statementBalanceCents = 0;
  std::int64_t lineCount = 0, unmatchedCount = 0;
};

struct Fields {
  std::optional<std::string> name, kind, bankName, accountNumber, branchCode;
  std::optional<std::int64_t> ledgerAccountId;  // create: omitted makes a ledger account for it
  std::optional<std::string> columnMapping;
  bool clearColumnMapping = false;
};

json toJson(const BankAccount& a);

BankAccount require(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId);
std::vector<BankAccount> list(soci::session& sql, std::int64_t portfolioId);
// The account whose number is `accountNumber` (digits compared, spaces and dashes ignored).
std::optional<BankAccount> findByNumber(soci::session& sql, std::int64_t portfolioId, const std::string& accountNumber);

// Name and kind required. With a ledger account: it must be the portfolio's, active, an asset
// (a credit card: a liability or asset), and not tied to another bank account (409). Without
// one, a ledger account of the right type is made with the next free code.
BankAccount create(soci::session& sql, std::int64_t portfolioId, const Fields& fields);
// 409 when stale. The ledger account is not changed once lines are imported.
BankAccount update(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId,
                   std::optional<std::int64_t> version, const Fields& fields);

// Stamps an import and keeps the mapping it used, without raising the version (the editor of
// the account's details is not made stale by an import).
void noteImport(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId,
                const std::optional<std::string>& columnMapping);

}  // namespace vessra::bank_accounts
