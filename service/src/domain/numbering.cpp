/*
 * Gives documents their sequential numbers from a counter row per portfolio and kind, and checks
 * candidates against the document tables so that a number typed by hand is skipped. Reading falls
 * back to built-in defaults while no row exists; the writers create the row first and then update
 * it. A proposal changes nothing, while taking a number moves the counter. Taking relies on the
 * caller's transaction, because the row lock that keeps two creates apart lasts only until commit.
 */
#include "domain/numbering.hpp"

#include <cctype>

#include "domain/repository.hpp"
#include "store/store.hpp"

namespace vessra::numbering {
namespace {

struct KindInfo {
  const char* name;
  const char* table;
  const char* column;
  const char* prefix;
  std::int64_t digits;
};

// The table and column names are pasted into the SQL text by inUse, since identifiers cannot be
// bound as values, so they must stay constants.
KindInfo info(Kind kind) {
  if (kind == Kind::CreditNote) return {"credit_note", "credit_notes", "credit_number", "CN-", 4};
  return kind == Kind::Invoice ? KindInfo{"invoice", "invoices", "invoice_number", "INV-", 6}
                               : KindInfo{"quote", "quotes", "quote_number", "QUO-", 6};
}

// Pads with zeros up to the series' width and never cuts: with INV- and 6 digits, 42 gives
// INV-000042 and 1234567 gives INV-1234567. The size comparison keeps the unsigned subtraction
// from wrapping round.
std::string format(const Series& s, std::int64_t n) {
  std::string digits = std::to_string(n);
  auto width = static_cast<std::size_t>(s.digits);
  return s.prefix + std::string(digits.size() < width ? width - digits.size() : 0, '0') + digits;
}

bool inUse(soci::session& sql, std::int64_t portfolioId, Kind kind, const std::string& number) {
  KindInfo k = info(kind);
  return selectNumber(
             sql, std::string("SELECT COUNT(*) FROM ") + k.table + " WHERE portfolio_id = :p AND " + k.column + " = :n",
             {portfolioId, number}) > 0;
}

// The series' row, made with the defaults the first time (a concurrent first insert loses
// quietly and reads the winner's row).
void ensureRow(soci::session& sql, std::int64_t portfolioId, Kind kind) {
  // With no row stored this yields the defaults, which become the new row; with one stored, the
  // insert below conflicts and changes nothing.
  Series d = read(sql, portfolioId, kind);
  std::string now = nowIso();
  execute(sql,
          "INSERT INTO document_series (portfolio_id, kind, prefix, next_number, digits, default_terms, version, "
          "created_at, updated_at) VALUES (:p, :k, :x, :n, :d, :t, 1, :c, :u) ON CONFLICT DO NOTHING",
          {portfolioId, std::string(info(kind).name), d.prefix, d.nextNumber, d.digits, d.defaultTerms, now, now});
}

}  // namespace

Series read(soci::session& sql, std::int64_t portfolioId, Kind kind) {
  KindInfo k = info(kind);
  // These defaults are what the caller gets when the select finds no row, because the callback
  // then never overwrites them.
  Series s{k.prefix, 1, k.digits, "", 1};
  // The slots follow the order of the SELECT list, so a new column needs its slot, its kind and
  // its place in the callback.
  std::vector<SqlSlot> into(5);
  into[0].kind = SqlSlot::Kind::Text;
  into[1].kind = into[2].kind = into[4].kind = SqlSlot::Kind::Number;
  into[3].kind = SqlSlot::Kind::Text;
  selectInto(sql,
             "SELECT prefix, next_number, digits, default_terms, version FROM document_series WHERE portfolio_id = :p "
             "AND kind = :k",
             {portfolioId, std::string(k.name)}, into, [&] {
               s = {into[0].text, into[1].number, into[2].number, into[3].text, into[4].number};
             });
  return s;
}

std::string propose(soci::session& sql, std::int64_t portfolioId, Kind kind) {
  Series s = read(sql, portfolioId, kind);
  // With 7 stored as next and numbers 7 and 8 in use, this returns number 9 and leaves the stored
  // 7 as it is.
  for (std::int64_t n = s.nextNumber;; ++n) {
    std::string number = format(s, n);
    if (!inUse(sql, portfolioId, kind, number)) return number;
  }
}

std::string take(soci::session& sql, std::int64_t portfolioId, Kind kind) {
  // The row has to exist before the locking update, as an update that matches no row locks
  // nothing.
  ensureRow(sql, portfolioId, kind);
  const std::string kindName = info(kind).name;
  // Lock first (PostgreSQL holds the row until commit; SQLite writes one at a time).
  execute(sql, "UPDATE document_series SET next_number = next_number WHERE portfolio_id = :p AND kind = :k",
          {portfolioId, kindName});
  // Read only once the lock is held; a value read earlier could be one that another transaction is
  // about to take.
  Series s = read(sql, portfolioId, kind);
  std::int64_t n = s.nextNumber;
  while (inUse(sql, portfolioId, kind, format(s, n))) ++n;
  // Stores the number after the one given out, so skipped numbers are passed as well: next 7 with
  // 7 in use gives 8 and stores 9. The version stays, so creating a document does not make an open
  // settings form stale.
  execute(sql, "UPDATE document_series SET next_number = :n, updated_at = :u WHERE portfolio_id = :p AND kind = :k",
          {n + 1, nowIso(), portfolioId, kindName});
  return format(s, n);
}

void noteUsed(soci::session& sql, std::int64_t portfolioId, Kind kind, const std::string& number) {
  Series s = read(sql, portfolioId, kind);
  // A number equal to the prefix has no digits to read, so it is ignored like one with another
  // prefix.
  if (number.size() <= s.prefix.size() || number.compare(0, s.prefix.size(), s.prefix) != 0) return;
  std::string digits = number.substr(s.prefix.size());
  // Fifteen digits fit in 64 bits, so stoll cannot run out of range.
  if (digits.size() > 15) return;
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return;
  // Leading zeros do not matter here: INV-42 and INV-000042 both count as 42.
  std::int64_t n = std::stoll(digits);
  if (n < s.nextNumber) return;
  ensureRow(sql, portfolioId, kind);
  // The condition on next_number guards against a series that moved on since it was read. With
  // number 10 the counter goes to 11, but if another transaction has already brought it to 20, no
  // row matches and it stays at 20.
  execute(sql,
          "UPDATE document_series SET next_number = :n, updated_at = :u WHERE portfolio_id = :p AND kind = :k AND "
          "next_number <= :m",
          {n + 1, nowIso(), portfolioId, std::string(info(kind).name), n});
}

Series update(soci::session& sql, std::int64_t portfolioId, Kind kind, std::optional<std::int64_t> version,
              const SeriesFields& f) {
  // A new row starts at version 1, the same version read reports for the defaults, so a client can
  // save a series that was never stored.
  ensureRow(sql, portfolioId, kind);
  Series before = read(sql, portfolioId, kind);
  checkVersion(before.version, version, "numbering");
  if (f.prefix && f.prefix->empty()) throw invalidField("prefix", "Enter a prefix such as INV-.");
  if (f.nextNumber && *f.nextNumber < before.nextNumber)
    throw invalidField("next_number", "The next number may not be lower than " + std::to_string(before.nextNumber) +
                                          ": numbers already given out are never given again.");
  Columns c;
  c.setIf("prefix", f.prefix).setIf("next_number", f.nextNumber).setIf("default_terms", f.defaultTerms);
  std::string set = "version = version + 1, updated_at = :u";
  SqlValues values = {nowIso()};
  for (const auto& [column, value] : c.entries()) {
    // The placeholder number is the count of values so far, so the first field is :v1 after :u.
    // Values are appended in the order their placeholders appear in the statement.
    set += ", " + column + " = :v" + std::to_string(values.size());
    values.push_back(value);
  }
  values.push_back(portfolioId);
  values.push_back(std::string(info(kind).name));
  values.push_back(*version);
  // The version in the WHERE clause catches a change made after the check above: no row matches
  // and the caller gets the stale version error.
  if (execute(sql, "UPDATE document_series SET " + set + " WHERE portfolio_id = :p AND kind = :k AND version = :ver",
              values) == 0)
    throw staleVersion("numbering");
  return read(sql, portfolioId, kind);
}

// The proposed number is passed in because it can lie beyond next_number when numbers are already
// in use.
json toJson(const Series& s, const std::string& proposed) {
  return {{"prefix", s.prefix},          {"next_number", s.nextNumber},
          {"digits", s.digits},          {"default_terms", s.defaultTerms},
          {"proposed_number", proposed}, {"version", s.version}};
}

}  // namespace vessra::numbering
