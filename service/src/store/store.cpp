#include "store.hpp"

#include "store/soci.hpp"  // first: it configures SOCI before any SOCI header

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "store/bound_query.hpp"
#include "store/migrations.hpp"

namespace vessra {
namespace {

std::string percentDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string quoted(const std::string& v) {
  std::string out = "'";
  for (char c : v) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

// SOCI reads its connection string as keyword=value pairs and mangles a URL, so a
// postgresql://user:password@host:port/dbname?key=value URL is rewritten into that form.
std::string postgresConnectionString(const std::string& url) {
  std::string rest = url.substr(url.find("://") + 3);
  std::string query;
  if (auto q = rest.find('?'); q != std::string::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  std::string dbname;
  if (auto slash = rest.find('/'); slash != std::string::npos) {
    dbname = percentDecode(rest.substr(slash + 1));
    rest = rest.substr(0, slash);
  }
  std::string userinfo, hostport = rest;
  if (auto at = rest.rfind('@'); at != std::string::npos) {
    userinfo = rest.substr(0, at);
    hostport = rest.substr(at + 1);
  }
  std::string out;
  auto add = [&](const std::string& k, const std::string& v) {
    if (!v.empty()) out += (out.empty() ? "" : " ") + k + "=" + quoted(v);
  };
  if (auto colon = userinfo.find(':'); colon != std::string::npos) {
    add("user", percentDecode(userinfo.substr(0, colon)));
    add("password", percentDecode(userinfo.substr(colon + 1)));
  } else {
    add("user", percentDecode(userinfo));
  }
  std::string host = hostport, port;
  if (!hostport.empty() && hostport[0] == '[') {  // [IPv6]:port
    auto close = hostport.find(']');
    host = hostport.substr(1, close - 1);
    if (close + 1 < hostport.size() && hostport[close + 1] == ':') port = hostport.substr(close + 2);
  } else if (auto colon = hostport.rfind(':'); colon != std::string::npos) {
    host = hostport.substr(0, colon);
    port = hostport.substr(colon + 1);
  }
  add("host", percentDecode(host));
  add("port", port);
  add("dbname", dbname);
  std::size_t i = 0;
  while (i < query.size()) {
    auto amp = query.find('&', i);
    std::string pair = query.substr(i, amp == std::string::npos ? std::string::npos : amp - i);
    if (auto eq = pair.find('='); eq != std::string::npos)
      add(percentDecode(pair.substr(0, eq)), percentDecode(pair.substr(eq + 1)));
    if (amp == std::string::npos) break;
    i = amp + 1;
  }
  return out;
}

bool isPostgresUrl(const std::string& target) {
  return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

namespace {

// SQLite counts every allocation under one process-wide mutex unless told not to: with several
// connections reading at once (a search scanning thousands of rows) the threads then queue on that
// one lock. The counters are never read here. Must come before SQLite's first use in the process.
void configureSqliteOnce() {
  static std::once_flag once;
  std::call_once(once, [] { sqlite_api::sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

Store::Store(const std::string& target, std::size_t poolSize, int statementTimeoutSeconds)
    : backend_(isPostgresUrl(target) ? Backend::Postgres : Backend::Sqlite),
      poolSize_(poolSize),
      statementTimeoutSeconds_(statementTimeoutSeconds),
      pool_(std::make_unique<soci::connection_pool>(poolSize)) {
  if (backend_ == Backend::Sqlite) {
    configureSqliteOnce();
    auto parent = std::filesystem::path(target).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
  }
  for (std::size_t i = 0; i < poolSize_; ++i) {
    soci::session& s = pool_->at(i);
    if (backend_ == Backend::Sqlite) {
      // The path is quoted so that spaces in folder names survive SOCI's option parser.
      s.open(*soci::factory_sqlite3(), "db=\"" + target + "\" timeout=10 shared_cache=false");
    } else {
      s.open(*soci::factory_postgresql(), postgresConnectionString(target));
    }
    configure(s, i == 0);
  }
}

Store::~Store() {
  // Kept statements must be finalized while their connections are still open.
  for (std::size_t i = 0; i < poolSize_; ++i) dropStatementCache(pool_->at(i));
}

void Store::configure(soci::session& s, bool first) {
  if (backend_ == Backend::Sqlite) {
    if (first) s << "PRAGMA journal_mode=WAL";
    s << "PRAGMA busy_timeout=10000";
    s << "PRAGMA foreign_keys=ON";
    s << "PRAGMA synchronous=NORMAL";
  } else {
    s << "SET client_min_messages TO WARNING";
    // A runaway query must not hold a pooled connection (and the request) for ever.
    s << "SET statement_timeout = " + std::to_string(statementTimeoutSeconds_ * 1000);
  }
}

// True when the PostgreSQL connection can no longer be used. An idle connection hears from
// the server only when the server ends it (a FATAL notice, then end of file), so anything
// waiting to be read means it is gone; checking costs no round trip.
bool Store::connectionLost(soci::session& sql) {
  if (backend_ != Backend::Postgres) return false;
  auto* backend = static_cast<soci::postgresql_session_backend*>(sql.get_backend());
  if (!backend || !backend->conn_ || PQstatus(backend->conn_) != CONNECTION_OK) return true;
  pollfd fd{PQsocket(backend->conn_), POLLIN, 0};
  return fd.fd < 0 || ::poll(&fd, 1, 0) != 0;
}

void Store::reconnect(soci::session& sql) {
  sql.reconnect();
  configure(sql, false);
}

Store::Lease::Lease(Store& store) : store_(store), position_(store.pool_->lease()) {
  try {
    if (store_.connectionLost(session())) store_.reconnect(session());
  } catch (...) {
    store_.pool_->give_back(position_);
    throw;
  }
}

Store::Lease::~Lease() { store_.pool_->give_back(position_); }

void Store::WriterQueue::enter() {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = nextTicket_++;
  turn_.wait(lock, [&] { return serving_ == ticket; });
}

void Store::WriterQueue::leave() {
  {
    std::lock_guard lock(mutex_);
    ++serving_;
  }
  turn_.notify_all();
}

namespace {
thread_local bool holdsWriterTurn = false;
}

Store::WriterTurn::WriterTurn(Store& store) {
  // PostgreSQL writers do not exclude each other: only SQLite's single writer queues.
  if (store.backend_ != Backend::Sqlite || holdsWriterTurn) return;
  store.writers_.enter();
  queue_ = &store.writers_;
  holdsWriterTurn = true;
}

Store::WriterTurn::~WriterTurn() {
  if (!queue_) return;
  holdsWriterTurn = false;
  queue_->leave();
}

void Store::begin(soci::session& sql) {
  // IMMEDIATE takes SQLite's write lock up front, so two writers wait on the busy timeout
  // instead of failing when a read lock would have to be upgraded.
  const char* text = backend_ == Backend::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN";
  try {
    sql << text;
  } catch (...) {
    // The connection died unnoticed: nothing has run yet, so a new one may simply start over.
    if (!connectionLost(sql)) throw;
    reconnect(sql);
    sql << text;
  }
}

void Store::migrate(const std::vector<Migration>& steps) {
  write([&](soci::session& sql) {
    sql << "CREATE TABLE IF NOT EXISTS schema_migrations (name VARCHAR(200) PRIMARY KEY, applied_at TEXT NOT NULL)";
  });
  // Every pending step in one transaction: when one fails, the database stays exactly as the
  // previous version left it (both databases roll DDL back), and that version still runs on it.
  write([&](soci::session& sql) {
    for (const auto& m : steps) {
      int count = 0;
      sql << "SELECT COUNT(*) FROM schema_migrations WHERE name = :n", soci::use(m.name), soci::into(count);
      if (count > 0) continue;
      try {
        for (const auto& step : m.steps) sql << adaptSql(step, backend_);
        if (m.after) m.after(sql);
        std::string now = nowIso();
        sql << "INSERT INTO schema_migrations (name, applied_at) VALUES (:n, :t)", soci::use(m.name), soci::use(now);
      } catch (const std::exception& e) {
        throw std::runtime_error("the database upgrade failed at schema step " + m.name + " (" + e.what() +
                                 "); nothing was changed: the database is as it was before this start");
      }
    }
  });
}

bool Store::ping() {
  try {
    return read([](soci::session& sql) {
      int one = 0;
      sql << "SELECT 1", soci::into(one);
      return one == 1;
    });
  } catch (...) {
    return false;
  }
}

std::string isoFromTime(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::string nowIso() { return isoFromTime(std::time(nullptr)); }

std::string isoAfter(std::chrono::seconds delta) { return isoFromTime(std::time(nullptr) + delta.count()); }

std::time_t timeFromIso(const std::string& iso) {
  std::tm tm{};
  const char* end = strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm);
  return end && *end == '\0' ? timegm(&tm) : 0;
}

std::string databaseErrorForLog(const soci::soci_error& e) {
  std::string message = e.get_error_message();
  message = message.substr(0, message.find('\n'));
  while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back()))) message.pop_back();
  // SOCI adds the statement as: while executing "SQL" with :name=value, ...
  std::string context = e.what();
  auto start = context.find(" \"", context.find("while ", std::min(context.size(), message.size())));
  if (start == std::string::npos) return message;
  auto end = context.find("\" with ", start + 2);
  if (end == std::string::npos) end = context.rfind('"');
  if (end == std::string::npos || end <= start + 2) return message;
  return message + " (statement: " + context.substr(start + 2, end - start - 2) + ")";
}

std::string errorForLog(const std::exception& e) {
  if (const auto* db = dynamic_cast<const soci::soci_error*>(&e)) return databaseErrorForLog(*db);
  return e.what();
}

}  // namespace vessra
