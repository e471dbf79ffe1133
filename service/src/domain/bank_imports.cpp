/*
 * Takes a bank statement file from upload to stored bank lines. stage() reads the file, keeps its
 * bytes in a batch and writes one row per line; reread() parses the kept bytes again under other
 * choices, and changeRows() edits single rows. Both readings end in writeRows(), which flags
 * problems and duplicates. A batch leaves "staged" once, by commit() or discard(), and
 * checkStaged() refuses changes after that. commit() also saves the mapping on the bank account,
 * where readWithMemory() picks it up for the next file.
 */
#include "domain/bank_imports.hpp"

#include "domain/bank_accounts.hpp"
#include "domain/bank_duplicates.hpp"
#include "domain/bank_lines.hpp"
#include "domain/bank_text.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "security/crypto.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::bank_imports {
namespace {

// The subquery for readyCount names bank_import_batches in full, so the FROM clause must use the
// table without an alias. Its condition is the one commit() selects by, which keeps the count
// equal to the rows that commit() will consider.
const RecordColumns<Batch>& columns() {
  static const RecordColumns<Batch> c = {
      {"id", &Batch::id},
      {"portfolio_id", &Batch::portfolioId},
      {"bank_account_id", &Batch::bankAccountId},
      {"file_name", &Batch::fileName},
      {"content", &Batch::content},
      {"layout", &Batch::layout},
      {"encoding", &Batch::encoding},
      {"encoding_certain", &Batch::encodingCertain},
      {"header_row", &Batch::headerRow},
      {"date_order", &Batch::dateOrder},
      {"column_mapping", &Batch::columnMapping},
      {"details", &Batch::details},
      {"status", &Batch::status},
      {"line_count", &Batch::lineCount},
      {"problem_count", &Batch::problemCount},
      {"duplicate_count", &Batch::duplicateCount},
      {"committed_count", &Batch::committedCount},
      {"(SELECT COUNT(*) FROM bank_import_rows r WHERE r.batch_id = bank_import_batches.id AND r.accepted = 1 AND "
       "r.problem IS NULL)",
       &Batch::readyCount},
      {"created_by", &Batch::createdBy},
      {"committed_at", &Batch::committedAt},
      {"version", &Batch::version},
      {"created_at", &Batch::createdAt},
      {"updated_at", &Batch::updatedAt}};
  return c;
}

RowRef row(std::int64_t portfolioId, std::int64_t id) {
  return {"bank_import_batches", id, portfolioId, "Import not found"};
}

json mappingJson(const bank_readers::Mapping& m) {
  json out = json::object();
  for (const auto& [role, header] : m) out[role] = header;
  return out;
}

// Anything but an object gives nullopt, while an object without text values gives an empty
// mapping; readWithMemory() treats both as nothing remembered.
std::optional<bank_readers::Mapping> mappingFrom(const json& j) {
  if (!j.is_object()) return std::nullopt;
  bank_readers::Mapping m;
  for (const auto& [role, header] : j.items())
    if (header.is_string()) m[role] = header.get<std::string>();
  return m;
}

// Cells cut short: the leading records only help the user point at the header row.
json leadingJson(const std::vector<std::vector<std::string>>& records) {
  json out = json::array();
  for (const auto& r : records) {
    json cells = json::array();
    for (std::size_t i = 0; i < r.size() && i < 12; ++i) cells.push_back(bank_text::clip(r[i], 60));
    out.push_back(cells);
  }
  return out;
}

// An unset choice and an empty one both become "". An unset header row leaves the reader's default
// in place, whereas -1 is passed on as a choice of its own.
bank_readers::Options optionsOf(const Reading& r) {
  bank_readers::Options o;
  o.layout = r.layout.value_or("");
  o.encoding = r.encoding.value_or("");
  o.dateOrder = r.dateOrder.value_or("");
  if (r.headerRow) o.headerRow = static_cast<int>(*r.headerRow);
  o.mapping = r.mapping;
  return o;
}

// What the bank account remembers from its last import: the header row, when this file shows
// none the reader knows, and the columns the user chose, over those found by their names.
bank_readers::Statement readWithMemory(const std::string& bytes, const Reading& reading,
                                       const bank_accounts::BankAccount& account) {
  // The first reading uses only what the caller chose. It is also the result whenever there is
  // nothing to remember or nothing remembered fits this file.
  auto options = optionsOf(reading);
  auto statement = bank_readers::read(bytes, options);
  // A mapping given with the request wins outright, and files read as ofx or qif do not take the
  // saved columns.
  if (reading.mapping || !account.columnMapping || statement.layout == "ofx" || statement.layout == "qif")
    return statement;
  const json saved = json::parse(*account.columnMapping, nullptr, false);
  if (!saved.is_object()) return statement;
  auto remembered = mappingFrom(saved.value("mapping", json::object()));
  if (!remembered || remembered->empty()) return statement;
  auto probe = statement;
  // The saved header row is tried only when the caller named none and the reader found none. The
  // result goes into probe, so the first statement stays at hand in case no saved column turns up.
  if (!reading.headerRow && statement.headerRow < 0 && saved.contains("header_row") &&
      saved["header_row"].is_number_integer()) {
    options.headerRow = saved["header_row"].get<int>();
    probe = bank_readers::read(bytes, options);
  }
  // Starts from the columns found in this file and replaces a role only where its saved header is
  // present. If two roles were saved and only one header appears here, that one is taken and the
  // other role keeps what the reader found.
  bank_readers::Mapping merged = probe.mapping;
  bool used = false;
  for (const auto& [role, header] : *remembered)
    if (std::find(probe.headers.begin(), probe.headers.end(), header) != probe.headers.end()) {
      merged[role] = header;
      used = true;
    }
  // Not one saved header matched, so the remembered header row is dropped as well.
  if (!used) return statement;
  // The columns are part of the options, so the file has to be read once more for the lines to
  // follow the merged mapping.
  options.mapping = merged;
  return bank_readers::read(bytes, options);
}

// Replaces the batch's rows with the statement's lines, flagged against the account's lines.
void writeRows(soci::session& sql, std::int64_t portfolioId, std::int64_t batchId, std::int64_t bankAccountId,
               const bank_readers::Statement& s) {
  // The choices made on the old rows, accepted flags and allocation accounts, go with them.
  execute(sql, "DELETE FROM bank_import_rows WHERE batch_id = :b", {batchId});
  // A line with a problem is given an empty date, which makes the duplicate search pass over it.
  // Descriptions and references are clipped to the lengths the rows below are stored with, so like
  // is compared with like.
  std::vector<bank_duplicates::Candidate> candidates;
  candidates.reserve(s.lines.size());
  for (const auto& l : s.lines)
    candidates.push_back({l.problem.empty() ? l.date : "", l.amountCents, bank_text::clip(l.description, 500),
                          bank_text::clip(l.reference, 255), l.balanceCents});
  const auto duplicates = bank_duplicates::find(sql, portfolioId, bankAccountId, candidates);
  std::int64_t problems = 0, dupes = 0;
  const std::string text =
      "INSERT INTO bank_import_rows (batch_id, row_no, line_date, amount_cents, description, reference, "
      "balance_cents, problem, duplicate_of, accepted) VALUES (:b, :n, :d, :a, :t, :r, :bal, :pr, :dup, :acc)";
  // duplicates[i] belongs to s.lines[i], since there is one candidate per line in the same order.
  // Rows with a problem or a duplicate start as not accepted; the user can still accept a
  // duplicate through changeRows(), but not a row with a problem.
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    const auto& l = s.lines[i];
    const bool problem = !l.problem.empty();
    problems += problem ? 1 : 0;
    dupes += duplicates[i] ? 1 : 0;
    execute(sql, text,
            {batchId, std::int64_t{l.rowNo}, l.date, l.amountCents, bank_text::clip(l.description, 500),
             bank_text::clip(l.reference, 255), nullable(l.balanceCents),
             problem ? SqlValue(bank_text::clip(l.problem, 255)) : SqlValue(nullptr), nullable(duplicates[i]),
             std::int64_t{problem || duplicates[i] ? 0 : 1}});
  }
  // What the reader found beside the lines is kept as one JSON text, from which toJson() later
  // fills the reply.
  json details = {{"delimiter", s.delimiter},          {"headers", s.headers},
                  {"account_number", s.accountNumber}, {"date_order_conflict", s.dateOrderConflict},
                  {"skipped_rows", s.skippedRows},     {"leading_records", leadingJson(s.leadingRecords)}};
  // The batch describes the latest reading only: each run overwrites layout, mapping, counts and
  // bank account together. This patch carries no version, so a caller that needs the version check
  // makes it beforehand, as reread() does.
  Columns c;
  c.set("layout", s.layout).set("encoding", s.encoding).set("encoding_certain", sqlValue(s.encodingCertain));
  c.set("header_row", std::int64_t{s.headerRow}).set("date_order", s.dateOrder);
  c.set("column_mapping", mappingJson(s.mapping).dump()).set("details", details.dump());
  c.set("line_count", static_cast<std::int64_t>(s.lines.size())).set("problem_count", problems);
  c.set("duplicate_count", dupes).set("bank_account_id", bankAccountId);
  applyPatch(sql, row(portfolioId, batchId), c);
}

