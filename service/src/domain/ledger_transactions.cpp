/*
 * Keeps a portfolio's double-entry transactions in the database, together with their VAT records
 * and an audit trail. A create or update splits VAT out of the coded lines, checks that the result
 * posts and balances, writes header and lines, then reads the stored transaction back and passes
 * that copy to the VAT records and the audit row. Converting goes through the update path and
 * reversing through the create path, so both get the same checks. Refusals are thrown as errors,
 * some of them after rows were written, and nothing here opens or rolls back a database
 * transaction, so the caller must hold one around a write.
 */
#include "domain/ledger_transactions.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "core/calendar.hpp"
#include "domain/bank_lines.hpp"
#include "domain/bank_reconciliations.hpp"
#include "domain/books_closing.hpp"
#include "domain/money.hpp"
#include "domain/posting_settings.hpp"
#include "domain/repository.hpp"
#include "domain/vat_codes.hpp"
#include "domain/vat_entries.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::ledger {
namespace {

// The last column is a subquery, so whether a transaction is reversed is worked out at each read
// and posting a reversal need not touch the original's row. MIN makes it a single value, null when
// no reversal exists. It names the outer table in full, so queries using these columns must select
// from ledger_transactions without an alias.
const RecordColumns<Transaction>& columns() {
  static const RecordColumns<Transaction> c = {
      {"id", &Transaction::id},
      {"portfolio_id", &Transaction::portfolioId},
      {"transaction_date", &Transaction::date},
      {"description", &Transaction::description},
      {"reference_number", &Transaction::reference},
      {"status", &Transaction::status},
      {"source_type", &Transaction::sourceType},
      {"source_id", &Transaction::sourceId},
      {"created_by", &Transaction::createdBy},
      {"created_at", &Transaction::createdAt},
      {"updated_at", &Transaction::updatedAt},
      {"version", &Transaction::version},
      {"reverses_id", &Transaction::reversesId},
      {"(SELECT MIN(r.id) FROM ledger_transactions r WHERE r.portfolio_id = "
       "ledger_transactions.portfolio_id AND r.reverses_id = ledger_transactions.id)",
       &Transaction::reversedById}};
  return c;
}

// The column names carry the aliases l and a, so a query using them must join the lines as l and
// the accounts as a. Account code and name come from that join and show the account as it is now,
// not as it was when the line was posted.
const RecordColumns<Line>& lineColumns() {
  static const RecordColumns<Line> c = {{"l.id", &Line::id},
                                        {"l.transaction_id", &Line::transactionId},
                                        {"l.account_id", &Line::accountId},
                                        {"l.line_no", &Line::lineNo},
                                        {"l.description", &Line::description},
                                        {"l.debit_cents", &Line::debitCents},
                                        {"l.credit_cents", &Line::creditCents},
                                        {"a.account_code", &Line::accountCode},
                                        {"a.account_name", &Line::accountName},
                                        {"l.vat_code", &Line::vatCode}};
  return c;
}

// One row of the trail. The two states are JSON text: a create has no before and a delete has no
// after.
struct AuditEntry {
  std::int64_t id = 0;
  std::int64_t transactionId = 0;
  std::string action;
  std::optional<std::int64_t> userId;
  std::optional<std::string> before, after;
  std::string createdAt;
};

const RecordColumns<AuditEntry>& auditColumns() {
  static const RecordColumns<AuditEntry> c = {{"id", &AuditEntry::id},
                                              {"transaction_id", &AuditEntry::transactionId},
                                              {"action", &AuditEntry::action},
                                              {"user_id", &AuditEntry::userId},
                                              {"before_state", &AuditEntry::before},
                                              {"after_state", &AuditEntry::after},
                                              {"created_at", &AuditEntry::createdAt}};
  return c;
}

// The order matters beyond display: recordVat finds a line's VAT on the line right after it, so
// lines must come back in the order insertLines numbered them.
std::vector<Line> linesOf(soci::session& sql, std::int64_t portfolioId, std::int64_t transactionId) {
  return lineColumns().all(sql,
                           " FROM ledger_lines l JOIN ledger_accounts a ON a.id = l.account_id"
                           " WHERE l.transaction_id = :t AND l.portfolio_id = :p ORDER BY l.line_no, l.id",
                           {transactionId, portfolioId});
}

// The message goes out twice, as the error's own text and under the field it concerns, so a form
// can show it beside the entry.
ApiError linesRefused(const std::string& field, const std::string& message) {
  return ApiError(422, message, {{field, json::array({message})}});
}

// Numbers the lines from 1 in the order given, which keeps a split-off VAT line directly behind
// its net line. Nothing is checked here; callers run checkLines first.
void insertLines(soci::session& sql, std::int64_t portfolioId, std::int64_t transactionId,
                 const std::vector<LineInput>& lines) {
  std::int64_t number = 0;
  for (const auto& line : lines) {
    insertRecord(sql, "ledger_lines",
                 Columns()
                     .set("portfolio_id", portfolioId)
                     .set("transaction_id", transactionId)
                     .set("account_id", line.accountId)
                     .set("line_no", ++number)
                     .set("description", line.description)
                     .set("debit_cents", line.debitCents)
                     .set("credit_cents", line.creditCents)
                     .set("vat_code", line.vatCode));
  }
}

// The transaction's VAT by input code for the VAT return: debits are purchases, credits refunds.
void recordVat(soci::session& sql, std::int64_t portfolioId, const Transaction& t) {
  // The document starts with no lines and is handed over even if none are added. A transaction
  // that lost its VAT codes in an update, or is not allocated, is thus still recorded, with an
  // empty list.
  vat_entries::VatDocument d{
      "transaction", t.id, t.reference.empty() ? "TX-" + std::to_string(t.id) : t.reference, t.description, t.date,
      false,         {}};
  if (t.status == "allocated") {
    std::map<std::string, std::string> boxes;
    for (const auto& c : vat_codes::list(sql, portfolioId)) boxes[c.code] = c.box;
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
      const Line& l = t.lines[i];
      // VAT lines are skipped because their amount is taken together with the net line they were
      // split from.
      if (l.vatCode.empty() || l.vatCode[0] == '@') continue;
      std::int64_t vat = 0;
      // splitInputVat puts the VAT line immediately after its net line. When no such line follows,
      // as when the VAT rounded to zero, the VAT stays 0 and the net line is still recorded.
      if (i + 1 < t.lines.size() && t.lines[i + 1].vatCode == "@" + l.vatCode)
        vat = t.lines[i + 1].debitCents - t.lines[i + 1].creditCents;
      // Amounts are signed as debit minus credit: a purchase of 10000 net with 1500 VAT gives
      // +10000 and +1500, a refund of the same size gives -10000 and -1500.
      d.lines.push_back({l.vatCode, boxes[l.vatCode], l.debitCents - l.creditCents, vat});
    }
  }
  vat_entries::recordDocument(sql, portfolioId, d);
}

