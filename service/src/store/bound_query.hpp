#pragma once
// The one way SQL runs: the text is built from fixed fragments in our code, every value is
// bound with soci::use (a whole number, text or NULL), and results are read with typed
// soci::into targets. On SQLite the prepared statements are kept per connection and reused.
#include "store/soci.hpp"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vessra {

// A value bound to one placeholder.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
using SqlValues = std::vector<SqlValue>;

// Wraps an optional: NULL when absent.
template <class T>
SqlValue nullable(const std::optional<T>& v) {
  return v ? SqlValue(*v) : SqlValue(nullptr);
}

// One typed into() target (or use() source): a whole number or text, with its NULL indicator.
struct SqlSlot {
  enum class Kind : char { Number = 'n', Text = 't' };
  Kind kind = Kind::Text;
  long long number = 0;
  std::string text;
  soci::indicator ind = soci::i_ok;
  bool isNull() const { return ind == soci::i_null; }
};

// A WHERE clause assembled from optional filters, its values in placeholder order.
struct BoundQuery {
  std::string where;  // " AND ..." fragments, appended after a base condition
  SqlValues values;

  void add(const std::string& fragment, SqlValues bound = {}) {
    where += " AND " + fragment;
    for (auto& v : bound) values.push_back(std::move(v));
  }
  // "active" or "inactive" on a 0/1 flag column; anything else adds nothing.
  void status(const std::string& flagColumn, const std::string& status);
  // `needle` anywhere in any of `columns` (SQL text expressions), in any letter case, with
  // LIKE wildcards in it taken literally; an empty needle adds nothing.
  void search(std::initializer_list<const char*> columns, const std::string& needle);
};

// Runs a SELECT with `values` bound in order, reading each row into `into` (the caller sets
// each slot's kind, one per selected column) and calling `onRow` after each fetch.
void selectInto(soci::session& sql, const std::string& sqlText, const SqlValues& values, std::vector<SqlSlot>& into,
                const std::function<void()>& onRow);

// The first column of the first row as a whole number (COUNT(*), SUM and the like); 0 without
// rows or for NULL.
std::int64_t selectNumber(soci::session& sql, const std::string& sqlText, const SqlValues& values);

// Runs an INSERT, UPDATE or DELETE with `values` bound in order; returns the rows it touched.
long long execute(soci::session& sql, const std::string& sqlText, const SqlValues& values);

// Runs an "INSERT ... RETURNING id" and returns the id.
std::int64_t insertReturning(soci::session& sql, const std::string& sqlText, const SqlValues& values);

// Generic rows for callers that read columns by name (store/rows.hpp): the values are bound
// as text, which the database converts to the column's type.
void forEachRow(soci::session& sql, const std::string& sqlText, std::vector<std::string> values,
                const std::function<void(const soci::row&)>& onRow);

// Finalizes the statements kept for this session (before its connection closes).
void dropStatementCache(soci::session& sql);

// A LIKE pattern that finds `needle` anywhere, lower-cased, with % _ and \ taken literally.
// Use with "LOWER(column) LIKE :q ESCAPE '\'".
std::string containsPattern(const std::string& needle);

}  // namespace vessra