// Any status other than "staged" and "committed" is reported as discarded.
void checkStaged(const Batch& b) {
  if (b.status == "committed") throw ApiError(409, "This import is already committed.");
  if (b.status != "staged") throw ApiError(409, "This import was discarded.");
}

// Empty texts pass, because optionsOf() treats them like choices not made. The bounds on the
// header row also keep its later cast to int within range.
void checkReading(const Reading& r) {
  if (r.layout && !r.layout->empty() && !bank_readers::isLayout(*r.layout))
    throw invalidField("layout", "The layout is not one the importer reads.");
  if (r.encoding && !r.encoding->empty() && !bank_text::isEncoding(*r.encoding))
    throw invalidField("encoding", "The encoding must be utf-8, windows-1252, utf-16le or utf-16be.");
  if (r.dateOrder && !r.dateOrder->empty() && !bank_text::orderFromName(*r.dateOrder))
    throw invalidField("date_order", "The date order must be dmy or mdy.");
  if (r.headerRow && (*r.headerRow < -1 || *r.headerRow > 10000))
    throw invalidField("header_row", "The header row must be a row of the file, or -1 for none.");
  if (r.mapping)
    for (const auto& [role, header] : *r.mapping)
      if (std::find(bank_readers::roles().begin(), bank_readers::roles().end(), role) == bank_readers::roles().end())
        throw invalidField("column_mapping", "The column mapping names an unknown field " + role + ".");
}

}  // namespace

