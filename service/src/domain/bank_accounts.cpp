/*
 * Reads and writes bank accounts, each tied to one ledger account. require() and list() select
 * through columns() and kFrom, which work out balances and counts by subquery, and pass each row
 * through finish() to complete the ledger balance. create() and update() check the ledger account
 * before they write and then return the record as read back. update() goes by the record's
 * version, while noteImport() patches without one.
 */
#include "domain/bank_accounts.hpp"

#include <algorithm>
#include <cctype>

#include "domain/ledger_accounts.hpp"
#include "domain/ledger_sums.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::bank_accounts {
namespace {

// Until finish() has run, ledgerBalanceCents holds only the remainder part of the balance and
// ledgerBillions the rest, so a Row is not to be handed out as it is.
struct Row : BankAccount {
  std::int64_t ledgerBillions = 0;
};

// The ledger balance is summed in two parts, each line's quotient and remainder by 1000000000, so
// that neither sum grows as fast as the plain one. A single line of 2500000123 cents adds 2 to the
// first and 500000123 to the second. An account without lines gives 0, through COALESCE.
const RecordColumns<Row>& columns() {
  static const RecordColumns<Row> c = {
      {"b.id", &Row::id},
      {"b.portfolio_id", &Row::portfolioId},
      {"b.ledger_account_id", &Row::ledgerAccountId},
      {"b.name", &Row::name},
      {"b.kind", &Row::kind},
      {"b.bank_name", &Row::bankName},
      {"b.account_number", &Row::accountNumber},
      {"b.branch_code", &Row::branchCode},
      {"b.last_import_at", &Row::lastImportAt},
      {"b.last_reconciled_date", &Row::lastReconciledDate},
      {"b.column_mapping", &Row::columnMapping},
      {"b.version", &Row::version},
      {"b.created_at", &Row::createdAt},
      {"b.updated_at", &Row::updatedAt},
      {"a.account_code", &Row::ledgerAccountCode},
      {"a.account_name", &Row::ledgerAccountName},
      {"(SELECT CAST(COALESCE(SUM((l.debit_cents - l.credit_cents) / 1000000000), 0) AS BIGINT) FROM ledger_lines l "
       "WHERE l.account_id = b.ledger_account_id)",
       &Row::ledgerBillions},
      {"(SELECT CAST(COALESCE(SUM((l.debit_cents - l.credit_cents) % 1000000000), 0) AS BIGINT) FROM ledger_lines l "
       "WHERE l.account_id = b.ledger_account_id)",
       &Row::ledgerBalanceCents},
      {"(SELECT CAST(COALESCE(SUM(s.amount_cents), 0) AS BIGINT) FROM bank_statement_lines s WHERE s.bank_account_id = "
       "b.id)",
       &Row::statementBalanceCents},
      {"(SELECT COUNT(*) FROM bank_statement_lines s WHERE s.bank_account_id = b.id)", &Row::lineCount},
      {"(SELECT COUNT(*) FROM bank_statement_lines s WHERE s.bank_account_id = b.id AND s.status = 'unmatched')",
       &Row::unmatchedCount}};
  return c;
}

// The aliases b and a are the ones columns() uses. The join is an inner one, so a bank account is
// read only together with its ledger account.
const std::string kFrom = " FROM bank_accounts b JOIN ledger_accounts a ON a.id = b.ledger_account_id";

// Run it once per row: it overwrites the remainder with the joined balance, and a second run would
// add the high part again. The cast copies the BankAccount part and leaves ledgerBillions behind.
BankAccount finish(Row r) {
  r.ledgerBalanceCents = ledger::joinSplitSum(r.ledgerBillions, r.ledgerBalanceCents);
  return static_cast<BankAccount>(r);
}

// The cast is needed because std::isdigit is undefined for negative values, which a plain char can
// hold in non-ASCII text.
std::string digits(const std::string& text) {
  std::string out;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) out += c;
  return out;
}

RowRef row(std::int64_t portfolioId, std::int64_t id) {
  return {"bank_accounts", id, portfolioId, "Bank account not found"};
}

