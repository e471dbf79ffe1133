#include "store/bound_query.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "store/rows.hpp"

namespace vessra {

namespace {

// Prepared statements kept per SQLite connection: preparing (parsing and planning) was
// the largest cost of a request, and the same few statements run on every one. A session
// is used by one thread at a time, so only the map of connections needs the lock.
struct CachedStatement {
  soci::row row;
  std::vector<std::string> values;  // bound by reference: sized once, refilled per run
  bool busy = false;
  // Declared last so it is finalized before the row and values it binds go away. Prepared on
  // the pool's own session, which outlives the lease.
  std::optional<soci::statement> st;
};
using SessionStatements = std::unordered_map<std::string, std::unique_ptr<CachedStatement>>;
constexpr std::size_t kMaxCachedPerSession = 64;  // texts with inlined LIMIT/OFFSET vary

std::mutex cacheMutex;
std::unordered_map<const void*, SessionStatements>& statementCache() {
  static std::unordered_map<const void*, SessionStatements> cache;
  return cache;
}

SessionStatements* statementsOf(soci::session& sql) {
  if (sql.get_backend_name() != "sqlite3") return nullptr;
  std::lock_guard lock(cacheMutex);
  return &statementCache()[sql.get_backend()];  // node-based: the reference stays valid
}

void runUncached(soci::session& sql, const std::string& sqlText, std::vector<std::string>& values,
                 const std::function<void(const soci::row&)>& onRow) {
  soci::row row;
  soci::statement st(sql);
  st.exchange(soci::into(row));
  for (auto& v : values) st.exchange(soci::use(v));
  st.alloc();
  st.prepare(sqlText);
  st.define_and_bind();
  if (!st.execute(true)) return;
  do {
    onRow(row);
  } while (st.fetch());
}

}  // namespace

void dropStatementCache(soci::session& sql) {
  std::lock_guard lock(cacheMutex);
  statementCache().erase(sql.get_backend());
}

void forEachRow(soci::session& sql, const std::string& sqlText, std::vector<std::string> values,
                const std::function<void(const soci::row&)>& onRow) {
  SessionStatements* cache = statementsOf(sql);
  if (!cache) return runUncached(sql, sqlText, values, onRow);
  auto it = cache->find(sqlText);
  if (it == cache->end()) {
    if (cache->size() >= kMaxCachedPerSession)  // start over, sparing statements still stepping
      for (auto e = cache->begin(); e != cache->end();) e = e->second->busy ? std::next(e) : cache->erase(e);
    auto entry = std::make_unique<CachedStatement>();
    entry->values = values;
    soci::details::prepare_temp_type prepared = (sql.prepare << sqlText);
    prepared, soci::into(entry->row);
    for (auto& v : entry->values) prepared, soci::use(v);
    entry->st.emplace(prepared);
    it = cache->emplace(sqlText, std::move(entry)).first;
  }
  CachedStatement& c = *it->second;
  // A statement already stepping (a nested call with the same text) or bound to another
  // number of values is not reused.
  if (c.busy || c.values.size() != values.size()) return runUncached(sql, sqlText, values, onRow);
  for (std::size_t i = 0; i < values.size(); ++i) c.values[i] = std::move(values[i]);
  c.busy = true;
  try {
    // Every row is fetched, so SQLite ends the statement and releases its read snapshot.
    if (c.st->execute(true)) {
      do {
        onRow(c.row);
      } while (c.st->fetch());
    }
    c.busy = false;
  } catch (...) {
    // A statement left half-stepped would hold its snapshot: finalize it.
    cache->erase(sqlText);  // by key: a nested call may have rehashed the map
    throw;
  }
}

long long scalarInt(soci::session& sql, const std::string& sqlText, std::vector<std::string> values) {
  long long result = 0;
  bool first = true;
  forEachRow(sql, sqlText, std::move(values), [&](const soci::row& r) {
    if (!first) return;
    first = false;
    result = colInt(r, r.get_properties(0).get_name());
  });
  return result;
}

std::string containsPattern(const std::string& needle) {
  std::string out = "%";
  for (unsigned char c : needle) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += static_cast<char>(std::tolower(c));
  }
  return out + "%";
}

}  // namespace vessra