json toJson(const Batch& b) {
  // Missing, broken or non-object text ends up as an empty object, so the value() calls below fall
  // back on their defaults and the batch can still be shown.
  json details = b.details ? json::parse(*b.details, nullptr, false) : json::object();
  if (!details.is_object()) details = json::object();
  json mapping = b.columnMapping ? json::parse(*b.columnMapping, nullptr, false) : json::object();
  if (!mapping.is_object()) mapping = json::object();
  return {{"id", b.id},
          {"bank_account_id", b.bankAccountId},
          {"file_name", b.fileName},
          {"layout", b.layout},
          {"encoding", b.encoding},
          {"encoding_certain", b.encodingCertain},
          {"header_row", b.headerRow},
          {"date_order", b.dateOrder},
          {"date_order_conflict", details.value("date_order_conflict", false)},
          {"column_mapping", mapping},
          {"headers", details.value("headers", json::array())},
          {"leading_records", details.value("leading_records", json::array())},
          {"account_number", details.value("account_number", "")},
          {"skipped_rows", details.value("skipped_rows", 0)},
          {"status", b.status},
          {"line_count", b.lineCount},
          {"problem_count", b.problemCount},
          {"duplicate_count", b.duplicateCount},
          {"ready_count", b.readyCount},
          {"committed_count", b.committedCount},
          {"committed_at", b.committedAt ? json(*b.committedAt) : json(nullptr)},
          {"version", b.version},
          {"created_at", b.createdAt},
          {"updated_at", b.updatedAt}};
}

// A batch of another portfolio gives the same "Import not found" as an unknown id.
Batch require(soci::session& sql, std::int64_t portfolioId, std::int64_t batchId) {
  return requireRow(
      columns().one(sql, " FROM bank_import_batches WHERE id = :id AND portfolio_id = :p", {batchId, portfolioId}),
      "Import not found");
}

