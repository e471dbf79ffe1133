#include "ops/backup_sqlite.hpp"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace vessra::backup {
namespace {

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

Connection open(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Connection db(raw, &sqlite3_close);
  if (rc != SQLITE_OK)
    throw std::runtime_error("cannot open the database " + path + ": " +
                             (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
  sqlite3_busy_timeout(raw, 10000);
  return db;
}

// Rows of a query without parameters, first column as text.
std::vector<std::string> column(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("the database cannot be read: ") + sqlite3_errmsg(db));
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
  std::vector<std::string> out;
  int rc = 0;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    auto* text = sqlite3_column_text(raw, 0);
    out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  if (rc != SQLITE_DONE) throw std::runtime_error(std::string("the database cannot be read: ") + sqlite3_errmsg(db));
  return out;
}

}  // namespace

void copySqliteOnline(const std::string& from, const std::filesystem::path& to) {
  // Read-write so that a WAL database's shared memory can be used; nothing is written.
  auto source = open(from, SQLITE_OPEN_READWRITE);
  auto target = open(to.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  sqlite3_backup* copy = sqlite3_backup_init(target.get(), "main", source.get(), "main");
  if (!copy) throw std::runtime_error(std::string("cannot start the copy: ") + sqlite3_errmsg(target.get()));
  // One step for all pages: the copy is taken within one read transaction, a single instant
  // of the database, while the service's writers go on in the write-ahead log.
  int rc = SQLITE_OK;
  for (int attempt = 0; attempt < 200; ++attempt) {
    rc = sqlite3_backup_step(copy, -1);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    sqlite3_sleep(50);
  }
  sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE) throw std::runtime_error(std::string("the database copy failed: ") + sqlite3_errstr(rc));
}

std::vector<std::string> checkedSchemaSteps(const std::filesystem::path& path) {
  auto db = open(path.string(), SQLITE_OPEN_READWRITE);
  auto check = column(db.get(), "PRAGMA integrity_check");
  if (check.size() != 1 || check[0] != "ok")
    throw std::runtime_error("the database in the archive is damaged: " + (check.empty() ? "" : check[0]));
  if (column(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'").empty())
    throw std::runtime_error("the database in the archive is not a Vessra database");
  return column(db.get(), "SELECT name FROM schema_migrations ORDER BY name");
}

}  // namespace vessra::backup
