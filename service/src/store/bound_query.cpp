#include "store/bound_query.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace vessra {

namespace {

// A statement's bound targets: typed slots, or one generic row (forEachRow).
struct Targets {
  std::vector<SqlSlot> uses;
  std::vector<SqlSlot> intos;
  soci::row row;
  bool rowMode = false;
};

// Hands every target of `t` to `bind`: a statement's exchange(), or the comma of a
// prepare_temp_type.
template <class Bind>
void bindTargets(Targets& t, Bind&& bind) {
  if (t.rowMode) bind(soci::into(t.row));
  for (auto& s : t.intos) {
    if (s.kind == SqlSlot::Kind::Number) bind(soci::into(s.number, s.ind));
    else bind(soci::into(s.text, s.ind));
  }
  for (auto& s : t.uses) {
    if (s.kind == SqlSlot::Kind::Number) bind(soci::use(s.number, s.ind));
    else bind(soci::use(s.text, s.ind));
  }
}

void bindTargets(soci::statement& st, Targets& t) {
  bindTargets(t, [&](auto&& target) { st.exchange(std::forward<decltype(target)>(target)); });
}

// Prepared statements kept per SQLite connection: preparing (parsing and planning) was
// the largest cost of a request, and the same few statements run on every one. A session
// is used by one thread at a time, so only the map of connections needs the lock.
struct CachedStatement {
  Targets targets;  // bound by reference: sized once, refilled per run
  bool busy = false;
  // Declared last so it is finalized before the targets it binds go away.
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

// The statement's identity in the cache: its text and the kinds of what it binds.
std::string cacheKey(const std::string& sqlText, const Targets& t) {
  std::string key = sqlText + '\x1f' + (t.rowMode ? 'r' : 's');
  for (const auto& s : t.intos) key += static_cast<char>(s.kind);
  key += '\x1f';
  for (const auto& s : t.uses) key += static_cast<char>(s.kind);
  return key;
}

void copyValues(std::vector<SqlSlot>& to, const std::vector<SqlSlot>& from) {
  for (std::size_t i = 0; i < from.size(); ++i) {
    to[i].number = from[i].number;
    to[i].text = from[i].text;
    to[i].ind = from[i].ind;
  }
}

// Executes with every row fetched, so SQLite ends the statement and releases its read
// snapshot. `onRow` sees the statement's own targets.
void stepAll(soci::statement& st, const std::function<void(const Targets&)>& onRow, const Targets& t) {
  if (!st.execute(true)) return;
  do {
    onRow(t);
  } while (st.fetch());
}

void runUncached(soci::session& sql, const std::string& sqlText, Targets& t,
                 const std::function<void(const Targets&)>& onRow) {
  soci::statement st(sql);
  bindTargets(st, t);
  st.alloc();
  st.prepare(sqlText);
  st.define_and_bind();
  stepAll(st, onRow, t);
}

// Runs `sqlText` with the uses in `t`; the row or into slots of each result row are handed
// to `onRow`.
void run(soci::session& sql, const std::string& sqlText, Targets& t, const std::function<void(const Targets&)>& onRow) {
  SessionStatements* cache = statementsOf(sql);
  if (!cache) return runUncached(sql, sqlText, t, onRow);
  const std::string key = cacheKey(sqlText, t);
  auto it = cache->find(key);
  if (it == cache->end()) {
    if (cache->size() >= kMaxCachedPerSession)  // start over, sparing statements still stepping
      for (auto e = cache->begin(); e != cache->end();) e = e->second->busy ? std::next(e) : cache->erase(e);
    auto entry = std::make_unique<CachedStatement>();
    entry->targets.rowMode = t.rowMode;
    entry->targets.uses = t.uses;
    entry->targets.intos = t.intos;
    // `sql.prepare` of a leased session is the pool's own session, which outlives the lease.
    soci::details::prepare_temp_type prepared = (sql.prepare << sqlText);
    bindTargets(entry->targets, [&](auto&& target) { prepared, std::forward<decltype(target)>(target); });
    entry->st.emplace(prepared);
    it = cache->emplace(key, std::move(entry)).first;
  }
  CachedStatement& c = *it->second;
  // A statement already stepping (a nested call with the same text) is not reused.
  if (c.busy) return runUncached(sql, sqlText, t, onRow);
  copyValues(c.targets.uses, t.uses);
  c.busy = true;
  try {
    stepAll(*c.st, onRow, c.targets);
    c.busy = false;
  } catch (...) {
    // A statement left half-stepped would hold its snapshot: finalize it.
    cache->erase(key);  // by key: a nested call may have rehashed the map
    throw;
  }
}

std::vector<SqlSlot> useSlots(const SqlValues& values) {
  std::vector<SqlSlot> out(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (const auto* n = std::get_if<std::int64_t>(&values[i])) {
      out[i].kind = SqlSlot::Kind::Number;
      out[i].number = *n;
    } else if (const auto* s = std::get_if<std::string>(&values[i])) {
      out[i].text = *s;
    } else {
      out[i].ind = soci::i_null;
    }
  }
  return out;
}

}  // namespace

void dropStatementCache(soci::session& sql) {
  std::lock_guard lock(cacheMutex);
  statementCache().erase(sql.get_backend());
}

void forEachRow(soci::session& sql, const std::string& sqlText, std::vector<std::string> values,
                const std::function<void(const soci::row&)>& onRow) {
  Targets t;
  t.rowMode = true;
  t.uses.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) t.uses[i].text = std::move(values[i]);
  run(sql, sqlText, t, [&](const Targets& bound) { onRow(bound.row); });
}

void selectInto(soci::session& sql, const std::string& sqlText, const SqlValues& values, std::vector<SqlSlot>& into,
                const std::function<void()>& onRow) {
  Targets t;
  t.uses = useSlots(values);
  t.intos = into;
  run(sql, sqlText, t, [&](const Targets& bound) {
    copyValues(into, bound.intos);
    onRow();
  });
}

std::int64_t selectNumber(soci::session& sql, const std::string& sqlText, const SqlValues& values) {
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  std::int64_t result = 0;
  bool first = true;
  selectInto(sql, sqlText, values, into, [&] {
    if (first && !into[0].isNull()) result = into[0].number;
    first = false;
  });
  return result;
}

long long execute(soci::session& sql, const std::string& sqlText, const SqlValues& values) {
  Targets t;
  t.uses = useSlots(values);
  soci::statement st(sql);
  bindTargets(st, t);
  st.alloc();
  st.prepare(sqlText);
  st.define_and_bind();
  st.execute(true);
  return st.get_affected_rows();
}

std::int64_t insertReturning(soci::session& sql, const std::string& sqlText, const SqlValues& values) {
  return selectNumber(sql, sqlText, values);
}

void BoundQuery::status(const std::string& flagColumn, const std::string& status) {
  if (status == "active") add(flagColumn + " = 1");
  if (status == "inactive") add(flagColumn + " = 0");
}

void BoundQuery::search(std::initializer_list<const char*> columns, const std::string& needle) {
  if (needle.empty()) return;
  std::string pattern = containsPattern(needle), any;
  SqlValues bound;
  for (const char* column : columns) {
    any += std::string(any.empty() ? "(" : " OR ") + "LOWER(" + column + ") LIKE :s" + std::to_string(bound.size()) +
           " ESCAPE '\\'";
    bound.emplace_back(pattern);
  }
  add(any + ")", std::move(bound));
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