// All input checks and the choice of bank account come before the insert, so a refused file leaves
// no batch behind.
Batch stage(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
            std::optional<std::int64_t> bankAccountId, const std::string& fileName, const std::string& bytes,
            const Reading& reading) {
  checkReading(reading);
  if (bytes.empty()) throw invalidField("file", "The file is empty.");
  std::optional<bank_accounts::BankAccount> account;
  if (bankAccountId) {
    account = bank_accounts::require(sql, portfolioId, *bankAccountId);
  } else {
    // Without a chosen account the file is read once just for its account number. That reading is
    // then dropped, because the account found may bring a saved mapping that reads the file
    // differently.
    auto statement = bank_readers::read(bytes, optionsOf(reading));
    account = bank_accounts::findByNumber(sql, portfolioId, statement.accountNumber);
    if (!account)
      throw invalidField("bank_account_id", statement.accountNumber.empty()
                                                ? "Choose the bank account this statement belongs to."
                                                : "No bank account has the number " + statement.accountNumber +
                                                      "; choose the bank account this statement belongs to.");
  }
  auto statement = readWithMemory(bytes, reading, *account);
  Columns c;
  c.set("portfolio_id", portfolioId)
      .set("bank_account_id", account->id)
      .set("file_name", bank_text::clip(fileName, 255));
  // The bytes are encoded as text for the column; reread() decodes them to parse the same file
  // again.
  c.set("content", crypto::base64UrlEncode(bytes)).set("layout", statement.layout).set("encoding", statement.encoding);
  c.set("status", "staged").set("created_by", userId);
  // The batch is inserted first because its rows refer to its id. writeRows() then fills in the
  // counts, mapping and details, and the batch is read back to return them.
  const std::int64_t id = insertRecord(sql, "bank_import_batches", std::move(c));
  writeRows(sql, portfolioId, id, account->id, statement);
  return require(sql, portfolioId, id);
}

// Replaces all rows of a staged batch by a new reading of the kept file. A different bank account
// may be given too; the duplicates are then searched in that account and the batch moves to it.
Batch reread(soci::session& sql, std::int64_t portfolioId, std::int64_t batchId, std::optional<std::int64_t> version,
             std::optional<std::int64_t> bankAccountId, const Reading& changes) {
  Batch b = require(sql, portfolioId, batchId);
  checkVersion(b.version, version, "import");
  checkStaged(b);
  checkReading(changes);
  auto account = bank_accounts::require(sql, portfolioId, bankAccountId.value_or(b.bankAccountId));
  // What the user chose before stays chosen unless this change replaces it.
  Reading r = changes;
  const json details = b.details ? json::parse(*b.details, nullptr, false) : json::object();
  // An empty layout in the request counts as given, so it sends the reader back to finding the
  // layout itself, while an absent one keeps the batch's.
  if (!r.layout) r.layout = b.layout;
  std::string bytes;
  if (!crypto::base64UrlDecode(b.content, bytes)) throw ApiError(500, "The stored file cannot be read.");
  // A new header row names other columns: the mapping is found from it again.
  if (!r.mapping && !changes.headerRow && b.columnMapping)
    r.mapping = mappingFrom(json::parse(*b.columnMapping, nullptr, false));
  // A new layout may place the header elsewhere, so the stored row is carried over only while the
  // layout is left alone.
  if (!r.headerRow && details.is_object() && !changes.layout) r.headerRow = b.headerRow;
  auto statement = bank_readers::read(bytes, optionsOf(r));
  // The patch sets no column; it is here for its version check, which has to come before the rows
  // are replaced. Otherwise a stale request could wipe rows that someone else had just reread.
  applyVersionedPatch(sql, row(portfolioId, batchId), Columns(), *version, "import");
  writeRows(sql, portfolioId, batchId, account.id, statement);
  return require(sql, portfolioId, batchId);
}