// The append-only trail: one row per change, never updated or deleted by the service.
void appendAudit(soci::session& sql, std::int64_t portfolioId, std::int64_t transactionId, const std::string& action,
                 std::int64_t userId, const std::optional<Transaction>& before,
                 const std::optional<Transaction>& after) {
  // Stores the whole transaction as JSON rather than the differences. The text includes account
  // codes and names, so the trail keeps them as they read at the time, even if an account is
  // renamed later.
  insertRecord(sql, "ledger_audit",
               Columns()
                   .set("portfolio_id", portfolioId)
                   .set("transaction_id", transactionId)
                   .set("action", action)
                   .set("user_id", userId)
                   .set("before_state", before ? SqlValue(toJson(*before).dump()) : SqlValue(nullptr))
                   .set("after_state", after ? SqlValue(toJson(*after).dump()) : SqlValue(nullptr)));
}

// Wording for messages only. A type without an entry here, such as "invoice", is shown as it is
// stored.
std::string sourceLabel(const std::string& type) {
  if (type == "payroll_run") return "payroll run";
  if (type == "payroll_payment") return "payroll payment";
  if (type == "opening_receivable") return "opening receivable";
  if (type == "opening_balance") return "opening balance entry";
  if (type == "year_end_close") return "year-end closing";
  if (type == "bank_line") return "bank statement line";
  return type;
}