// The type given to a ledger account made here. checkLedgerAccount() is wider: it also lets a
// credit card use an asset account.
std::string ledgerTypeFor(const std::string& kind) { return kind == "credit_card" ? "liability" : "asset"; }

// selfId leaves the bank account being edited out of the search for another user of the ledger
// account; create() has no id yet and passes 0.
void checkLedgerAccount(soci::session& sql, std::int64_t portfolioId, std::int64_t ledgerAccountId,
                        const std::string& kind, std::int64_t selfId) {
  std::optional<ledger::Account> account;
  // The lookup's own error is replaced by one on the ledger_account_id field, so the caller learns
  // which input was wrong.
  try {
    account = ledger::requireAccount(sql, portfolioId, ledgerAccountId);
  } catch (const ApiError&) {
    throw invalidField("ledger_account_id", "The ledger account does not exist in this business.");
  }
  if (!account->isActive) throw invalidField("ledger_account_id", "The ledger account is not active.");
  // An asset fits every kind, a liability only a credit card, and any other type none.
  bool fits = account->type == "asset" || (kind == "credit_card" && account->type == "liability");
  if (!fits)
    throw invalidField("ledger_account_id", kind == "credit_card"
                                                ? "A credit card's ledger account must be a liability or an asset."
                                                : "A bank account's ledger account must be an asset account.");
  if (selectNumber(
          sql, "SELECT COUNT(*) FROM bank_accounts WHERE portfolio_id = :p AND ledger_account_id = :a AND id <> :id",
          {portfolioId, ledgerAccountId, selfId}) > 0)
    throw ApiError(409, "Another bank account already uses this ledger account.",
                   {{"ledger_account_id", json::array({"Another bank account already uses this ledger account."})}});
}

// The first free code counting up from the bank range of the account type.
std::int64_t makeLedgerAccount(soci::session& sql, std::int64_t portfolioId, const Fields& f) {
  // With 1110 and 1111 taken, an asset account gets 1112. Any account of the portfolio with the
  // code counts as taking it, active or not. Kind and name are dereferenced, so both must be set.
  std::int64_t code = ledgerTypeFor(*f.kind) == "asset" ? 1110 : 2110;
  while (selectNumber(sql, "SELECT COUNT(*) FROM ledger_accounts WHERE portfolio_id = :p AND account_code = :c",
                      {portfolioId, std::to_string(code)}) > 0)
    ++code;
  ledger::AccountFields a;
  a.code = std::to_string(code);
  a.name = *f.name;
  a.type = ledgerTypeFor(*f.kind);
  a.description = "Bank account";
  a.isActive = true;
  return ledger::createAccount(sql, portfolioId, a).id;
}

// Fields left unset stay out of the statement and keep their stored value. A new column mapping
// wins over the flag that clears it.
Columns changed(const Fields& f) {
  Columns c;
  c.setIf("name", f.name).setIf("kind", f.kind).setIf("bank_name", f.bankName);
  c.setIf("account_number", f.accountNumber).setIf("branch_code", f.branchCode);
  c.setIf("ledger_account_id", f.ledgerAccountId);
  if (f.columnMapping) c.set("column_mapping", *f.columnMapping);
  else if (f.clearColumnMapping) c.set("column_mapping", nullptr);
  return c;
}

}  // namespace

bool isKind(const std::string& kind) {
  return std::any_of(std::begin(kKinds), std::end(kKinds), [&](const char* k) { return kind == k; });
}

json toJson(const BankAccount& a) {
  auto opt = [](const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); };
  json mapping = nullptr;
  // Parsing without exceptions yields a discarded value for broken text, which becomes null below,
  // so one unreadable mapping does not fail a whole reply.
  if (a.columnMapping) mapping = json::parse(*a.columnMapping, nullptr, false);
  if (mapping.is_discarded()) mapping = nullptr;
  return {{"id", a.id},
          {"portfolio_id", a.portfolioId},
          {"ledger_account_id", a.ledgerAccountId},
          {"ledger_account_code", a.ledgerAccountCode},
          {"ledger_account_name", a.ledgerAccountName},
          {"name", a.name},
          {"kind", a.kind},
          {"bank_name", a.bankName},
          {"account_number", a.accountNumber},
          {"branch_code", a.branchCode},
          {"last_import_at", opt(a.lastImportAt)},
          {"last_reconciled_date", opt(a.lastReconciledDate)},
          {"column_mapping", mapping},
          {"ledger_balance", money::centsText(a.ledgerBalanceCents)},
          {"statement_balance", money::centsText(a.statementBalanceCents)},
          {"line_count", a.lineCount},
          {"unmatched_count", a.unmatchedCount},
          {"version", a.version},
          {"created_at", a.createdAt},
          {"updated_at", a.updatedAt}};
}

