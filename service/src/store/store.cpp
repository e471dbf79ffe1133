#include "store.hpp"

#include "store/soci.hpp"
#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <ctime>
#include <filesystem>

#include "store/migrations.hpp"

namespace vessra {

Store::Store(const std::string& target, std::size_t poolSize)
    : backend_(target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0
                   ? Backend::Postgres
                   : Backend::Sqlite),
      poolSize_(poolSize),
      pool_(std::make_unique<soci::connection_pool>(poolSize)) {
  if (backend_ == Backend::Sqlite) {
    auto parent = std::filesystem::path(target).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
  }
  for (std::size_t i = 0; i < poolSize_; ++i) {
    soci::session& s = pool_->at(i);
    if (backend_ == Backend::Sqlite) {
      // The path is quoted so that spaces in folder names survive SOCI's option parser.
      s.open(*soci::factory_sqlite3(), "db=\"" + target + "\" timeout=10 shared_cache=false");
      if (i == 0) s << "PRAGMA journal_mode=WAL";
      s << "PRAGMA busy_timeout=10000";
      s << "PRAGMA foreign_keys=ON";
      s << "PRAGMA synchronous=NORMAL";
    } else {
      s.open(*soci::factory_postgresql(), target);
      s << "SET client_min_messages TO WARNING";
    }
  }
}

Store::~Store() = default;

void Store::begin(soci::session& sql) {
  // IMMEDIATE takes SQLite's write lock up front, so two writers wait on the busy timeout
  // instead of failing when a read lock would have to be upgraded.
  sql << (backend_ == Backend::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
}

void Store::migrate() {
  write([&](soci::session& sql) {
    sql << "CREATE TABLE IF NOT EXISTS schema_migrations (name VARCHAR(200) PRIMARY KEY, applied_at TEXT NOT NULL)";
  });
  for (const auto& m : migrations()) {
    write([&](soci::session& sql) {
      int count = 0;
      sql << "SELECT COUNT(*) FROM schema_migrations WHERE name = :n", soci::use(m.name), soci::into(count);
      if (count > 0) return;
      for (const auto& step : m.steps) sql << adaptSql(step, backend_);
      std::string now = nowIso();
      sql << "INSERT INTO schema_migrations (name, applied_at) VALUES (:n, :t)", soci::use(m.name), soci::use(now);
    });
  }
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

static std::string isoFrom(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::string nowIso() { return isoFrom(std::time(nullptr)); }

std::string isoAfter(std::chrono::seconds delta) { return isoFrom(std::time(nullptr) + delta.count()); }

}  // namespace vessra