// Postings made by a document or a bookkeeping action change only through what made them.
void refuseSourcePosting(const Transaction& t, const std::string& doing) {
  // Returns quietly for entered transactions and throws for the rest. A payroll_run posting with
  // reference P7 gives "posted by payroll run P7 and cannot be changed here. Change it through the
  // payroll run, or reverse it."
  if (!isSourcePosting(t.sourceType)) return;
  std::string from = sourceLabel(t.sourceType);
  if (!t.reference.empty()) from += " " + t.reference;
  const std::string remedy =
      t.sourceType == "reversal" || t.sourceType == "year_end_close" || t.sourceType == "opening_balance"
          ? "Reverse it instead."
          : "Change it through the " + sourceLabel(t.sourceType) + ", or reverse it.";
  throw ApiError(422, "This transaction was posted by " + from + " and cannot be " + doing + " here. " + remedy,
                 {{"source_type", json::array({"Posted by " + from + "."})}});
}

// Fields absent from the input add no column, so an update leaves their stored values alone and
// the result can be empty. Lines are not included, because they live in their own table.
Columns headerColumns(const TransactionInput& in) {
  Columns c;
  c.setIf("transaction_date", in.date).setIf("description", in.description).setIf("reference_number", in.reference);
  c.setIf("status", in.status).setIf("source_type", in.sourceType).setIf("source_id", in.sourceId);
  c.setIf("reverses_id", in.reversesId);
  return c;
}

}  // namespace

// Totals and is_balanced are computed from the lines held in the object, so those must be loaded
// first; without lines both totals are zero and it counts as balanced. The bounds on line count
// and amount keep the sums within 64 bits.
json toJson(const Transaction& t) {
  std::int64_t debits = 0, credits = 0;
  json lines = json::array();
  for (const auto& l : t.lines) {
    debits += l.debitCents;
    credits += l.creditCents;
    lines.push_back({{"id", l.id},
                     {"account_id", l.accountId},
                     {"account_code", l.accountCode},
                     {"account_name", l.accountName},
                     {"description", l.description},
                     {"debit_amount", money::centsText(l.debitCents)},
                     {"credit_amount", money::centsText(l.creditCents)}});
    // Only lines split by a VAT code say so: every other line reads as it always did.
    if (!l.vatCode.empty()) {
      // The "@" mark is internal. Readers get the bare code on both halves of a split, and
      // is_vat_line tells the VAT half from the net half.
      lines.back()["vat_code"] = l.vatCode[0] == '@' ? l.vatCode.substr(1) : l.vatCode;
      lines.back()["is_vat_line"] = l.vatCode[0] == '@';
    }
  }
  return {{"id", t.id},
          {"journal_entry_id", t.id},
          {"portfolio_id", t.portfolioId},
          {"transaction_date", t.date},
          {"description", t.description},
          {"reference_number", t.reference},
          {"status", t.status},
          {"source_type", t.sourceType},
          {"source_id", t.sourceId},
          {"total_debits", money::centsText(debits)},
          {"total_credits", money::centsText(credits)},
          {"posted_lines", t.lines.size()},
          {"is_balanced", debits == credits},
          {"lines", std::move(lines)},
          {"created_by", t.createdBy ? json(*t.createdBy) : json(nullptr)},
          {"created_at", t.createdAt},
          {"updated_at", t.updatedAt},
          {"version", t.version},
          {"reverses_id", t.reversesId ? json(*t.reversesId) : json(nullptr)},
          {"reversed_by_id", t.reversedById ? json(*t.reversedById) : json(nullptr)},
          {"is_source_posting", isSourcePosting(t.sourceType)}};
}

// Types outside the list, among them "manual", "import" and an empty one, count as entered by hand
// and stay open to editing and deletion.
bool isSourcePosting(const std::string& sourceType) {
  return std::find(kSourceTypes.begin(), kSourceTypes.end(), sourceType) != kSourceTypes.end();
}

// Matching on the portfolio as well as the id makes another portfolio's transaction read as not
// found. Lines are always loaded, since the audit snapshots, the VAT records and the reversal all
// work from them.
Transaction requireTransaction(soci::session& sql, std::int64_t portfolioId, std::int64_t transactionId) {
  Transaction t = requireRow(columns().one(sql, " FROM ledger_transactions WHERE id = :id AND portfolio_id = :p",
                                           {transactionId, portfolioId}),
                             "Transaction not found");
  t.lines = linesOf(sql, portfolioId, transactionId);
  return t;
}

