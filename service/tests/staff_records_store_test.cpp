// The upgrade that stops payslips cascading from their employee, on a database that already
// holds payslips: they are copied over whole, an employee with one can no longer be deleted
// by any code, tables that cascade from payslips keep their rows, and deleting the business
// still removes everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "families.hpp"
#include "security/crypto.hpp"
#include "store/bound_query.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

// Migrates in two stages with data inserted between them, so the upgrade meets existing rows as it
// would on a live database.
TEST(StaffRecordsUpgrade, PayslipsKeepTheirEmployeeAfterTheKeyIsRebuilt) {
  crypto::init();
  auto dir = std::filesystem::temp_directory_path() / ("vessra-staff-" + crypto::randomHex(6));
  std::filesystem::create_directories(dir);
  {
    Store store((dir / "t.db").string(), 1);
    const auto& all = migrations();
    auto step = std::find_if(all.begin(), all.end(), [](const Migration& m) { return m.name == "0025_staff_records"; });
    // Without this check a renamed step would give end(), the first stage would run the entire
    // list, and the payslip would be inserted after the upgrade, leaving the copy untested.
    ASSERT_NE(step, all.end());
    // The range is half-open, so this stops just before 0025_staff_records and leaves the old
    // payslips table in place.
    store.migrate({all.begin(), step});
    store.write([](soci::session& sql) {
      const std::string at = "2025-06-30T10:00:00Z";
      // Parents go in before children: portfolio 1, employee 7, payroll run 3, then payslip 11
      // that refers to all three.
      execute(sql, "INSERT INTO portfolios (id, name, created_at, updated_at) VALUES (1, 'Co', :a, :b)", {at, at});
      execute(sql,
              "INSERT INTO employees (id, portfolio_id, employee_id, first_name, last_name, created_at, updated_at) "
              "VALUES (7, 1, 'E1', 'Sipho', 'Dlamini', :a, :b)",
              {at, at});
      execute(sql,
              "INSERT INTO payroll_runs (id, portfolio_id, run_number, pay_period_start, pay_period_end, payment_date, "
              "status, created_at, updated_at) VALUES (3, 1, 'PR-0001', '2025-06-01', '2025-06-30', '2025-06-25', "
              "'processed', :a, :b)",
              {at, at});
      // The amounts agree with each other: deductions 218308 + 17712 = 236020, net 2000000 -
      // 236020 = 1763980, employer total 17712 + 20000 = 37712.
      execute(sql,
              "INSERT INTO payslips (id, portfolio_id, payroll_run_id, employee_id, payslip_number, employee_number, "
              "first_name, last_name, basic_cents, allowances_cents, overtime_cents, overtime_hours_hundredths, "
              "commissions_cents, gross_cents, paye_cents, uif_cents, medical_aid_cents, pension_cents, "
              "other_deductions_cents, total_deductions_cents, net_cents, uif_employer_cents, sdl_cents, "
              "employer_total_cents, medical_credit_cents, tax_year, lines, status, created_at, updated_at) VALUES "
              "(11, 1, 3, 7, 'PS-1', 'E1', 'Sipho', 'Dlamini', 2000000, 0, 0, 0, 0, 2000000, 218308, 17712, 0, 0, 0, "
              "236020, 1763980, 17712, 20000, 37712, 0, '2025/26', '[]', 'processed', :a, :b)",
              {at, at});
      // A table of another feature that cascades from payslips: the rebuild must not empty it.
      sql << "CREATE TABLE payslip_notes (id INTEGER PRIMARY KEY, "
             "payslip_id BIGINT NOT NULL REFERENCES payslips(id) ON DELETE CASCADE)";
      // With foreign keys on, SQLite's DROP TABLE first deletes the table's rows, which would
      // cascade to this note.
      sql << "INSERT INTO payslip_notes (id, payslip_id) VALUES (1, 11)";
    });
    store.migrate(all);
    store.read([](soci::session& sql) {
      // Filtering on both ids checks the employee link together with the copied amount.
      EXPECT_EQ(selectNumber(sql, "SELECT net_cents FROM payslips WHERE id = 11 AND employee_id = 7", {}), 1763980);
      EXPECT_EQ(selectNumber(sql, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'payslips_one'", {}), 1);
      // No table or index with the temporary name may remain after the rebuild.
      EXPECT_EQ(selectNumber(sql, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'payslips_before%'", {}), 0);
      EXPECT_EQ(selectNumber(sql, "SELECT COUNT(*) FROM payslip_notes WHERE payslip_id = 11", {}), 1);
    });
    // Raw SQL goes past the domain code, so the refusal has to come from the database itself while
    // payslip 11 exists.
    EXPECT_ANY_THROW(store.write([](soci::session& sql) { execute(sql, "DELETE FROM employees WHERE id = 7", {}); }));
    // Runs after the refused delete, which needs the payslip still present.
    store.write([](soci::session& sql) { execute(sql, "DELETE FROM portfolios WHERE id = 1", {}); });
    store.read([](soci::session& sql) {
      // Portfolio 1 owned every row inserted, so whole-table counts must be zero.
      EXPECT_EQ(selectNumber(sql, "SELECT COUNT(*) FROM payslips", {}), 0);
      EXPECT_EQ(selectNumber(sql, "SELECT COUNT(*) FROM employees", {}), 0);
      EXPECT_EQ(selectNumber(sql, "SELECT COUNT(*) FROM payslip_notes", {}), 0);  // still cascades from payslips
    });
  }
  // The store's block has ended, so the database is closed before its directory goes.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vessra
