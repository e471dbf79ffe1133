// Upgrades: a database written by an earlier service (the committed fixture, on SQLite, and
// the same records loaded into PostgreSQL) is opened, migrated and served unchanged; a step
// that fails leaves the database exactly as it was and the service refuses to start.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "families.hpp"
#include "store/migrations.hpp"
#include "support/fixture.hpp"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

namespace vessra::test {
namespace {
namespace fs = std::filesystem;

// Made by fixtures/make_upgrade_fixture.py with the service of schema step 0007; kept as it is.
const fs::path kFixture = fs::path(VESSRA_FIXTURE_DIR) / "schema-0007";

class UpgradeTest : public ServiceTest {};

json fixtureRecords() {
  std::ifstream in(kFixture.string() + ".json");
  return json::parse(in);
}

fs::path copyFixture(const fs::path& folder) {
  fs::path db = folder / "upgraded.db";
  fs::copy_file(kFixture.string() + ".db", db);
  return db;
}

void expectServedUnchanged(ServiceProcess& s, const json& fixture) {
  auto login = s.post("/auth/login", {{"email", fixture["email"]}, {"password", fixture["password"]}});
  ASSERT_EQ(login.status, 200) << login.raw;
  std::string token = accessToken(login.body["data"]);
  std::string base = "/portfolios/" + fixture["portfolio_id"].dump();
  for (const auto& [name, recorded] : fixture["served"].items()) {
    const auto& where = fixture["lists"][name];
    auto reply = s.get(base + where[0].get<std::string>(), token);
    ASSERT_EQ(reply.status, 200) << name << ": " << reply.raw;
    const json& served = reply.body["data"][where[1].get<std::string>()];
    ASSERT_EQ(served.size(), recorded.size()) << name;
    for (const auto& before : recorded) {
      auto now = std::find_if(served.begin(), served.end(), [&](const json& j) { return j["id"] == before["id"]; });
      ASSERT_NE(now, served.end()) << name << " " << before["id"] << " is gone";
      // Later versions may add fields; every field served before must still read the same.
      for (const auto& [field, value] : before.items())
        EXPECT_EQ((*now)[field], value) << name << " " << before["id"] << " ." << field;
    }
  }
}

// Builds the fixture's schema steps in an empty PostgreSQL database and copies every row over,
// so PostgreSQL starts from the same earlier version with the same records.
void loadIntoPostgres(const fs::path& sqlitePath, const std::string& url) {
  soci::session lite(*soci::factory_sqlite3(), "db=\"" + sqlitePath.string() + "\"");
  soci::session pg(*soci::factory_postgresql(), postgresConnectionString(url));
  std::set<std::string> applied;
  soci::rowset<std::string> names = (lite.prepare << "SELECT name FROM schema_migrations");
  for (const auto& n : names) applied.insert(n);
  pg << "SET client_min_messages TO WARNING";
  pg << "CREATE TABLE schema_migrations (name VARCHAR(200) PRIMARY KEY, applied_at TEXT NOT NULL)";
  for (const auto& m : migrations())
    if (applied.count(m.name))
      for (const auto& step : m.steps) pg << adaptSql(step, Backend::Postgres);

  pg << "SET session_replication_role = replica";  // rows arrive table by table, not in key order
  std::vector<std::string> tables;
  soci::rowset<std::string> found =
      (lite.prepare
       << "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
  for (const auto& t : found) tables.push_back(t);
  for (const auto& table : tables) {
    bool hasId = false;
    pg << "DELETE FROM " + table;  // rows the steps seed (the base roles) come from the fixture too
    soci::rowset<soci::row> rows = (lite.prepare << "SELECT * FROM " + table);
    for (const auto& row : rows) {
      std::vector<std::string> values(row.size());
      std::vector<soci::indicator> nulls(row.size(), soci::i_ok);
      std::string columns, params;
      for (std::size_t i = 0; i < row.size(); ++i) {
        const auto& p = row.get_properties(i);
        hasId = hasId || p.get_name() == "id";
        columns += (i ? ", " : "") + p.get_name();
        params += (i ? ", :v" : ":v") + std::to_string(i);
        if (row.get_indicator(i) == soci::i_null) {
          nulls[i] = soci::i_null;
          continue;
        }
        switch (p.get_data_type()) {
          case soci::dt_integer: values[i] = std::to_string(row.get<int>(i)); break;
          case soci::dt_long_long: values[i] = std::to_string(row.get<long long>(i)); break;
          case soci::dt_unsigned_long_long: values[i] = std::to_string(row.get<unsigned long long>(i)); break;
          case soci::dt_double: {
            std::ostringstream text;
            text.precision(17);
            text << row.get<double>(i);
            values[i] = text.str();
            break;
          }
          default: values[i] = row.get<std::string>(i);
        }
      }
      soci::statement insert(pg);
      for (std::size_t i = 0; i < values.size(); ++i) insert.exchange(soci::use(values[i], nulls[i]));
      insert.alloc();
      insert.prepare("INSERT INTO " + table + " (" + columns + ") VALUES (" + params + ")");
      insert.define_and_bind();
      insert.execute(true);
    }
    if (hasId)
      pg << "SELECT setval(pg_get_serial_sequence('" + table + "', 'id'), (SELECT COALESCE(MAX(id), 1) FROM " + table +
                "))";
  }
}

TEST_F(UpgradeTest, AnEarlierDatabaseIsMigratedAndServedUnchanged) {
  fs::path work = makeTempDir("vessra-upgrade");
  std::string target;
  if (backend() == "postgresql") {
    fs::path sqliteCopy = copyFixture(work);
    target = freshDatabase(work);
    loadIntoPostgres(sqliteCopy, target);
  } else {
    target = copyFixture(work).string();
  }
  {
    ServiceProcess s({{}, {"--db", target}});
    expectServedUnchanged(s, fixtureRecords());
  }
  {
    ServiceProcess again({{}, {"--db", target}});  // a second start migrates nothing more
    expectServedUnchanged(again, fixtureRecords());
  }
  fs::remove_all(work);
}

// The schema as SQLite describes it, and the steps recorded as applied.
std::string schemaOf(const fs::path& db) {
  soci::session lite(*soci::factory_sqlite3(), "db=\"" + db.string() + "\"");
  std::string out;
  soci::rowset<soci::row> rows = (lite.prepare << "SELECT type || ' ' || name FROM sqlite_master UNION ALL "
                                                  "SELECT 'step ' || name FROM schema_migrations ORDER BY 1");
  for (const auto& r : rows) out += r.get<std::string>(0) + "\n";
  return out;
}

TEST_F(UpgradeTest, AFailingStepLeavesTheDatabaseAsItWasAndTheServiceRefusesToStart) {
  if (backend() == "postgresql") GTEST_SKIP() << "the SQLite run covers this";
  fs::path work = makeTempDir("vessra-upgrade");
  fs::path db = copyFixture(work);
  {
    // As if 0006 and 0007 were still to come, but a table of 0007 is already there: 0006 can
    // run, 0007 then fails, and 0006's tables must vanish with it.
    soci::session lite(*soci::factory_sqlite3(), "db=\"" + db.string() + "\"");
    lite << "DELETE FROM schema_migrations WHERE name IN ('0006_payroll_setup', '0007_members')";
    static const std::regex table(R"(CREATE TABLE (\w+))");
    for (const auto& step : payrollSetupSchema()) {
      std::smatch m;
      if (std::regex_search(step, m, table)) lite << "DROP TABLE " + m[1].str();
    }
  }
  std::string before = schemaOf(db);
  ASSERT_EQ(before.find("table employees"), std::string::npos);
  try {
    ServiceProcess s({{}, {"--db", db.string()}});
    ADD_FAILURE() << "the service started on a database it could not upgrade";
  } catch (const std::runtime_error& e) {
    std::string log = e.what();
    EXPECT_NE(log.find("cannot start: the database upgrade failed at schema step 0007_members"), std::string::npos)
        << log;
    EXPECT_NE(log.find("nothing was changed"), std::string::npos) << log;
  }
  EXPECT_EQ(schemaOf(db), before);
  fs::remove_all(work);
}

}  // namespace
}  // namespace vessra::test