// Only reads, and throws at the first problem found. It must see the lines after splitInputVat,
// because those are the ones stored; the limit on the number of lines therefore counts split-off
// VAT lines too.
void checkLines(soci::session& sql, std::int64_t portfolioId, const std::vector<LineInput>& lines,
                const std::string& status) {
  // Being unallocated excuses only having no lines at all. Once lines are given, they must meet
  // the same rules as a posted transaction, balance included.
  if (lines.empty() && status == "unallocated") return;
  if (lines.size() < 2) throw linesRefused("entries", "A transaction needs at least two lines.");
  if (lines.size() > kMaxLines)
    throw linesRefused("entries", "A transaction may have at most " + std::to_string(kMaxLines) + " lines.");
  std::int64_t debits = 0, credits = 0;
  std::set<std::int64_t> checked;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LineInput& line = lines[i];
    const std::string at = "entries." + std::to_string(i);
    // Zero on both sides, amounts on both sides and negative amounts all fail this test. An amount
    // above kMaxLineCents is refused with the same message, before it is added: 1000 lines of
    // 10^11 cents make at most 10^14, far below the 64-bit limit.
    bool oneSide = (line.debitCents > 0 && line.creditCents == 0) || (line.debitCents == 0 && line.creditCents > 0);
    if (!oneSide || line.debitCents < 0 || line.creditCents < 0 || line.debitCents > kMaxLineCents ||
        line.creditCents > kMaxLineCents)
      throw linesRefused(
          at, "Line " + std::to_string(i + 1) + " needs an amount above zero on exactly one side, debit or credit.");
    debits += line.debitCents;
    credits += line.creditCents;
    // An account used by several lines is looked up once. The skip has to come after the amounts
    // are added, or the repeated lines would be missing from the balance.
    if (!checked.insert(line.accountId).second) continue;
    std::vector<SqlSlot> into(1);
    into[0].kind = SqlSlot::Kind::Number;
    bool found = false, active = false;
    // The callback runs only when a row comes back, so found stays false for an unknown id. An
    // account of another portfolio fails the same way and is reported as not existing.
    selectInto(sql, "SELECT is_active FROM ledger_accounts WHERE id = :a AND portfolio_id = :p",
               {line.accountId, portfolioId}, into, [&] {
                 found = true;
                 active = into[0].number != 0;
               });
    if (!found)
      throw linesRefused(at + ".account_id",
                         "Line " + std::to_string(i + 1) + " names an account that does not exist.");
    if (!active)
      throw linesRefused(at + ".account_id", "Line " + std::to_string(i + 1) + " names an inactive account.");
  }
  if (debits != credits)
    throw linesRefused("entries", "Debits (" + money::centsText(debits) + ") and credits (" +
                                      money::centsText(credits) + ") must balance.");
}

// A coded line's amount is taken as including VAT, and net and VAT stay on the same side. A debit
// of 11500 at 15% becomes debits of 10000 and 1500, which still balance against a credit of 11500.
std::vector<LineInput> splitInputVat(soci::session& sql, std::int64_t portfolioId, const std::string& date,
                                     const std::vector<LineInput>& lines) {
  std::vector<LineInput> out;
  std::optional<std::int64_t> vatAccount;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LineInput& l = lines[i];
    if (!l.vatCode.empty() && l.vatCode[0] == '@') continue;
    out.push_back(l);
    if (l.vatCode.empty()) continue;
    // The field name uses the line's index in the input, not in the output, which grows with each
    // split, so the error points at the entry the caller sent.
    auto code =
        vat_codes::resolve(sql, portfolioId, l.vatCode, date, "input", "entries." + std::to_string(i) + ".vat_code");
    const std::int64_t gross = l.debitCents > 0 ? l.debitCents : l.creditCents;
    // Integer form of gross x rate / (100% + rate) in basis points, rounded half up by doubling
    // both sides and adding the divisor once. For gross 1000 at 1500: (3000000 + 11500) / 23000 =
    // 130, leaving 870 net.
    const std::int64_t vat = (gross * code.rateBp * 2 + (10'000 + code.rateBp)) / (2 * (10'000 + code.rateBp));
    // The line then stays whole and keeps its code. Gross 3 at 1500 gives 20500 / 23000 = 0, so
    // there is nothing to split; VAT equal to the gross would leave a net of zero, which
    // checkLines refuses.
    if (vat == 0 || vat >= gross) continue;
    // Asked for only when a line really splits, and at most once per call, so transactions without
    // VAT do not depend on this setting.
    if (!vatAccount) vatAccount = posting_settings::require(sql, portfolioId, {"vat_input"})["vat_input"];
    // This reference points into out, so it must not be used after the push_back below, which may
    // move the elements.
    LineInput& net = out.back();
    LineInput split{*vatAccount, "VAT input (" + code.code + ")" + (l.description.empty() ? "" : ": " + l.description),
                    0, 0, "@" + code.code};
    if (l.debitCents > 0) {
      net.debitCents -= vat;
      split.debitCents = vat;
    } else {
      net.creditCents -= vat;
      split.creditCents = vat;
    }
    out.push_back(split);
  }
  return out;
}

