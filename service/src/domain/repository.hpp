#pragma once
// What every repository shares: the columns a write changes, the INSERT that stamps the
// timestamps, the one patch (changed columns only, updated_at, portfolio scope, 404 when
// absent), the scoped DELETE and requireRow.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "http/api_error.hpp"
#include "store/bound_query.hpp"

namespace vessra {

inline SqlValue sqlValue(const std::string& v) { return v; }
inline SqlValue sqlValue(std::int64_t v) { return v; }
inline SqlValue sqlValue(bool v) { return std::int64_t{v ? 1 : 0}; }  // flags are INTEGER 0/1

// The columns one INSERT or UPDATE writes, in order. Column names are constants from our
// code, never from a request; only the values are bound.
class Columns {
 public:
  Columns& set(std::string column, SqlValue value) {
    entries_.emplace_back(std::move(column), std::move(value));
    return *this;
  }
  // Only when given: an update names just the fields the request sent.
  template <class T>
  Columns& setIf(std::string column, const std::optional<T>& value) {
    if (value) set(std::move(column), sqlValue(*value));
    return *this;
  }
  bool empty() const { return entries_.empty(); }
  const std::vector<std::pair<std::string, SqlValue>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, SqlValue>> entries_;
};

// One row: of a table a portfolio owns (scoped by `portfolioId`), or of an unscoped table
// such as users or portfolios themselves.
struct RowRef {
  std::string table;
  std::int64_t id = 0;
  std::optional<std::int64_t> portfolioId;
  std::string missing;  // the 404 message when there is no such row
};

// INSERT with created_at and updated_at set to now; returns the new id.
std::int64_t insertRecord(soci::session& sql, const std::string& table, Columns values);

// UPDATE of the changed columns, and updated_at; throws notFound(row.missing) when the row
// is absent (or another portfolio's).
void applyPatch(soci::session& sql, const RowRef& row, const Columns& changes);

// Every editable record carries a version that each save raises by one. The save names the
// version its editor loaded, and one conditional UPDATE applies it only while that is still
// the stored version, so two editors can never overwrite each other unseen. A row that is
// there at another version refuses with 409 "This <thing> was changed elsewhere. Reload to
// see the latest version."; an absent row with notFound(row.missing). Returns the new version.
std::int64_t applyVersionedPatch(soci::session& sql, const RowRef& row, const Columns& changes, std::int64_t version,
                                 const std::string& thing);
ApiError staleVersion(const std::string& thing);
// The early form of the same check, once the record is read (so an absent record is a 404
// first): 422 "version is required" when the save names none, 409 when `stored` differs.
void checkVersion(std::int64_t stored, const std::optional<std::int64_t>& given, const std::string& thing);

// DELETE of the row; notFound(row.missing) when it is absent.
void deleteRecord(soci::session& sql, const RowRef& row);

// The record, or notFound(missing).
template <class Record>
Record requireRow(std::optional<Record> record, const std::string& missing) {
  if (!record) throw notFound(missing);
  return std::move(*record);
}

}  // namespace vessra
