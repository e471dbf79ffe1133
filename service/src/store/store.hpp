#pragma once
// The one store: a pool of SOCI sessions over SQLite or PostgreSQL, with the same SQL
// for both. Reads borrow a session; writes run inside one transaction.
#include "store/soci.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vessra {

enum class Backend { Sqlite, Postgres };
struct Migration;

// A database error as it may be logged: the database's own message (its first line: the
// detail lines of PostgreSQL quote the row's values) and the statement, never the values
// bound to it, which are e-mail addresses, ID numbers and tokens.
std::string databaseErrorForLog(const soci::soci_error& e);
// Any failure as it may be logged: a database error through databaseErrorForLog, else its text.
std::string errorForLog(const std::exception& e);

class Store {
 public:
  // `target`: a file path (SQLite) or a postgresql:// URL. On PostgreSQL a statement running
  // longer than `statementTimeoutSeconds` is cancelled (0: no limit).
  Store(const std::string& target, std::size_t poolSize, int statementTimeoutSeconds = 30);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  Backend backend() const { return backend_; }
  bool isPostgres() const { return backend_ == Backend::Postgres; }

  // Runs `fn(session)` on a borrowed session, outside any transaction.
  template <class Fn>
  auto read(Fn&& fn) {
    Lease lease(*this);
    return fn(lease.session());
  }

  // Runs `fn(session)` in one transaction: committed when it returns, rolled back when it throws.
  template <class Fn>
  auto write(Fn&& fn) {
    WriterTurn turn(*this);
    Lease lease(*this);
    soci::session& sql = lease.session();
    begin(sql);
    try {
      if constexpr (std::is_void_v<decltype(fn(sql))>) {
        fn(sql);
        sql << "COMMIT";
      } else {
        auto result = fn(sql);
        sql << "COMMIT";
        return result;
      }
    } catch (...) {
      try {
        sql << "ROLLBACK";
      } catch (...) {
      }
      throw;
    }
  }

  // Applies the steps not yet applied, in order (the service passes migrations(), families.hpp).
  void migrate(const std::vector<Migration>& steps);
  bool ping();

 private:
  // One pooled session for the caller's use. A PostgreSQL session whose server end has gone
  // (server restarted, connection ended by an administrator) is replaced before use.
  class Lease {
   public:
    explicit Lease(Store& store);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    soci::session& session() { return store_.pool_->at(position_); }

   private:
    Store& store_;
    std::size_t position_;
  };

  // SQLite admits one writer at a time and makes the others poll for the lock with growing
  // sleeps (1, 2, 5, 10 ... 100 ms), which under a steady stream of writes left some waiting
  // far longer than the transactions ahead of them took. This process's writers queue here
  // instead, in arrival order, each woken as soon as the one before it has committed; the
  // busy timeout still covers other processes on the same file.
  class WriterQueue {
   public:
    void enter();
    void leave();

   private:
    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t serving_ = 0;
  };

  // This thread's place in the writer queue for one write(); a write nested in another on
  // the same thread already holds it.
  class WriterTurn {
   public:
    explicit WriterTurn(Store& store);
    ~WriterTurn();
    WriterTurn(const WriterTurn&) = delete;
    WriterTurn& operator=(const WriterTurn&) = delete;

   private:
    WriterQueue* queue_ = nullptr;
  };

  void begin(soci::session& sql);
  void configure(soci::session& sql, bool first);
  bool connectionLost(soci::session& sql);
  void reconnect(soci::session& sql);
  Backend backend_;
  std::size_t poolSize_;
  int statementTimeoutSeconds_;
  std::unique_ptr<soci::connection_pool> pool_;
  WriterQueue writers_;
};

// True for a postgresql:// (or postgres://) URL; anything else is a SQLite file path.
bool isPostgresUrl(const std::string& target);

// "postgresql://user:pw@host:port/db?k=v" as libpq keyword=value text (exposed for tests).
std::string postgresConnectionString(const std::string& url);

// Current time as ISO 8601 UTC text ("2026-01-31T12:00:00Z"): the one timestamp format
// stored in every table, so both databases compare and sort it the same way.
std::string nowIso();
std::string isoAfter(std::chrono::seconds delta);
std::string isoFromTime(std::time_t t);
// The instant of such a text; 0 when it is not one.
std::time_t timeFromIso(const std::string& iso);

}  // namespace vessra