Transaction createTransaction(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                              const TransactionInput& input) {
  // A transaction is posted unless the caller says otherwise, so leaving out both status and lines
  // is refused by checkLines.
  const std::string status = input.status.value_or("allocated");
  // Today's date stands in only for resolving the VAT codes; it is not added to the header.
  const std::vector<LineInput> lines = splitInputVat(sql, portfolioId, input.date.value_or(calendar::today()),
                                                     input.lines.value_or(std::vector<LineInput>{}));
  // Closing a year posts its closing entry on the year's last day as the books close up to it.
  if (input.date && input.sourceType.value_or("") != "year_end_close")
    books_closing::checkOpen(sql, portfolioId, *input.date);
  checkLines(sql, portfolioId, lines, status);
  Columns values = headerColumns(input);
  // headerColumns sets a status only when one was given, so the default has to be added here.
  if (!input.status) values.set("status", status);
  values.set("portfolio_id", portfolioId).set("created_by", userId);
  std::int64_t id = insertRecord(sql, "ledger_transactions", std::move(values));
  insertLines(sql, portfolioId, id, lines);
  // Reading back supplies what the input lacks: ids, line numbers, account names and the values
  // the database fills in. The VAT records, the audit row and the reply all use this copy.
  Transaction created = requireTransaction(sql, portfolioId, id);
  recordVat(sql, portfolioId, created);
  appendAudit(sql, portfolioId, id, "create", userId, std::nullopt, created);
  return created;
}

Transaction updateTransaction(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                              std::int64_t transactionId, std::optional<std::int64_t> version,
                              const TransactionInput& input) {
  // Loaded before anything changes, because it serves both the checks below and the audit row's
  // before state.
  Transaction before = requireTransaction(sql, portfolioId, transactionId);
  checkVersion(before.version, version, "transaction");
  refuseSourcePosting(before, "changed");
  bank_reconciliations::checkUnlocked(sql, portfolioId, transactionId);
  books_closing::checkOpen(sql, portfolioId, before.date);
  if (before.reversedById)
    throw ApiError(422, "This transaction has been reversed and cannot be changed; post a new entry instead.");
  // The stored date was tested above and the new one is tested here. Without both, an entry could
  // be moved out of a closed period or into one.
  if (input.date) books_closing::checkOpen(sql, portfolioId, *input.date);
  const std::string status = input.status.value_or(before.status);
  if (input.lines) {
    // VAT codes are resolved for the date the transaction will have afterwards: the new one if
    // given, otherwise the stored one.
    const auto lines = splitInputVat(sql, portfolioId, input.date.value_or(before.date), *input.lines);
    checkLines(sql, portfolioId, lines, status);
    // Lines are replaced as a set, not matched one by one, so their ids change with each such edit
    // and numbering starts again at 1.
    execute(sql, "DELETE FROM ledger_lines WHERE transaction_id = :t AND portfolio_id = :p",
            {transactionId, portfolioId});
    insertLines(sql, portfolioId, transactionId, lines);
  } else if (status != before.status && before.lines.empty() && status != "unallocated") {
    // Covers a change of status alone: a transaction stored without lines cannot become allocated
    // this way. Stored lines need no new check here, as they passed checkLines when written.
    throw linesRefused("entries", "A transaction needs at least two lines.");
  }
  Columns header = headerColumns(input);
  // Replacing only the lines still marks the record as changed.
  if (header.empty()) header.set("status", status);
  // An error at this point comes after the lines were replaced, so the caller has to roll back for
  // the old ones to survive.
  applyVersionedPatch(sql, RowRef{"ledger_transactions", transactionId, portfolioId, "Transaction not found"}, header,
                      *version, "transaction");
  Transaction after = requireTransaction(sql, portfolioId, transactionId);
  // Runs even when the lines are unchanged, because the VAT document also carries the date,
  // reference and description and depends on the status.
  recordVat(sql, portfolioId, after);
  appendAudit(sql, portfolioId, transactionId, "update", userId, before, after);
  return after;
}

