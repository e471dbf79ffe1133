// Staff records that outlive employment: the termination record, identity documents, the
// archive mark, leave accrual rules; and payslips that no longer vanish with their employee.
#include <stdexcept>

#include "store/bound_query.hpp"
#include "store/migrations.hpp"

namespace vessra {

std::vector<std::string> staffRecordsSchema() {
  return {
      // "sa_id": id_number is a 13-digit South African identity number (the date of birth is
      // read from it); "passport": passport_number and an entered date_of_birth.
      "ALTER TABLE employees ADD COLUMN id_type VARCHAR(16) NOT NULL DEFAULT 'sa_id'",
      "ALTER TABLE employees ADD COLUMN passport_number VARCHAR(32) NOT NULL DEFAULT ''",
      "ALTER TABLE employees ADD COLUMN date_of_birth VARCHAR(10) NOT NULL DEFAULT ''",
      // Days a week the employee normally works: family responsibility leave and annual leave
      // depend on it.
      "ALTER TABLE employees ADD COLUMN work_days_per_week INTEGER NOT NULL DEFAULT 5",
      // Set when the employee is terminated: the record and its payroll history are kept.
      "ALTER TABLE employees ADD COLUMN archived_at TEXT",
      "CREATE INDEX employees_number_folded ON employees (portfolio_id, LOWER(employee_id))",
      // One per employee. The UIF employment status code is one of the declaration's codes.
      R"(CREATE TABLE employment_terminations (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        employee_id BIGINT NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
        last_day_worked VARCHAR(10) NOT NULL,
        reason TEXT NOT NULL,
        uif_status_code VARCHAR(2) NOT NULL,
        notes TEXT NOT NULL DEFAULT '',
        created_by BIGINT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL,
        version INTEGER NOT NULL DEFAULT 1))",
      "CREATE UNIQUE INDEX employment_terminations_one ON employment_terminations (employee_id)",
      // How a leave type accrues: "annual", "sick" and "family" follow the statutory cycles;
      // "yearly" is the type's own days a year, pro rata by months worked.
      "ALTER TABLE leave_types ADD COLUMN accrual_rule VARCHAR(16) NOT NULL DEFAULT 'yearly'",
      "UPDATE leave_types SET accrual_rule = 'annual' WHERE UPPER(code) = 'AL' OR LOWER(name) LIKE 'annual%'",
      "UPDATE leave_types SET accrual_rule = 'sick' WHERE UPPER(code) = 'SL' OR LOWER(name) LIKE 'sick%'",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement, split over two lines
      "UPDATE leave_types SET accrual_rule = 'family' WHERE UPPER(code) IN ('FRL', 'FR') OR "
      "LOWER(name) LIKE 'family%'",
  };
}

namespace {

const std::string kCascadingKey = "REFERENCES employees(id) ON DELETE CASCADE";

std::vector<std::string> texts(soci::session& sql, const std::string& query) {
  std::vector<std::string> out;
  std::vector<SqlSlot> into(1);
  selectInto(sql, query, {}, into, [&] { out.push_back(into[0].text); });
  return out;
}

// SQLite cannot alter a foreign key, and rebuilding the table would not do here: dropping the
// old table deletes its rows first, which cascades to every table keyed on payslips (and
// renaming it moves those keys along), while foreign keys cannot be switched off inside the
// upgrade's transaction. Dropping a constraint changes nothing stored on disk, so the table's
// recorded definition is edited instead, the way SQLite documents for such changes: the
// schema version is raised so every connection reads the new definition. Columns added by
// later steps are kept, as the stored definition is edited rather than restated.
void rebuildOnSqlite(soci::session& sql) {
  auto definitions = texts(sql, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'payslips'");
  if (definitions.size() != 1) throw std::runtime_error("payslips table not found");
  std::string definition = definitions.front();
  auto at = definition.find(kCascadingKey);
  if (at == std::string::npos) return;  // already without the cascade
  definition.replace(at, kCascadingKey.size(), "REFERENCES employees(id)");
  int version = 0;
  sql << "PRAGMA schema_version", soci::into(version);
  sql << "PRAGMA writable_schema = ON";
  sql << "UPDATE sqlite_master SET sql = :definition WHERE type = 'table' AND name = 'payslips'", soci::use(definition);
  sql << "PRAGMA schema_version = " + std::to_string(version + 1);
  sql << "PRAGMA writable_schema = OFF";
  // Read back through the new definition: a definition SQLite cannot parse fails the upgrade.
  int check = 0;
  sql << "SELECT COUNT(*) FROM payslips", soci::into(check);
}

void rebuildOnPostgres(soci::session& sql) {
  auto names = texts(sql,
                     "SELECT c.conname::text FROM pg_constraint c WHERE c.contype = 'f' AND "
                     "c.conrelid = 'payslips'::regclass AND c.confrelid = 'employees'::regclass");
  for (const auto& name : names) sql << "ALTER TABLE payslips DROP CONSTRAINT \"" + name + "\"";
  sql << "ALTER TABLE payslips ADD CONSTRAINT payslips_employee_id_fkey FOREIGN KEY (employee_id) "
         "REFERENCES employees(id)";
}

}  // namespace

// A payslip keeps its employee: deleting an employee with payslips is refused by the database
// too, whatever code asks. Deleting a whole business still removes both (the check runs at the
// end of the statement, by when its payslips are gone as well).
void keepPayslipsOfRemovedEmployees(soci::session& sql) {
  if (sql.get_backend_name() == "sqlite3") rebuildOnSqlite(sql);
  else rebuildOnPostgres(sql);
}

}  // namespace vessra
