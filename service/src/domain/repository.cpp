/*
 * Builds the text of an INSERT, UPDATE or DELETE while collecting its bound values in step. The
 * values carry no placeholder names, so they must be pushed in the order their marks stand in the
 * statement. An UPDATE or DELETE that touches no row becomes the caller's 404.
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
    marks += (bound.empty() ? ":v" : ", :v") + std::to_string(bound.size());
    bound.push_back(value);
  }
  return insertReturning(sql, "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ") RETURNING id", bound);
}

// An empty change list still stamps updated_at and still checks that the row exists. Changing name
// and description gives SET name = :v0, description = :v1, updated_at = :t, with the id bound
// after those three.
void applyPatch(soci::session& sql, const RowRef& row, const Columns& changes) {
  std::string set;
  SqlValues values;
  for (const auto& [column, value] : changes.entries()) {
    set += column + " = :v" + std::to_string(values.size()) + ", ";
    values.push_back(value);
  }
  values.emplace_back(nowIso());
  std::string text = "UPDATE " + row.table + " SET " + set + "updated_at = :t" + whereRow(row, values);
  if (execute(sql, text, values) == 0) throw notFound(row.missing);
}

void deleteRecord(soci::session& sql, const RowRef& row) {
  SqlValues values;
  std::string text = "DELETE FROM " + row.table + whereRow(row, values);
  if (execute(sql, text, values) == 0) throw notFound(row.missing);
}

}  // namespace vessra