Transaction convertTransaction(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                               std::int64_t transactionId, std::optional<std::int64_t> version,
                               TransactionInput input) {
  // The result is not needed; the call makes an unknown id fail as not found before missing lines
  // are reported.
  requireTransaction(sql, portfolioId, transactionId);
  if (!input.lines) throw linesRefused("entries", "A transaction needs at least two lines.");
  // Overrides whatever status the caller sent. With it, an empty list of lines is refused by
  // checkLines further on.
  input.status = "allocated";
  return updateTransaction(sql, portfolioId, userId, transactionId, version, input);
}

void removeTransaction(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t transactionId) {
  // The copy is kept because the audit row needs the full state after the record itself has been
  // deleted.
  Transaction before = requireTransaction(sql, portfolioId, transactionId);
  refuseSourcePosting(before, "deleted");
  bank_reconciliations::checkUnlocked(sql, portfolioId, transactionId);
  books_closing::checkOpen(sql, portfolioId, before.date);
  if (before.reversedById)
    throw ApiError(422, "This transaction has been reversed; the two entries stay as the record of it.");
  deleteRecord(sql, RowRef{"ledger_transactions", transactionId, portfolioId, "Transaction not found"});
  // The VAT is reversed as of today, not as of the deleted transaction's date.
  vat_entries::reverseDocument(sql, portfolioId, "transaction", transactionId, calendar::today());
  appendAudit(sql, portfolioId, transactionId, "delete", userId, before, std::nullopt);
}

// Source postings are accepted here, as this is the way refuseSourcePosting points to for undoing
// them. The original's date is not tested against the closed books; only the reversal's is, inside
// createTransaction, so an entry from a closed period can be undone in an open one.
Transaction reverseTransaction(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                               std::int64_t transactionId, const std::string& date,
                               const std::optional<std::string>& description) {
  Transaction original = requireTransaction(sql, portfolioId, transactionId);
  bank_reconciliations::checkUnlocked(sql, portfolioId, transactionId);
  if (original.sourceType == "reversal")
    throw ApiError(422, "A reversing entry cannot itself be reversed; post the original entry again instead.");
  if (original.status != "allocated" || original.lines.empty())
    throw ApiError(422, "Only a posted (allocated) transaction can be reversed.");
  if (original.reversedById)
    throw ApiError(
        409, "This transaction is already reversed by transaction " + std::to_string(*original.reversedById) + ".");
  // Comparing the texts orders the dates correctly because they are written YYYY-MM-DD. The same
  // day is allowed.
  if (date < original.date)
    throw invalidField("transaction_date",
                       "The reversal cannot be dated before the transaction it reverses (" + original.date + ").");
  // Credit is passed where LineInput expects debit and the other way round. Debits of 10000 and
  // 1500 against a credit of 11500 become credits of 10000 and 1500 against a debit of 11500, so
  // the reversal balances whenever the original did.
  std::vector<LineInput> lines;
  // The reversal's lines carry no VAT codes: the original's VAT records are reversed instead.
  for (const auto& l : original.lines) lines.push_back({l.accountId, l.description, l.creditCents, l.debitCents, ""});
  TransactionInput input;
  input.date = date;
  input.description = description && !description->empty() ? *description : "Reversal of " + original.description;
  // Byte counts are a bound on characters: a name too long to prefix falls back to the number.
  if (input.description->size() > 500) input.description = "Reversal of transaction " + std::to_string(original.id);
  // Builds on the original's reference, or on its id when it has none: transaction 42 without a
  // reference gives REV-42. A result over 100 bytes falls back to the id as well.
  input.reference = "REV-" + (original.reference.empty() ? std::to_string(original.id) : original.reference);
  if (input.reference->size() > 100) input.reference = "REV-" + std::to_string(original.id);
  input.status = "allocated";
  input.sourceType = "reversal";
  input.sourceId = std::to_string(original.id);
  input.lines = std::move(lines);
  input.reversesId = original.id;
  vat_entries::reverseDocument(sql, portfolioId, "transaction", original.id, date);
  // The usual checks apply, so a reversal is refused if one of the original's accounts has since
  // become inactive. That error comes after the VAT was reversed above, which is why both must
  // share one database transaction.
  Transaction reversal = createTransaction(sql, portfolioId, userId, input);
  // A statement line whose allocation this was is open again, to be allocated anew.
  if (original.sourceType == "bank_line") bank_lines::postingReversed(sql, portfolioId, original.id);
  return reversal;
}

