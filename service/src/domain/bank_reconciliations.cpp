/*
 * Matches the ledger lines of a bank account to a statement. A reconciliation starts open, with
 * its opening balance taken from the lines of finished ones; ticking writes its id into
 * ledger_lines.reconciliation_id, and it finishes only when opening plus ticked lines equals the
 * closing balance. That one column is the shared state: it means "ticked" while the reconciliation
 * is open and "locked" once it is finished. An open one can be cancelled, and finished ones are
 * undone from the latest back, which frees their lines again. Edits to an open one go through
 * requireOpen and end in bump with the version that was read.
 */
#include "domain/bank_reconciliations.hpp"

#include <set>

#include "core/api_error.hpp"
#include "domain/bank_accounts.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "store/bound_query.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::bank_reconciliations {
namespace {

// Pairs each column with its member for the reads in require and forAccount. Built once, on first
// use.
const RecordColumns<Reconciliation>& columns() {
  static const RecordColumns<Reconciliation> c = {{"id", &Reconciliation::id},
                                                  {"bank_account_id", &Reconciliation::bankAccountId},
                                                  {"statement_date", &Reconciliation::statementDate},
                                                  {"closing_cents", &Reconciliation::closingCents},
                                                  {"opening_cents", &Reconciliation::openingCents},
                                                  {"status", &Reconciliation::status},
                                                  {"finished_at", &Reconciliation::finishedAt},
                                                  {"undone_at", &Reconciliation::undoneAt},
                                                  {"finished_by", &Reconciliation::finishedBy},
                                                  {"version", &Reconciliation::version},
                                                  {"created_at", &Reconciliation::createdAt},
                                                  {"updated_at", &Reconciliation::updatedAt}};
  return c;
}

// The amount shown for a line is debit less credit, so money into the bank is positive.
// reconciliationId is empty for a line that is not ticked.
struct LedgerLine {
  std::int64_t id = 0, transactionId = 0, debitCents = 0, creditCents = 0;
  std::string date, description, reference;
  std::optional<std::int64_t> reconciliationId;
};

// The bank ledger account's lines dated up to `through` that no finished reconciliation holds.
std::vector<LedgerLine> openLines(soci::session& sql, std::int64_t portfolioId, std::int64_t ledgerAccountId,
                                  const std::string& through) {
  std::vector<LedgerLine> out;
  std::vector<SqlSlot> into(8);
  // The slots follow the order of the SELECT: 0 to 3 are the ids and cents, 7 is the
  // reconciliation id, and the rest are read as text. A column added to the query has to be
  // matched here and in the row callback.
  for (int i : {0, 1, 2, 3, 7}) into[static_cast<std::size_t>(i)].kind = SqlSlot::Kind::Number;
  // Lines ticked in an open reconciliation are returned too, with its id, so view can show them as
  // ticked. Only the status 'finished' takes a line out of the list.
  selectInto(sql,
             "SELECT l.id, l.transaction_id, l.debit_cents, l.credit_cents, t.transaction_date, CASE WHEN "
             "l.description <> '' THEN l.description ELSE t.description END, t.reference_number, l.reconciliation_id "
             "FROM ledger_lines l JOIN ledger_transactions t ON t.id = l.transaction_id WHERE l.portfolio_id = :p AND "
             "l.account_id = :a AND t.transaction_date <= :d AND (l.reconciliation_id IS NULL OR NOT EXISTS (SELECT 1 "
             "FROM bank_reconciliations r WHERE r.id = l.reconciliation_id AND r.status = 'finished')) ORDER BY "
             "t.transaction_date, l.id",
             {portfolioId, ledgerAccountId, through}, into, [&] {
               LedgerLine l{into[0].number, into[1].number, into[2].number, into[3].number,
                            into[4].text,   into[5].text,   into[6].text,   std::nullopt};
               if (!into[7].isNull()) l.reconciliationId = into[7].number;
               out.push_back(l);
             });
  return out;
}

// Debits less credits over the lines held by finished reconciliations, which becomes the opening
// balance of the next one. With none finished the sum is null and COALESCE makes it 0; the cast
// brings back a 64-bit integer where SUM returns a wider type.
std::int64_t reconciledBalance(soci::session& sql, std::int64_t portfolioId, std::int64_t ledgerAccountId) {
  return selectNumber(
      sql,
      "SELECT CAST(COALESCE(SUM(l.debit_cents - l.credit_cents), 0) AS BIGINT) FROM ledger_lines l JOIN "
      "bank_reconciliations r ON r.id = l.reconciliation_id WHERE l.portfolio_id = :p AND l.account_id "
      "= :a AND r.status = 'finished'",
      {portfolioId, ledgerAccountId});
}

// The status is tested before the version, so a caller who is late on a finished reconciliation
// hears that it is finished. The record returned carries the version that bump needs.
Reconciliation requireOpen(soci::session& sql, std::int64_t portfolioId, std::int64_t id,
                           std::optional<std::int64_t> version) {
  Reconciliation r = require(sql, portfolioId, id);
  if (r.status != "open") throw ApiError(409, "This reconciliation is " + r.status + " and can no longer change.");
  checkVersion(r.version, version, "reconciliation");
  return r;
}

// Patches against the version held in `r`, as read at the start of the operation, so callers
// should pass that record and not a fresh one.
void bump(soci::session& sql, std::int64_t portfolioId, const Reconciliation& r, const Columns& changes) {
  applyVersionedPatch(sql, RowRef{"bank_reconciliations", r.id, portfolioId, "Reconciliation not found"}, changes,
                      r.version, "reconciliation");
}

// Frees every line the reconciliation holds, ticked or locked, so that a later one can offer them.
void release(soci::session& sql, std::int64_t portfolioId, std::int64_t reconciliationId) {
  execute(sql, "UPDATE ledger_lines SET reconciliation_id = NULL WHERE portfolio_id = :p AND reconciliation_id = :r",
          {portfolioId, reconciliationId});
}

// Text from statements is quoted as needed, and a leading formula sign is defused for spreadsheets.
std::string csvField(std::string s) {
  // The apostrophe goes in before the quoting, so it lands inside the quotes: =A1,"x" becomes
  // '=A1,"x" and is written as "'=A1,""x""".
  if (!s.empty() && std::string("=+-@").find(s[0]) != std::string::npos) s = "'" + s;
  if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

// Balances go out as text made from the cents, and times not yet set as null. finishedBy is left
// out.
json toJson(const Reconciliation& r) {
  auto text = [](const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); };
  return {{"id", r.id},
          {"bank_account_id", r.bankAccountId},
          {"statement_date", r.statementDate},
          {"closing_balance", money::centsText(r.closingCents)},
          {"opening_balance", money::centsText(r.openingCents)},
          {"status", r.status},
          {"finished_at", text(r.finishedAt)},
          {"undone_at", text(r.undoneAt)},
          {"version", r.version},
          {"created_at", r.createdAt},
          {"updated_at", r.updatedAt}};
}

// The portfolio is part of the condition, so an id from another portfolio gives the same "not
// found" as one that doesn't exist.
Reconciliation require(soci::session& sql, std::int64_t portfolioId, std::int64_t reconciliationId) {
  return requireRow(columns().one(sql, " FROM bank_reconciliations WHERE id = :id AND portfolio_id = :p",
                                  {reconciliationId, portfolioId}),
                    "Reconciliation not found");
}

// Newest first, by id and not by statement date.
std::vector<Reconciliation> forAccount(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId) {
  return columns().all(sql,
                       " FROM bank_reconciliations WHERE portfolio_id = :p AND bank_account_id = :a ORDER BY id DESC",
                       {portfolioId, bankAccountId});
}

// Opens a reconciliation if the account has none open and the statement is later than the last one
// finished. The checks come after the write to the account row, so a second start that waited
// there counts the row the first one inserted.
Reconciliation start(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId,
                     const std::string& statementDate, std::int64_t closingCents) {
  auto account = bank_accounts::require(sql, portfolioId, bankAccountId);
  // The account row is written first: two starts at once queue behind it on both databases.
  execute(sql, "UPDATE bank_accounts SET updated_at = updated_at WHERE id = :id AND portfolio_id = :p",
          {bankAccountId, portfolioId});
  if (selectNumber(sql,
                   "SELECT COUNT(*) FROM bank_reconciliations WHERE portfolio_id = :p AND bank_account_id = :a AND "
                   "status = 'open'",
                   {portfolioId, bankAccountId}) > 0)
    throw ApiError(409, "This account already has a reconciliation in progress.");
  // Dates are compared as text, which follows the calendar only for year-first, zero-padded dates.
  // The same date is refused as well: after 2024-03-31 the earliest allowed is 2024-04-01. An
  // account never reconciled has no lower limit.
  if (account.lastReconciledDate && statementDate <= *account.lastReconciledDate)
    throw invalidField("statement_date", "The statement date must be after the last reconciled date, " +
                                             *account.lastReconciledDate + ".");
  // The opening balance is stored here and not worked out again later. It stays right because undo
  // refuses to free finished lines while a reconciliation is open.
  const std::int64_t id =
      insertRecord(sql, "bank_reconciliations",
                   Columns()
                       .set("portfolio_id", portfolioId)
                       .set("bank_account_id", bankAccountId)
                       .set("statement_date", statementDate)
                       .set("closing_cents", closingCents)
                       .set("opening_cents", reconciledBalance(sql, portfolioId, account.ledgerAccountId))
                       .set("status", std::string("open")));
  // Read back so that the caller also gets the columns not set above, such as the version and
  // created_at.
  return require(sql, portfolioId, id);
}

// Changes the statement date, the closing balance or both while the reconciliation is open.
Reconciliation update(soci::session& sql, std::int64_t portfolioId, std::int64_t reconciliationId,
                      std::optional<std::int64_t> version, const std::optional<std::string>& statementDate,
                      const std::optional<std::int64_t>& closingCents) {
  Reconciliation r = requireOpen(sql, portfolioId, reconciliationId, version);
  if (statementDate) {
    auto account = bank_accounts::require(sql, portfolioId, r.bankAccountId);
    if (account.lastReconciledDate && *statementDate <= *account.lastReconciledDate)
      throw invalidField("statement_date", "The statement date must be after the last reconciled date, " +
                                               *account.lastReconciledDate + ".");
    // Ticks on lines after the new date are taken off, because openLines would no longer list
    // them. Left in place, they would be missing from the difference yet counted by
    // reconciledBalance after finishing. Moving the date from 31 March to 15 March frees a line of
    // 20 March and keeps one of the 15th.
    execute(sql,
            "UPDATE ledger_lines SET reconciliation_id = NULL WHERE portfolio_id = :p AND reconciliation_id = :r AND "
            "transaction_id IN (SELECT id FROM ledger_transactions WHERE portfolio_id = :p2 AND transaction_date > :d)",
            {portfolioId, reconciliationId, portfolioId, *statementDate});
  }
  bump(sql, portfolioId, r, Columns().setIf("statement_date", statementDate).setIf("closing_cents", closingCents));
  return require(sql, portfolioId, reconciliationId);
}

// Builds the lines and the summary from what is stored; finish relies on the same difference. An
// open reconciliation lists ticked and unticked lines up to its date, any other only lines that
// carry its id. Undoing or cancelling clears those ids, so such a one shows no lines and a ticked
// total of 0.
json view(soci::session& sql, std::int64_t portfolioId, std::int64_t reconciliationId) {
  Reconciliation r = require(sql, portfolioId, reconciliationId);
  auto account = bank_accounts::require(sql, portfolioId, r.bankAccountId);
  std::vector<LedgerLine> lines;
  if (r.status == "open") {
    lines = openLines(sql, portfolioId, account.ledgerAccountId, r.statementDate);
  } else {
    // A finished (or undone) reconciliation shows what it holds.
    std::vector<SqlSlot> into(7);
    // Seven columns here, as the reconciliation id is already known; it is put into each line so
    // that the loop below counts it as ticked.
    for (int i : {0, 1, 2, 3}) into[static_cast<std::size_t>(i)].kind = SqlSlot::Kind::Number;
    selectInto(sql,
               "SELECT l.id, l.transaction_id, l.debit_cents, l.credit_cents, t.transaction_date, CASE WHEN "
               "l.description <> '' THEN l.description ELSE t.description END, t.reference_number FROM ledger_lines l "
               "JOIN ledger_transactions t ON t.id = l.transaction_id WHERE l.portfolio_id = :p AND "
               "l.reconciliation_id = :r ORDER BY t.transaction_date, l.id",
               {portfolioId, reconciliationId}, into, [&] {
                 lines.push_back({into[0].number, into[1].number, into[2].number, into[3].number, into[4].text,
                                  into[5].text, into[6].text, reconciliationId});
               });
  }
  json out = json::array();
  std::int64_t ticked = 0;
  for (const auto& l : lines) {
    const bool on = l.reconciliationId && *l.reconciliationId == reconciliationId;
    if (on) ticked += l.debitCents - l.creditCents;
    out.push_back({{"id", l.id},
                   {"transaction_id", l.transactionId},
                   {"date", l.date},
                   {"description", l.description},
                   {"reference", l.reference},
                   {"amount", money::centsText(l.debitCents - l.creditCents)},
                   {"ticked", on}});
  }
  // Positive when the ticked lines come to more than the statement allows: opening 100000, ticked
  // 25000 and closing 120000 leave 5000 cents.
  const std::int64_t difference = r.openingCents + ticked - r.closingCents;
  return {{"reconciliation", toJson(r)},
          {"lines", out},
          {"summary",
           {{"opening", money::centsText(r.openingCents)},
            {"ticked", money::centsText(ticked)},
            {"closing", money::centsText(r.closingCents)},
            {"difference", money::centsText(difference)}}}};
}

// Sets or clears the ticks of the given lines. Every id is checked before the first write, so one
// bad id leaves the ticks as they were. An id given twice is just written twice with the same
// value.
void tick(soci::session& sql, std::int64_t portfolioId, std::int64_t reconciliationId,
          std::optional<std::int64_t> version, const std::vector<std::int64_t>& lineIds, bool ticked) {
  Reconciliation r = requireOpen(sql, portfolioId, reconciliationId, version);
  auto account = bank_accounts::require(sql, portfolioId, r.bankAccountId);
  // Holds the lines that are free or already ticked here, which keeps out lines of other accounts,
  // later dates and finished reconciliations. Unticking is held to the same set.
  std::set<std::int64_t> offered;
  for (const auto& l : openLines(sql, portfolioId, account.ledgerAccountId, r.statementDate))
    if (!l.reconciliationId || *l.reconciliationId == reconciliationId) offered.insert(l.id);
  for (auto id : lineIds)
    if (!offered.count(id)) throw invalidField("line_ids", "A line ticked must be one this reconciliation offers.");
  // Null takes the tick off, which puts the line back among the free ones.
  for (auto id : lineIds)
    execute(sql, "UPDATE ledger_lines SET reconciliation_id = :r WHERE id = :id AND portfolio_id = :p",
            {ticked ? SqlValue(reconciliationId) : SqlValue(nullptr), id, portfolioId});
  // No column of the reconciliation changes; the call is for the version alone, since the ticks
  // are stored on the ledger lines.
  bump(sql, portfolioId, r, Columns());
}

// Locks the ticked lines by changing only the reconciliation's status: from then on openLines
// drops them, reconciledBalance counts them and checkUnlocked refuses changes to their
// transactions.
Reconciliation finish(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t reconciliationId,
                      std::optional<std::int64_t> version) {
  Reconciliation r = requireOpen(sql, portfolioId, reconciliationId, version);
  // The difference is worked out afresh from the stored ticks, so finishing doesn't depend on a
  // figure sent by the caller.
  json shown = view(sql, portfolioId, reconciliationId);
  const std::string difference = shown["summary"]["difference"];
  // This compares formatted text, so it depends on money::centsText writing zero as exactly
  // "0.00".
  if (difference != "0.00")
    throw invalidField("difference", "The reconciliation is out by " + difference + "; it finishes only at zero.");
  const std::string now = nowIso();
  bump(sql, portfolioId, r,
       Columns().set("status", std::string("finished")).set("finished_at", now).set("finished_by", userId));
  // The statement date becomes the limit that the next start or update must pass.
  execute(sql,
          "UPDATE bank_accounts SET last_reconciled_date = :d, updated_at = :u WHERE id = :id AND portfolio_id = :p",
          {r.statementDate, now, r.bankAccountId, portfolioId});
  return require(sql, portfolioId, reconciliationId);
}

// Cancels an open reconciliation or undoes a finished one; one already cancelled or undone gives a
// 409. It takes no version from the caller and uses the one it reads.
Reconciliation undo(soci::session& sql, std::int64_t portfolioId, std::int64_t reconciliationId) {
  Reconciliation r = require(sql, portfolioId, reconciliationId);
  if (r.status == "open") {
    // Cancelling leaves the account's last reconciled date alone, since only finishing moves it
    // forward.
    release(sql, portfolioId, r.id);
    bump(sql, portfolioId, r, Columns().set("status", std::string("cancelled")).set("undone_at", nowIso()));
    return require(sql, portfolioId, reconciliationId);
  }
  if (r.status != "finished") throw ApiError(409, "This reconciliation is already " + r.status + ".");
  // Later opening balances are built on earlier finished lines, so undoing goes from the newest
  // back: with 4 and 7 finished, 4 is refused until 7 is undone. MAX can't be null here, as this
  // reconciliation is itself finished.
  const std::int64_t latest = selectNumber(sql,
                                           "SELECT MAX(id) FROM bank_reconciliations WHERE portfolio_id = :p AND "
                                           "bank_account_id = :a AND status = 'finished'",
                                           {portfolioId, r.bankAccountId});
  if (latest != r.id) throw ApiError(409, "Only the latest finished reconciliation can be undone.");
  // An open reconciliation has already stored an opening balance that includes these lines, and
  // freeing them would make it wrong.
  if (selectNumber(sql,
                   "SELECT COUNT(*) FROM bank_reconciliations WHERE portfolio_id = :p AND bank_account_id = :a AND "
                   "status = 'open'",
                   {portfolioId, r.bankAccountId}) > 0)
    throw ApiError(409, "Cancel the reconciliation in progress first.");
  release(sql, portfolioId, r.id);
  bump(sql, portfolioId, r, Columns().set("status", std::string("undone")).set("undone_at", nowIso()));
  // Must run after the status has become 'undone', or the query would find this reconciliation
  // again. Rows come newest first and only the first is kept. With January and February finished,
  // undoing February puts the account back to January's date; with nothing left the date becomes
  // null.
  std::optional<std::string> before;
  std::vector<SqlSlot> into(1);
  selectInto(sql,
             "SELECT statement_date FROM bank_reconciliations WHERE portfolio_id = :p AND bank_account_id = :a AND "
             "status = 'finished' ORDER BY id DESC",
             {portfolioId, r.bankAccountId}, into, [&] {
               if (!before) before = into[0].text;
             });
  execute(sql,
          "UPDATE bank_accounts SET last_reconciled_date = :d, updated_at = :u WHERE id = :id AND portfolio_id = :p",
          {nullable(before), nowIso(), r.bankAccountId, portfolioId});
  return require(sql, portfolioId, reconciliationId);
}

// To be called before a transaction is changed. One line in a finished reconciliation locks the
// whole transaction, including its lines on other accounts; ticks in an open one don't.
void checkUnlocked(soci::session& sql, std::int64_t portfolioId, std::int64_t transactionId) {
  if (selectNumber(sql,
                   "SELECT COUNT(*) FROM ledger_lines l JOIN bank_reconciliations r ON r.id = l.reconciliation_id "
                   "WHERE l.portfolio_id = :p AND l.transaction_id = :t AND r.status = 'finished'",
                   {portfolioId, transactionId}) > 0)
    throw ApiError(409,
                   "This transaction is part of a finished bank reconciliation. Undo the latest reconciliation first.");
}

// Lists what no finished reconciliation holds up to `asAt`, so lines ticked in an open one still
// appear. Debits and credits are summed apart: a debit of 50000 and a credit of 20000 give
// receipts 500.00, payments 200.00 and net 300.00.
json unreconciled(soci::session& sql, std::int64_t portfolioId, std::int64_t bankAccountId, const std::string& asAt) {
  auto account = bank_accounts::require(sql, portfolioId, bankAccountId);
  json lines = json::array();
  std::int64_t receipts = 0, payments = 0;
  for (const auto& l : openLines(sql, portfolioId, account.ledgerAccountId, asAt)) {
    receipts += l.debitCents;
    payments += l.creditCents;
    lines.push_back({{"id", l.id},
                     {"transaction_id", l.transactionId},
                     {"date", l.date},
                     {"description", l.description},
                     {"reference", l.reference},
                     {"amount", money::centsText(l.debitCents - l.creditCents)}});
  }
  return {{"as_at", asAt},
          {"bank_account_id", bankAccountId},
          {"lines", lines},
          {"totals",
           {{"receipts", money::centsText(receipts)},
            {"payments", money::centsText(payments)},
            {"net", money::centsText(receipts - payments)},
            {"count", static_cast<std::int64_t>(lines.size())}}}};
}

// Takes the report as unreconciled builds it and ends each row with CRLF. Amounts bypass csvField,
// which would put an apostrophe before a leading minus and turn the number into text.
std::string unreconciledCsv(const json& report) {
  std::string out = "Date,Description,Reference,Amount\r\n";
  for (const auto& l : report["lines"])
    out += csvField(l["date"]) + "," + csvField(l["description"]) + "," + csvField(l["reference"]) + "," +
           l["amount"].get<std::string>() + "\r\n";
  const auto& t = report["totals"];
  // The empty first and third fields keep the label under Description and the total under Amount.
  out += ",Receipts,," + t["receipts"].get<std::string>() + "\r\n";
  out += ",Payments,," + t["payments"].get<std::string>() + "\r\n";
  out += ",Net unreconciled,," + t["net"].get<std::string>() + "\r\n";
  return out;
}

}  // namespace vessra::bank_reconciliations
