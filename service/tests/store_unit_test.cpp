// Concurrent writes on one SQLite store: every transaction of every thread commits exactly
// once or, when it throws, not at all, and a failed write does not hold up the ones after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "security/crypto.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

TEST(StoreWriters, ConcurrentReadModifyWritesAllLandAndFailedOnesRollBack) {
  crypto::init();
  auto dir = std::filesystem::temp_directory_path() / ("vessra-store-" + crypto::randomHex(6));
  std::filesystem::create_directories(dir);
  {
    constexpr int kThreads = 8, kWrites = 40;
    Store store((dir / "t.db").string(), kThreads);
    store.write([](soci::session& sql) {
      sql << "CREATE TABLE counter (id INTEGER PRIMARY KEY, n BIGINT NOT NULL)";
      sql << "INSERT INTO counter (id, n) VALUES (1, 0)";
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&store] {
        for (int i = 0; i < kWrites; ++i) {
          try {
            store.write([i](soci::session& sql) {
              // Read, then write what was read plus one: a lost update shows in the total.
              std::int64_t n = selectNumber(sql, "SELECT n FROM counter WHERE id = 1", {});
              execute(sql, "UPDATE counter SET n = :n WHERE id = 1", {n + 1});
              if (i % 5 == 4) throw std::runtime_error("refused after writing");
            });
          } catch (const std::runtime_error&) {
          }
        }
      });
    }
    for (auto& t : threads) t.join();
    std::int64_t total =
        store.read([](soci::session& sql) { return selectNumber(sql, "SELECT n FROM counter WHERE id = 1", {}); });
    EXPECT_EQ(total, kThreads * kWrites * 4 / 5);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vessra