json listTransactions(soci::session& sql, std::int64_t portfolioId, const TransactionQuery& query) {
  BoundQuery q;
  if (!query.status.empty()) q.add("status = :s", {query.status});
  if (!query.startDate.empty()) q.add("transaction_date >= :from", {query.startDate});
  if (!query.endDate.empty()) q.add("transaction_date <= :to", {query.endDate});
  q.search({"description", "reference_number"}, query.search);
  // Values are listed in the order their placeholders appear in the query, so the portfolio comes
  // first and the filters follow in the order they were added.
  SqlValues values = {portfolioId};
  values.insert(values.end(), q.values.begin(), q.values.end());
  const std::string from = " FROM ledger_transactions WHERE portfolio_id = :p" + q.where;
  // Counts with the same conditions and values as the page query, so the total covers all matches
  // and not just this page.
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  // Both numbers come from paging::read as validated integers.
  auto records =
      columns().all(sql,
                    from + " ORDER BY transaction_date DESC, id DESC LIMIT " + std::to_string(query.page.perPage) +
                        " OFFSET " + std::to_string(query.page.offset()),
                    values);
  // One further query per transaction, bounded by the page size.
  for (auto& t : records) t.lines = linesOf(sql, portfolioId, t.id);
  return wire::listReply("transactions", records, query.page, total);
}

json listJournalEntries(soci::session& sql, std::int64_t portfolioId, const paging::Page& page) {
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*) FROM ledger_lines WHERE portfolio_id = :p", {portfolioId});
  json entries = json::array();
  std::vector<SqlSlot> into(9);
  // Marks the id and amount columns as numbers; the other slots are read as text. These positions
  // follow the SELECT list below and must change with it.
  for (int i : {0, 1, 5, 6}) into[static_cast<std::size_t>(i)].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT l.id, l.transaction_id, t.transaction_date, l.description, t.description, l.debit_cents, "
             "l.credit_cents, a.account_code, a.account_name FROM ledger_lines l "
             "JOIN ledger_transactions t ON t.id = l.transaction_id JOIN ledger_accounts a ON a.id = l.account_id "
             "WHERE l.portfolio_id = :p ORDER BY t.transaction_date DESC, l.id DESC LIMIT " +
                 std::to_string(page.perPage) + " OFFSET " + std::to_string(page.offset()),
             {portfolioId}, into, [&] {
               // A line without its own description shows the transaction's. The slots are filled
               // anew for each row, so the values are copied out here.
               entries.push_back({{"id", into[0].number},
                                  {"transaction_id", into[1].number},
                                  {"journal_entry_id", into[1].number},
                                  {"transaction_date", into[2].text},
                                  {"description", into[3].text.empty() ? into[4].text : into[3].text},
                                  {"debit_amount", money::centsText(into[5].number)},
                                  {"credit_amount", money::centsText(into[6].number)},
                                  {"account_code", into[7].text},
                                  {"account_name", into[8].text}});
             });
  return wire::listReply("entries", std::move(entries), page, total);
}

// Reads the audit table alone, so the trail of a deleted transaction can still be fetched. Not
// found therefore means that no change was ever recorded for this id in this portfolio.
json auditTrail(soci::session& sql, std::int64_t portfolioId, std::int64_t transactionId) {
  auto entries =
      auditColumns().all(sql, " FROM ledger_audit WHERE portfolio_id = :p AND transaction_id = :t ORDER BY id",
                         {portfolioId, transactionId});
  if (entries.empty()) throw notFound("Transaction not found");
  json list = json::array();
  for (const auto& e : entries) {
    // The stored states are parsed again so that they nest as objects in the reply instead of
    // appearing as quoted text.
    list.push_back({{"id", e.id},
                    {"transaction_id", e.transactionId},
                    {"action", e.action},
                    {"user_id", e.userId ? json(*e.userId) : json(nullptr)},
                    {"before", e.before ? json::parse(*e.before) : json(nullptr)},
                    {"after", e.after ? json::parse(*e.after) : json(nullptr)},
                    {"created_at", e.createdAt}});
  }
  return {{"audit", std::move(list)}};
}

}  // namespace vessra::ledger
