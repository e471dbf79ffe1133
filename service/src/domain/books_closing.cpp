/*
 * Keeps one row per business with the date its books are closed up to, and refuses postings dated
 * on or before it. checkOpen reads the date through current, which writes nothing, while
 * setClosedThrough and closeThrough make the row when it is missing and then patch it under its
 * version number. A closed financial year sets a floor that setClosedThrough may not go below.
 * Dates are compared as text, which follows the calendar only while they are all written
 * YYYY-MM-DD.
 */
#include "domain/books_closing.hpp"

#include "core/api_error.hpp"
#include "domain/repository.hpp"
#include "store/bound_query.hpp"
#include "store/record.hpp"

namespace vessra::books_closing {
namespace {

// The stored form of Closing, with the row id that the versioned patches need to find it.
struct Row {
  std::int64_t id = 0;
  std::optional<std::string> closedThrough;
  std::optional<std::int64_t> changedBy;
  std::string updatedAt;
  std::int64_t version = 1;
};

const RecordColumns<Row>& columns() {
  static const RecordColumns<Row> c = {{"id", &Row::id},
                                       {"closed_through", &Row::closedThrough},
                                       {"changed_by", &Row::changedBy},
                                       {"updated_at", &Row::updatedAt},
                                       {"version", &Row::version}};
  return c;
}

std::optional<Row> stored(soci::session& sql, std::int64_t portfolioId) {
  return columns().one(sql, " FROM books_closing WHERE portfolio_id = :p", {portfolioId});
}

// The business's row, made on its first change.
Row storedOrNew(soci::session& sql, std::int64_t portfolioId) {
  if (auto row = stored(sql, portfolioId)) return *row;
  insertRecord(sql, "books_closing", Columns().set("portfolio_id", portfolioId).set("closed_through", nullptr));
  // Read back so that the caller gets the new row's id and version, which the patch needs.
  return *stored(sql, portfolioId);
}

// The end of the latest financial year that was closed, if any: the books stay closed up to it.
std::optional<std::string> closedYearEnd(soci::session& sql, std::int64_t portfolioId) {
  std::optional<std::string> end;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Text;
  // With no closed year the callback does not run and `end` stays empty, so no floor applies.
  selectInto(sql,
             "SELECT end_date FROM financial_periods WHERE portfolio_id = :p AND status = 'closed' "
             "ORDER BY end_date DESC LIMIT 1",
             {portfolioId}, into, [&] { end = into[0].text; });
  return end;
}

}  // namespace

Closing current(soci::session& sql, std::int64_t portfolioId) {
  auto row = stored(sql, portfolioId);
  // A business without a row has open books: the default Closing holds no date and version 1.
  if (!row) return {};
  return {row->closedThrough, row->changedBy, row->updatedAt, row->version};
}

json toJson(const Closing& c) {
  return {{"closed_through", c.closedThrough ? json(*c.closedThrough) : json(nullptr)},
          {"changed_by", c.changedBy ? json(*c.changedBy) : json(nullptr)},
          {"updated_at", c.updatedAt.empty() ? json(nullptr) : json(c.updatedAt)},
          {"version", c.version}};
}

void checkOpen(soci::session& sql, std::int64_t portfolioId, const std::string& date, const std::string& field) {
  auto closing = current(sql, portfolioId);
  // The closing date itself is closed: with 2026-02-28 stored, a posting dated 2026-02-28 is
  // refused and one dated 2026-03-01 passes.
  if (!closing.closedThrough || date > *closing.closedThrough) return;
  const std::string message = "The books are closed up to " + *closing.closedThrough + ": nothing dated " + date +
                              " can be posted, changed or removed. Post it on a later date.";
  throw ApiError(422, message, {{field, json::array({message})}});
}

Closing setClosedThrough(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& role,
                         const std::optional<std::string>& date, std::optional<std::int64_t> version) {
  if (role != "owner") throw ApiError(403, "Only an owner can change the date the books are closed up to.");
  Row row = storedOrNew(sql, portfolioId);
  checkVersion(row.version, version, "closing date");
  // Clearing the date counts as moving it below the floor. With a year closed to 2026-02-28, no
  // date and 2026-02-27 are both refused, while 2026-02-28 is accepted.
  if (auto yearEnd = closedYearEnd(sql, portfolioId); yearEnd && (!date || *date < *yearEnd))
    throw invalidField("closed_through", "The financial year ending " + *yearEnd +
                                             " is closed: the books stay closed up to at least that date.");
  Columns changes;
  changes.set("closed_through", date ? SqlValue(*date) : SqlValue(nullptr)).set("changed_by", userId);
  applyVersionedPatch(sql, RowRef{"books_closing", row.id, portfolioId, "Closing date not found"}, changes, *version,
                      "closing date");
  return current(sql, portfolioId);
}

void closeThrough(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& date) {
  Row row = storedOrNew(sql, portfolioId);
  // An equal or later stored date is left alone, so closing an older year neither reopens later
  // months nor changes the row.
  if (row.closedThrough && *row.closedThrough >= date) return;
  applyVersionedPatch(sql, RowRef{"books_closing", row.id, portfolioId, "Closing date not found"},
                      Columns().set("closed_through", date).set("changed_by", userId), row.version, "closing date");
}

}  // namespace vessra::books_closing
