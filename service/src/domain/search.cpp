#include "domain/search.hpp"

#include <algorithm>
#include <array>

#include "security/permissions.hpp"
#include "store/bound_query.hpp"

namespace vessra::search {
namespace {

// One searchable kind: the key a member needs to read it, what it selects (id, title,
// subtitle), from where, and the text the query is looked for in.
struct Kind {
  const char* name;
  const char* permission;
  const char* select;
  const char* haystack;
};

// One pattern match per row over the record's searchable text joined together: each table is
// read once through its portfolio index. No index helps a match anywhere in the text, and none is
// needed at the sizes a small business has (see bench/search).
constexpr std::array<Kind, 6> kKinds{{
    {"client", "Client.view",
     "SELECT id, TRIM(first_name || ' ' || last_name), COALESCE(NULLIF(company, ''), email) FROM clients "
     "WHERE portfolio_id = :p",
     "first_name || ' ' || last_name || ' ' || company || ' ' || email"},
    {"invoice", "Invoice.view",
     "SELECT i.id, i.invoice_number, COALESCE(NULLIF(c.company, ''), TRIM(c.first_name || ' ' || c.last_name), '') "
     "FROM invoices i LEFT JOIN clients c ON c.id = i.client_id WHERE i.portfolio_id = :p",
     "i.invoice_number || ' ' || COALESCE(c.company, '') || ' ' || COALESCE(c.email, '')"},
    {"quote", "Quote.view",
     "SELECT q.id, q.quote_number, COALESCE(NULLIF(c.company, ''), TRIM(c.first_name || ' ' || c.last_name), '') "
     "FROM quotes q LEFT JOIN clients c ON c.id = q.client_id WHERE q.portfolio_id = :p",
     "q.quote_number || ' ' || COALESCE(c.company, '') || ' ' || COALESCE(c.email, '')"},
    {"employee", "Employee.read",
     "SELECT id, TRIM(first_name || ' ' || last_name), employee_id FROM employees WHERE portfolio_id = :p",
     "first_name || ' ' || last_name || ' ' || employee_id || ' ' || email"},
    {"project", "Project.view", "SELECT id, name, status FROM projects WHERE portfolio_id = :p", "name"},
    {"task", "Task.view", "SELECT id, title, status FROM tasks WHERE portfolio_id = :p", "title"},
}};

// The pattern is lower-cased. SQLite's LIKE ignores the case of ASCII letters, as its LOWER()
// does, so it needs no LOWER() per row; PostgreSQL's ILIKE ignores case in every script.
std::string matches(soci::session& sql) {
  return sql.get_backend_name() == "postgresql" ? " ILIKE :q ESCAPE '\\'" : " LIKE :q ESCAPE '\\'";
}

}  // namespace

json find(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& query,
          std::int64_t perKind) {
  json results = json::array();
  if (query.empty()) return {{"query", query}, {"results", results}};
  std::vector<std::string> keys;
  keys.reserve(kKinds.size());
  for (const auto& kind : kKinds) keys.emplace_back(kind.permission);
  const auto held = permissions::effective(sql, portfolioId, userId, keys);
  const std::string pattern = containsPattern(query);
  const std::string match = matches(sql);
  for (const auto& kind : kKinds) {
    if (std::find(held.begin(), held.end(), kind.permission) == held.end()) continue;
    std::vector<SqlSlot> into(3);
    into[0].kind = SqlSlot::Kind::Number;
    // perKind is a validated whole number from our own bounds, never raw request text.
    const std::string text = std::string(kind.select) + " AND (" + kind.haystack + ")" + match +
                             " ORDER BY 1 DESC LIMIT " + std::to_string(perKind);
    selectInto(sql, text, {portfolioId, pattern}, into, [&] {
      results.push_back({{"kind", kind.name},
                         {"id", into[0].number},
                         {"title", into[1].isNull() ? "" : into[1].text},
                         {"subtitle", into[2].isNull() ? "" : into[2].text}});
    });
  }
  return {{"query", query}, {"results", results}};
}

}  // namespace vessra::search
