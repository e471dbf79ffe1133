/*
 * Stores a portfolio's ledger accounts and derives their balances from the posted lines. Reads go
 * through one column map that fetches a balance in two parts, which are joined before an account
 * leaves this code. Create and update run their checks first, then write the changed columns and
 * read the account back, so the result carries what the database holds. The same split sums feed
 * the totals per account type and the trial balance.
 */
#include "domain/ledger_accounts.hpp"

#include <algorithm>

#include "domain/ledger_sums.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"

namespace vessra::ledger {
namespace {

// The balance is read with the account, from its postings, so it can never drift from them.
const RecordColumns<Account>& columns() {
  // A balance is summed as two halves, billions and the remainder, so that neither sum comes near
  // the BIGINT limit as a plain sum of large postings could. A posting of 2500000000 cents adds 2
  // to the first and 500000000 to the second. COALESCE turns the missing sum of an account without
  // postings into 0. Both halves must keep the same line filter, or the joined balance is wrong.
  static const RecordColumns<Account> c = {
      {"id", &Account::id},
      {"portfolio_id", &Account::portfolioId},
      {"account_code", &Account::code},
      {"account_name", &Account::name},
      {"account_type", &Account::type},
      {"parent_account_id", &Account::parentId},
      {"description", &Account::description},
      {"is_active", &Account::isActive},
      {"(SELECT CAST(COALESCE(SUM((l.debit_cents - l.credit_cents) / 1000000000), 0) AS BIGINT) FROM ledger_lines l "
       "WHERE l.account_id = ledger_accounts.id)",
       &Account::balanceBillions},
      {"(SELECT CAST(COALESCE(SUM((l.debit_cents - l.credit_cents) % 1000000000), 0) AS BIGINT) FROM ledger_lines l "
       "WHERE l.account_id = ledger_accounts.id)",
       &Account::balanceCents},
      {"created_at", &Account::createdAt},
      {"updated_at", &Account::updatedAt},
      {"version", &Account::version}};
  return c;
}

// Until this has run, balanceCents holds just the remainder half, so an account read through
// columns() must pass here before toJson prints it. The billions are zeroed because they are now
// part of balanceCents.
Account joinBalance(Account a) {
  a.balanceCents = joinSplitSum(a.balanceBillions, a.balanceCents);
  a.balanceBillions = 0;
  return a;
}

// Update and delete both address their row through this, so the portfolio goes with the account id
// in each write.
RowRef row(std::int64_t portfolioId, std::int64_t accountId) {
  return {"ledger_accounts", accountId, portfolioId, "Account not found"};
}

// The account named by exceptId is left out of the count, so an update may send its own unchanged
// code. The same code in another portfolio is no conflict.
void checkCodeFree(soci::session& sql, std::int64_t portfolioId, const std::string& code, std::int64_t exceptId) {
  if (selectNumber(sql,
                   "SELECT COUNT(*) FROM ledger_accounts WHERE portfolio_id = :p AND account_code = :c AND id <> :id",
                   {portfolioId, code, exceptId}) > 0)
    throw ApiError(409, "The account code " + code + " is already in use.",
                   {{"account_code", json::array({"The account code " + code + " is already in use."})}});
}

// No parent in the fields means nothing to check. A parent in another portfolio gets the same
// answer as one that does not exist.
void checkParent(soci::session& sql, std::int64_t portfolioId, const AccountFields& f, std::int64_t selfId) {
  if (!f.parentId) return;
  if (*f.parentId == selfId) throw invalidField("parent_account_id", "An account cannot be its own parent.");
  if (selectNumber(sql, "SELECT COUNT(*) FROM ledger_accounts WHERE id = :id AND portfolio_id = :p",
                   {*f.parentId, portfolioId}) == 0)
    throw invalidField("parent_account_id", "The parent account does not exist in this portfolio.");
}

// Fields left unset add no column, so a patch leaves them as stored. The parent has three cases:
// an id sets it, clearParent writes null, and neither leaves it alone; an id wins when both are
// given. The portfolio is not among the columns, so an update cannot move an account.
Columns changedColumns(const AccountFields& f) {
  Columns c;
  c.setIf("account_code", f.code).setIf("account_name", f.name).setIf("account_type", f.type);
  c.setIf("description", f.description).setIf("is_active", f.isActive);
  if (f.parentId) c.set("parent_account_id", *f.parentId);
  else if (f.clearParent) c.set("parent_account_id", nullptr);
  return c;
}

}  // namespace

// These names are also the keys seeded in accountsReply and balancesByType, so a type added here
// appears in both replies even while it is empty.
const std::vector<std::string>& accountTypes() {
  static const std::vector<std::string> types = {"asset", "liability", "equity", "revenue", "cost_of_sales", "expense"};
  return types;
}

bool isAccountType(const std::string& type) {
  const auto& types = accountTypes();
  return std::find(types.begin(), types.end(), type) != types.end();
}

json toJson(const Account& a) {
  return {{"id", a.id},
          {"portfolio_id", a.portfolioId},
          {"account_code", a.code},
          {"account_name", a.name},
          {"account_type", a.type},
          {"parent_account_id", a.parentId ? json(*a.parentId) : json(nullptr)},
          {"description", a.description},
          {"is_active", wire::flag(a.isActive, wire::Flag::Boolean)},
          {"current_balance", money::centsText(a.balanceCents)},
          {"created_at", a.createdAt},
          {"updated_at", a.updatedAt},
          {"version", a.version}};
}

// The portfolio is part of the lookup, so an account id from another portfolio ends in the same
// "Account not found" as an unknown one.
Account requireAccount(soci::session& sql, std::int64_t portfolioId, std::int64_t accountId) {
  return joinBalance(requireRow(
      columns().one(sql, " FROM ledger_accounts WHERE id = :id AND portfolio_id = :p", {accountId, portfolioId}),
      "Account not found"));
}

std::vector<Account> listAccounts(soci::session& sql, std::int64_t portfolioId) {
  auto accounts =
      columns().all(sql, " FROM ledger_accounts WHERE portfolio_id = :p ORDER BY account_code, id", {portfolioId});
  for (auto& a : accounts) a = joinBalance(std::move(a));
  return accounts;
}

// The code must be present, as it is dereferenced unchecked. The 0 passed to both checks stands
// for an account that has no id yet.
Account createAccount(soci::session& sql, std::int64_t portfolioId, const AccountFields& fields) {
  checkCodeFree(sql, portfolioId, *fields.code, 0);
  checkParent(sql, portfolioId, fields, 0);
  Columns values = changedColumns(fields);
  values.set("portfolio_id", portfolioId);
  return requireAccount(sql, portfolioId, insertRecord(sql, "ledger_accounts", std::move(values)));
}

Account updateAccount(soci::session& sql, std::int64_t portfolioId, std::int64_t accountId,
                      std::optional<std::int64_t> version, const AccountFields& fields) {
  Account stored = requireAccount(sql, portfolioId, accountId);
  // This comes before the other checks, which compare against the stored row. The patch further
  // down dereferences version, so control must not get past here without one.
  checkVersion(stored.version, version, "account");
  // A new type would move every past posting to another statement (capital into a past year's
  // profit): the history is moved only by an entry of its own, into an account of the new type.
  if (fields.type && *fields.type != stored.type &&
      selectNumber(sql, "SELECT COUNT(*) FROM ledger_lines WHERE account_id = :a AND portfolio_id = :p",
                   {accountId, portfolioId}) > 0)
    throw invalidField("account_type",
                       "This account has postings, so its type cannot change: that would rewrite past statements. "
                       "Create an account of the new type and move the balance with a journal entry.");
  // An account the documents post to stays active: deactivated, every invoice, payment and
  // gateway notice that posts there would be refused, the last with nobody there to see why.
  if (fields.isActive && !*fields.isActive &&
      selectNumber(sql, "SELECT COUNT(*) FROM posting_accounts WHERE account_id = :a AND portfolio_id = :p",
                   {accountId, portfolioId}) > 0)
    throw ApiError(409,
                   "Documents post to this account (see the posting settings). Choose another account there before "
                   "deactivating it.");
  if (fields.code) checkCodeFree(sql, portfolioId, *fields.code, accountId);
  checkParent(sql, portfolioId, fields, accountId);
  // The version goes along with the write too, since the check above compared a row read earlier.
  applyVersionedPatch(sql, row(portfolioId, accountId), changedColumns(fields), *version, "account");
  return requireAccount(sql, portfolioId, accountId);
}

void removeAccount(soci::session& sql, std::int64_t portfolioId, std::int64_t accountId) {
  // Called for its exception: an unknown account is reported as not found before its postings are
  // counted.
  requireAccount(sql, portfolioId, accountId);
  if (selectNumber(sql, "SELECT COUNT(*) FROM ledger_lines WHERE account_id = :a AND portfolio_id = :p",
                   {accountId, portfolioId}) > 0)
    throw ApiError(409, "This account has postings and cannot be deleted. Deactivate it instead.");
  deleteRecord(sql, row(portfolioId, accountId));
}

json accountsReply(const std::vector<Account>& accounts) {
  json reply = wire::listReply("accounts", accounts);
  json grouped = json::object();
  // Seeding gives types without accounts an empty array instead of a missing key. Within a group,
  // accounts keep the order of the incoming list.
  for (const auto& type : accountTypes()) grouped[type] = json::array();
  for (const auto& a : accounts) grouped[a.type].push_back(toJson(a));
  reply["grouped_accounts"] = std::move(grouped);
  return reply;
}

json balancesByType(soci::session& sql, std::int64_t portfolioId) {
  json balances = json::object();
  // The inner join below yields no row for a type without postings, so its zero has to be set
  // here.
  for (const auto& type : accountTypes()) balances[type] = money::centsText(0);
  std::vector<SqlSlot> into(3);
  // The slot kinds follow the selected columns: the type, then the two halves of its sum. Balances
  // are debits less credits, so a type with 100 debited and 2500 credited shows -2400 cents.
  into[0].kind = SqlSlot::Kind::Text;
  into[1].kind = SqlSlot::Kind::Number;
  into[2].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT a.account_type, " + splitSumColumns("l.debit_cents - l.credit_cents") +
                 " FROM ledger_accounts a JOIN ledger_lines l ON l.account_id = a.id "
                 "WHERE a.portfolio_id = :p GROUP BY a.account_type",
             {portfolioId}, into,
             [&] { balances[into[0].text] = money::centsText(joinSplitSum(into[1].number, into[2].number)); });
  std::int64_t debits = 0, credits = 0;
  std::vector<SqlSlot> totals(4, SqlSlot{});
  for (auto& slot : totals) slot.kind = SqlSlot::Kind::Number;
  // The totals are taken from the portfolio's lines directly, without going through accounts or
  // their types.
  selectInto(sql,
             "SELECT " + splitSumColumns("debit_cents") + ", " + splitSumColumns("credit_cents") +
                 " FROM ledger_lines WHERE portfolio_id = :p",
             {portfolioId}, totals, [&] {
               debits = joinSplitSum(totals[0].number, totals[1].number);
               credits = joinSplitSum(totals[2].number, totals[3].number);
             });
  // is_balanced compares the two totals themselves and does not depend on the clamped difference.
  return {{"balances", balances},
          {"trial_balance",
           {{"total_debits", money::centsText(debits)},
            {"total_credits", money::centsText(credits)},
            {"difference", money::centsText(clampedSub(debits, credits))},
            {"is_balanced", debits == credits}}}};
}

}  // namespace vessra::ledger