// One page of the batch's rows in file order. The filter is only compared with known words and
// never becomes part of the SQL; any other word lists all rows.
json rows(soci::session& sql, std::int64_t portfolioId, std::int64_t batchId, const std::string& filter,
          const paging::Page& page) {
  // Called for its check alone: the queries below go by batch_id and would not notice a batch of
  // another portfolio.
  require(sql, portfolioId, batchId);
  std::string where = " FROM bank_import_rows WHERE batch_id = :b";
  if (filter == "problems") where += " AND problem IS NOT NULL";
  else if (filter == "duplicates") where += " AND duplicate_of IS NOT NULL";
  else if (filter == "ready") where += " AND accepted = 1 AND problem IS NULL";
  const std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + where, {batchId});
  json items = json::array();
  std::vector<SqlSlot> into(11);
  // The numeric columns by their place in the SELECT: id, row_no, amount_cents, balance_cents,
  // duplicate_of, accepted and allocate_account_id. Adding a column in the middle shifts these and
  // the indexes in the callback.
  for (std::size_t i : {0, 1, 3, 6, 8, 9, 10}) into[i].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT id, row_no, line_date, amount_cents, description, reference, balance_cents, problem, "
             "duplicate_of, accepted, allocate_account_id" +
                 where + " ORDER BY row_no, id LIMIT :l OFFSET :o",
             {batchId, page.perPage, page.offset()}, into, [&] {
               items.push_back({{"id", into[0].number},
                                {"row_no", into[1].number},
                                {"line_date", into[2].text},
                                {"amount", money::centsText(into[3].number)},
                                {"description", into[4].text},
                                {"reference", into[5].text},
                                {"balance", into[6].isNull() ? json(nullptr) : json(money::centsText(into[6].number))},
                                {"problem", into[7].isNull() ? json(nullptr) : json(into[7].text)},
                                {"duplicate_of", into[8].isNull() ? json(nullptr) : json(into[8].number)},
                                {"accepted", into[9].number != 0},
                                {"allocate_account_id", into[10].isNull() ? json(nullptr) : json(into[10].number)}});
             });
  return wire::listReply("rows", std::move(items), page, total);
}

// Changes are checked and written one after another, so a bad row throws after earlier ones have
// been updated. Undoing those is left to the caller's transaction.
void changeRows(soci::session& sql, std::int64_t portfolioId, std::int64_t batchId,
                const std::vector<RowChange>& changes) {
  checkStaged(require(sql, portfolioId, batchId));
  for (const auto& ch : changes) {
    std::vector<SqlSlot> into(1);
    into[0].kind = SqlSlot::Kind::Text;
    bool found = false, problem = false;
    // The batch is part of this lookup, which is what allows the updates below to go by row id
    // alone. A row id from another import is refused as not found.
    selectInto(sql, "SELECT problem FROM bank_import_rows WHERE id = :id AND batch_id = :b", {ch.id, batchId}, into,
               [&] { found = true, problem = !into[0].isNull(); });
    if (!found) throw invalidField("rows", "Row " + std::to_string(ch.id) + " is not one of this import's rows.");
    // Only accepting is refused; setting such a row to not accepted is harmless and passes.
    if (ch.accepted && *ch.accepted && problem)
      throw invalidField("rows", "A row the importer could not read cannot be imported.");
    if (ch.allocateAccountId &&
        selectNumber(sql, "SELECT COUNT(*) FROM ledger_accounts WHERE id = :a AND portfolio_id = :p AND is_active = 1",
                     {*ch.allocateAccountId, portfolioId}) == 0)
      throw invalidField("rows", "Choose one of this business's active accounts.");
    if (ch.accepted)
      execute(sql, "UPDATE bank_import_rows SET accepted = :a WHERE id = :id",
              {std::int64_t{*ch.accepted ? 1 : 0}, ch.id});
    // With clearAllocation and no account, nullable() writes NULL; when both are given, the
    // account wins. With neither, the stored account is left as it is.
    if (ch.allocateAccountId || ch.clearAllocation)
      execute(sql, "UPDATE bank_import_rows SET allocate_account_id = :a WHERE id = :id",
              {nullable(ch.allocateAccountId), ch.id});
  }
}

