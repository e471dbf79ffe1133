/*
 * Builds and runs the SQL for writing single rows. Statements on an existing row take their WHERE
 * clause from whereRow, which also appends the values that clause needs. The values carry no
 * names, so they must be collected in the order their placeholders appear in the text. For an
 * update or a delete, the count of affected rows decides between success and an error.
 */
#include "domain/repository.hpp"

#include "store/store.hpp"

namespace vessra {
namespace {

// " WHERE id = :id [AND portfolio_id = :p]" and its values.
std::string whereRow(const RowRef& row, SqlValues& values) {
  values.emplace_back(row.id);
  if (!row.portfolioId) return " WHERE id = :id";
  values.emplace_back(*row.portfolioId);
  return " WHERE id = :id AND portfolio_id = :p";
}

}  // namespace

std::int64_t insertRecord(soci::session& sql, const std::string& table, Columns values) {
  std::string now = nowIso();
  values.set("created_at", now).set("updated_at", now);
  std::string names, marks;
  SqlValues bound;
  for (const auto& [column, value] : values.entries()) {
    names += (bound.empty() ? "" : ", ") + column;
    // The mark is numbered by the values bound so far, so two columns give ":v0, :v1".
    marks += (bound.empty() ? ":v" : ", :v") + std::to_string(bound.size());
    bound.push_back(value);
  }
  return insertReturning(sql, "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ") RETURNING id", bound);
}

void applyPatch(soci::session& sql, const RowRef& row, const Columns& changes) {
  std::string set;
  SqlValues values;
  for (const auto& [column, value] : changes.entries()) {
    set += column + " = :v" + std::to_string(values.size()) + ", ";
    values.push_back(value);
  }
  values.emplace_back(nowIso());
  // Each assignment ends in a comma and updated_at closes the list, so an empty set of changes
  // still makes a valid statement that only stamps the time.
  std::string text = "UPDATE " + row.table + " SET " + set + "updated_at = :t" + whereRow(row, values);
  if (execute(sql, text, values) == 0) throw notFound(row.missing);
}

ApiError staleVersion(const std::string& thing) {
  return ApiError(409, "This " + thing + " was changed elsewhere. Reload to see the latest version.");
}

void checkVersion(std::int64_t stored, const std::optional<std::int64_t>& given, const std::string& thing) {
  if (!given) throw invalidField("version", "version is required");
  if (*given != stored) throw staleVersion(thing);
}

std::int64_t applyVersionedPatch(soci::session& sql, const RowRef& row, const Columns& changes, std::int64_t version,
                                 const std::string& thing) {
  std::string set;
  SqlValues values;
  for (const auto& [column, value] : changes.entries()) {
    set += column + " = :v" + std::to_string(values.size()) + ", ";
    values.push_back(value);
  }
  values.emplace_back(nowIso());
  std::string text = "UPDATE " + row.table + " SET " + set + "version = version + 1, updated_at = :t" +
                     whereRow(row, values) + " AND version = :ver";
  // Appended last because :ver closes the statement, after the id and portfolio that whereRow
  // added.
  values.emplace_back(version);
  // No row matched, either because the version moved on or because the row is absent. Counting
  // again without the version tells them apart: 1 is a conflict, 0 is a 404.
  if (execute(sql, text, values) == 0) {
    SqlValues where;
    std::string exists = "SELECT COUNT(*) FROM " + row.table + whereRow(row, where);
    if (selectNumber(sql, exists, where) > 0) throw staleVersion(thing);
    throw notFound(row.missing);
  }
  return version + 1;
}

void deleteRecord(soci::session& sql, const RowRef& row) {
  SqlValues values;
  std::string text = "DELETE FROM " + row.table + whereRow(row, values);
  if (execute(sql, text, values) == 0) throw notFound(row.missing);
}

}  // namespace vessra
