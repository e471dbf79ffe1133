#include "domain/search.hpp"

#include <algorithm>
#include <array>

#include "security/permissions.hpp"
#include "store/bound_query.hpp"

namespace vessra::search {
namespace {

// One searchable kind: the key a member needs to read it and the SQL that finds it. The SQL
// selects id, title and subtitle; `:p` is the portfolio and every `:q` the same pattern.
struct Kind {
  const char* name;
  const char* permission;
  const char* sql;
  int patternCount;
};

// Each table is scanned once by its portfolio index; LIKE on lower-cased columns needs no index
// of its own at the sizes a small business has (10 000 of each kind answer in milliseconds).
constexpr std::array<Kind, 6> kKinds{{
    {"client", "Client.view",
     "SELECT id, TRIM(first_name || ' ' || last_name), COALESCE(NULLIF(company, ''), email) FROM clients "
     "WHERE portfolio_id = :p AND (LOWER(first_name || ' ' || last_name) LIKE :q1 ESCAPE '\\' "
     "OR LOWER(company) LIKE :q2 ESCAPE '\\' OR LOWER(email) LIKE :q3 ESCAPE '\\') ORDER BY id DESC",
     3},
    {"invoice", "Invoice.view",
     "SELECT i.id, i.invoice_number, COALESCE(NULLIF(c.company, ''), TRIM(c.first_name || ' ' || c.last_name), '') "
     "FROM invoices i LEFT JOIN clients c ON c.id = i.client_id WHERE i.portfolio_id = :p AND "
     "(LOWER(i.invoice_number) LIKE :q1 ESCAPE '\\' OR LOWER(c.company) LIKE :q2 ESCAPE '\\' OR "
     "LOWER(c.email) LIKE :q3 ESCAPE '\\') ORDER BY i.id DESC",
     3},
    {"quote", "Quote.view",
     "SELECT q.id, q.quote_number, COALESCE(NULLIF(c.company, ''), TRIM(c.first_name || ' ' || c.last_name), '') "
     "FROM quotes q LEFT JOIN clients c ON c.id = q.client_id WHERE q.portfolio_id = :p AND "
     "(LOWER(q.quote_number) LIKE :q1 ESCAPE '\\' OR LOWER(c.company) LIKE :q2 ESCAPE '\\' OR "
     "LOWER(c.email) LIKE :q3 ESCAPE '\\') ORDER BY q.id DESC",
     3},
    {"employee", "Employee.read",
     "SELECT id, TRIM(first_name || ' ' || last_name), employee_id FROM employees WHERE portfolio_id = :p AND "
     "(LOWER(first_name || ' ' || last_name) LIKE :q1 ESCAPE '\\' OR LOWER(employee_id) LIKE :q2 ESCAPE '\\' "
     "OR LOWER(email) LIKE :q3 ESCAPE '\\') ORDER BY id DESC",
     3},
    {"project", "Project.view",
     "SELECT id, name, status FROM projects WHERE portfolio_id = :p AND LOWER(name) LIKE :q1 ESCAPE '\\' "
     "ORDER BY id DESC",
     1},
    {"task", "Task.view",
     "SELECT id, title, status FROM tasks WHERE portfolio_id = :p AND LOWER(title) LIKE :q1 ESCAPE '\\' "
     "ORDER BY id DESC",
     1},
}};

}  // namespace

json find(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& query,
          std::int64_t perKind) {
  json results = json::array();
  if (query.empty()) return {{"query", query}, {"results", results}};
  std::vector<std::string> keys;
  for (const auto& kind : kKinds) keys.emplace_back(kind.permission);
  const auto held = permissions::effective(sql, portfolioId, userId, keys);
  const std::string pattern = containsPattern(query);
  for (const auto& kind : kKinds) {
    if (std::find(held.begin(), held.end(), kind.permission) == held.end()) continue;
    SqlValues values{portfolioId};
    for (int i = 0; i < kind.patternCount; ++i) values.emplace_back(pattern);
    std::vector<SqlSlot> into(3);
    into[0].kind = SqlSlot::Kind::Number;
    // perKind is a validated whole number from our own bounds, never raw request text.
    selectInto(sql, std::string(kind.sql) + " LIMIT " + std::to_string(perKind), values, into, [&] {
      results.push_back({{"kind", kind.name},
                         {"id", into[0].number},
                         {"title", into[1].isNull() ? "" : into[1].text},
                         {"subtitle", into[2].isNull() ? "" : into[2].text}});
    });
  }
  return {{"query", query}, {"results", results}};
}

}  // namespace vessra::search