// The portfolio is part of the condition, so an account of another portfolio is reported just like
// one that does not exist.
BankAccount require(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId) {
  return finish(
      requireRow(columns().one(sql, kFrom + " WHERE b.id = :id AND b.portfolio_id = :p", {bankAccountId, portfolioId}),
                 "Bank account not found"));
}

std::vector<BankAccount> list(soci::session& sql, std::int64_t portfolioId) {
  std::vector<BankAccount> out;
  for (auto& r : columns().all(sql, kFrom + " WHERE b.portfolio_id = :p ORDER BY b.name, b.id", {portfolioId}))
    out.push_back(finish(std::move(r)));
  return out;
}

std::optional<BankAccount> findByNumber(soci::session& sql, std::int64_t portfolioId,
                                        const std::string& accountNumber) {
  // "12-34 56" and "123456" compare equal. Fewer than four digits match nothing, which also covers
  // an empty number; where two accounts share the digits, the first in list() order is returned.
  const std::string wanted = digits(accountNumber);
  if (wanted.size() < 4) return std::nullopt;
  for (auto& a : list(sql, portfolioId)) {
    const std::string have = digits(a.accountNumber);
    if (!have.empty() && have == wanted) return a;
  }
  return std::nullopt;
}

// The ledger account comes first because the new record stores its id. Both branches read
// fields.kind, and the second also fields.name, without testing them.
BankAccount create(soci::session& sql, std::int64_t portfolioId, const Fields& fields) {
  Fields f = fields;
  if (f.ledgerAccountId) checkLedgerAccount(sql, portfolioId, *f.ledgerAccountId, *f.kind, 0);
  else f.ledgerAccountId = makeLedgerAccount(sql, portfolioId, f);
  Columns values = changed(f);
  values.set("portfolio_id", portfolioId);
  return require(sql, portfolioId, insertRecord(sql, "bank_accounts", std::move(values)));
}

BankAccount update(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId,
                   std::optional<std::int64_t> version, const Fields& fields) {
  BankAccount stored = require(sql, portfolioId, bankAccountId);
  checkVersion(stored.version, version, "bank account");
  // The kind as it will be after the update, so a change of kind and ledger account together is
  // judged by the new pair.
  const std::string kind = fields.kind.value_or(stored.kind);
  // Sending the stored ledger account again is no change and passes even when lines are imported.
  if (fields.ledgerAccountId && *fields.ledgerAccountId != stored.ledgerAccountId) {
    if (stored.lineCount > 0)
      throw invalidField("ledger_account_id",
                         "Statement lines are imported into this bank account, so its ledger account cannot change.");
    checkLedgerAccount(sql, portfolioId, *fields.ledgerAccountId, kind, bankAccountId);
  } else if (fields.kind && *fields.kind != stored.kind) {
    // A new kind can make the present ledger account unfit: a credit card on a liability account
    // cannot become a savings account.
    checkLedgerAccount(sql, portfolioId, stored.ledgerAccountId, kind, bankAccountId);
  }
  applyVersionedPatch(sql, row(portfolioId, bankAccountId), changed(fields), *version, "bank account");
  return require(sql, portfolioId, bankAccountId);
}

// Without a mapping, the one saved earlier is kept.
void noteImport(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId,
                const std::optional<std::string>& columnMapping) {
  Columns c;
  c.set("last_import_at", nowIso());
  if (columnMapping) c.set("column_mapping", *columnMapping);
  applyPatch(sql, row(portfolioId, bankAccountId), c);
}

}  // namespace vessra::bank_accounts