// Turns the accepted rows into bank lines and posts those that have an account chosen. The order
// matters: claim the batch, collect its rows, drop new duplicates, insert, allocate, then record
// the count and the mapping. A failure on the way relies on the caller's transaction to take the
// claim back too.
json commit(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t batchId,
            std::optional<std::int64_t> version) {
  Batch b = require(sql, portfolioId, batchId);
  checkVersion(b.version, version, "import");
  checkStaged(b);
  // The status moves first and only from staged: a second commit, however timed, finds none.
  if (execute(sql,
              "UPDATE bank_import_batches SET status = 'committed', version = version + 1, committed_at = :t, "
              "updated_at = :u WHERE id = :id AND portfolio_id = :p AND status = 'staged' AND version = :v",
              {nowIso(), nowIso(), batchId, portfolioId, *version}) == 0)
    throw ApiError(409, "This import is already committed.");
  // A row on its way to becoming a bank line. flagged means that it was marked a duplicate at
  // staging and accepted all the same.
  struct Ready {
    bank_lines::NewLine line;
    bool flagged = false;
    std::optional<std::int64_t> account;
  };
  std::vector<Ready> ready;
  std::vector<SqlSlot> into(7);
  for (std::size_t i : {1, 4, 5, 6}) into[i].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT line_date, amount_cents, description, reference, balance_cents, duplicate_of, allocate_account_id "
             "FROM bank_import_rows WHERE batch_id = :b AND accepted = 1 AND problem IS NULL ORDER BY row_no, id",
             {batchId}, into, [&] {
               Ready r;
               r.line.lineDate = into[0].text;
               r.line.amountCents = into[1].number;
               r.line.description = into[2].text;
               r.line.reference = into[3].text;
               if (!into[4].isNull()) r.line.balanceCents = into[4].number;
               r.flagged = !into[5].isNull();
               if (!into[6].isNull()) r.account = into[6].number;
               ready.push_back(std::move(r));
             });
  // Lines another import committed since this one was staged are not written twice.
  std::vector<bank_duplicates::Candidate> candidates;
  candidates.reserve(ready.size());
  // A flagged row gets an empty date, so the search skips it and the user's decision to import it
  // stands. The other rows are checked again, because the account may have gained lines since
  // staging.
  for (const auto& r : ready)
    candidates.push_back({r.flagged ? "" : r.line.lineDate, r.line.amountCents, r.line.description, r.line.reference,
                          r.line.balanceCents});
  const auto now = bank_duplicates::find(sql, portfolioId, b.bankAccountId, candidates);
  std::vector<bank_lines::NewLine> lines;
  std::vector<std::optional<std::int64_t>> accounts;
  std::int64_t skipped = 0;
  // lines and accounts grow together, so one index serves both. With ten ready rows of which two
  // are now stored, eight go on and skipped is 2.
  for (std::size_t i = 0; i < ready.size(); ++i) {
    if (now[i]) {
      ++skipped;
      continue;
    }
    lines.push_back(ready[i].line);
    accounts.push_back(ready[i].account);
  }
  const auto ids = bank_lines::insertLines(sql, portfolioId, b.bankAccountId, batchId, lines);
  std::int64_t allocated = 0;
  // Runs after the insert because allocate() needs the new line's id. It pairs ids[i] with
  // accounts[i] and so depends on insertLines() returning one id per line in the order given.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (!accounts[i]) continue;
    bank_lines::allocate(sql, portfolioId, userId, ids[i], *accounts[i], "");
    ++allocated;
  }
  execute(sql, "UPDATE bank_import_batches SET committed_count = :n WHERE id = :id",
          {static_cast<std::int64_t>(ids.size()), batchId});
  // readWithMemory() looks up "header_row" and "mapping" by these names, so the two places must
  // change together.
  json memory = {{"layout", b.layout}, {"header_row", b.headerRow}, {"date_order", b.dateOrder}};
  memory["mapping"] = b.columnMapping ? json::parse(*b.columnMapping, nullptr, false) : json::object();
  bank_accounts::noteImport(sql, portfolioId, b.bankAccountId, memory.dump());
  // The batch is read again so that the reply shows the new status, version and committed count
  // rather than the values loaded at the start.
  return {{"batch", toJson(require(sql, portfolioId, batchId))},
          {"committed", static_cast<std::int64_t>(ids.size())},
          {"allocated", allocated},
          {"skipped_duplicates", skipped}};
}

// The batch record stays as a trace with its stored counts, while its rows are deleted;
// ready_count then reads 0, since it is counted from the rows.
Batch discard(soci::session& sql, std::int64_t portfolioId, std::int64_t batchId, std::optional<std::int64_t> version) {
  Batch b = require(sql, portfolioId, batchId);
  checkVersion(b.version, version, "import");
  checkStaged(b);
  // The versioned patch comes before the delete, so a request with a stale version is stopped
  // while the rows are still there.
  applyVersionedPatch(sql, row(portfolioId, batchId), Columns().set("status", "discarded"), *version, "import");
  execute(sql, "DELETE FROM bank_import_rows WHERE batch_id = :b", {batchId});
  return require(sql, portfolioId, batchId);
}

}  // namespace vessra::bank_imports
