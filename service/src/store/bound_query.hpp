#pragma once
// Queries whose WHERE clause is assembled from optional filters: the SQL text is built from
// fixed fragments in our code, and every value the caller gave is bound, in order.
#include "store/soci.hpp"

#include <functional>
#include <string>
#include <vector>

namespace vessra {

struct BoundQuery {
  std::string where;                // " AND ..." fragments, appended after a base condition
  std::vector<std::string> values;  // one per placeholder in `where`, in order

  void add(const std::string& fragment, std::vector<std::string> bound) {
    where += " AND " + fragment;
    for (auto& v : bound) values.push_back(std::move(v));
  }
};

// Runs `sqlText` with `values` bound in order (text; the database converts them to the
// column's type) and calls `onRow` per result row. On SQLite the prepared statement is kept
// per connection and reused: build `sqlText` from fixed fragments, never from input.
void forEachRow(soci::session& sql, const std::string& sqlText, std::vector<std::string> values,
                const std::function<void(const soci::row&)>& onRow);

// Finalizes the statements kept for this session (before its connection closes).
void dropStatementCache(soci::session& sql);

// The first column of the first row as an integer (COUNT(*) and the like); 0 without rows.
long long scalarInt(soci::session& sql, const std::string& sqlText, std::vector<std::string> values);

// A LIKE pattern that finds `needle` anywhere, lower-cased, with % _ and \ taken literally.
// Use with "LOWER(column) LIKE :q ESCAPE '\'".
std::string containsPattern(const std::string& needle);

}  // namespace vessra
