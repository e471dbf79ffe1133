#pragma once
// The chart of accounts of a portfolio's ledger: accounts with a code unique in the
// portfolio, one of six types, and a balance the service computes from the postings.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::ledger {

using nlohmann::json;

// The six account types, in the order the chart lists them.
const std::vector<std::string>& accountTypes();
bool isAccountType(const std::string& type);

struct Account {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string code, name, type;
  std::optional<std::int64_t> parentId;
  std::string description;
  bool isActive = true;
  std::int64_t balanceCents = 0;  // Σ debits − Σ credits of its postings
  // The store reads the balance as two sums that cannot overflow (domain/ledger_sums.hpp), the
  // whole billions here and the rest in balanceCents, and joins them into balanceCents.
  std::int64_t balanceBillions = 0;
  std::string createdAt, updatedAt;
  std::int64_t version = 1;
};

struct AccountFields {
  std::optional<std::string> code, name, type, description;
  std::optional<std::int64_t> parentId;
  bool clearParent = false;  // parent_account_id sent as null
  std::optional<bool> isActive;
};

json toJson(const Account& a);

Account requireAccount(soci::session& sql, std::int64_t portfolioId, std::int64_t accountId);
std::vector<Account> listAccounts(soci::session& sql, std::int64_t portfolioId);

// Code, name and type are required; a code already used in the portfolio is 409.
Account createAccount(soci::session& sql, std::int64_t portfolioId, const AccountFields& fields);
// 409 when the account has changed since the editor loaded `version`; 422 for a new type on an
// account with postings.
Account updateAccount(soci::session& sql, std::int64_t portfolioId, std::int64_t accountId,
                      std::optional<std::int64_t> version, const AccountFields& fields);
// Refused (409) while any posting names the account.
void removeAccount(soci::session& sql, std::int64_t portfolioId, std::int64_t accountId);

// {accounts, grouped_accounts, total, pagination}.
json accountsReply(const std::vector<Account>& accounts);

// Signed balances (debits − credits) summed per account type, and the trial balance over
// every posting of the portfolio: {balances: {type: text}, trial_balance: {...}}.
json balancesByType(soci::session& sql, std::int64_t portfolioId);

}  // namespace vessra::ledger
