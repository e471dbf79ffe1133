// Payslips as rows of lines, pay frequencies and working patterns, supplementary and reversed
// runs, and the hours of hourly staff per run.
#include "store/migrations.hpp"

namespace vessra {

std::vector<std::string> payLinesSchema() {
  return {
      // The tax kind of a pay item type (pension_fund, bonus, …): it drives the tax treatment.
      "ALTER TABLE pay_item_types ADD COLUMN tax_kind VARCHAR(32) NOT NULL DEFAULT 'other'",
      // How often the employee is paid, the normal working weekdays (0 Sunday … 6 Saturday)
      // and the normal hours of a working day (hundredths).
      "ALTER TABLE employees ADD COLUMN pay_frequency VARCHAR(12) NOT NULL DEFAULT 'monthly'",
      "ALTER TABLE employees ADD COLUMN working_days VARCHAR(7) NOT NULL DEFAULT '12345'",
      "ALTER TABLE employees ADD COLUMN normal_hours_hundredths BIGINT NOT NULL DEFAULT 800",
      // A run pays one frequency; it is regular, supplementary (other earnings only) or the
      // reversal of an earlier run. tax_table is the table the figures were worked with.
      "ALTER TABLE payroll_runs ADD COLUMN pay_frequency VARCHAR(12) NOT NULL DEFAULT 'monthly'",
      "ALTER TABLE payroll_runs ADD COLUMN run_type VARCHAR(16) NOT NULL DEFAULT 'regular'",
      "ALTER TABLE payroll_runs ADD COLUMN reverses_run_id BIGINT",
      "ALTER TABLE payroll_runs ADD COLUMN reversed_by_run_id BIGINT",
      "ALTER TABLE payroll_runs ADD COLUMN reversal_reason TEXT NOT NULL DEFAULT ''",
      "ALTER TABLE payroll_runs ADD COLUMN tax_table VARCHAR(8) NOT NULL DEFAULT ''",
      "ALTER TABLE payslips ADD COLUMN worked_days INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE payslips ADD COLUMN normal_days INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE payslips ADD COLUMN occupation VARCHAR(150) NOT NULL DEFAULT ''",
      "ALTER TABLE payslips ADD COLUMN reverses_payslip_id BIGINT",
      "ALTER TABLE payslips ADD COLUMN reason TEXT NOT NULL DEFAULT ''",
      R"(CREATE TABLE payslip_lines (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        payslip_id BIGINT NOT NULL REFERENCES payslips(id) ON DELETE CASCADE,
        position INTEGER NOT NULL,
        type VARCHAR(12) NOT NULL,
        kind VARCHAR(32) NOT NULL,
        label VARCHAR(255) NOT NULL,
        hours_hundredths BIGINT,
        rate_cents BIGINT,
        amount_cents BIGINT NOT NULL,
        source_code VARCHAR(8) NOT NULL DEFAULT '',
        detail VARCHAR(255) NOT NULL DEFAULT '',
        entry_id BIGINT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX payslip_lines_payslip ON payslip_lines (payslip_id, position)",
      "CREATE INDEX payslip_lines_kind ON payslip_lines (portfolio_id, type, kind)",
      R"(CREATE TABLE payroll_run_hours (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        payroll_run_id BIGINT NOT NULL REFERENCES payroll_runs(id) ON DELETE CASCADE,
        employee_id BIGINT NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
        hours_hundredths BIGINT NOT NULL,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX payroll_run_hours_one ON payroll_run_hours (payroll_run_id, employee_id)",
  };
}

}  // namespace vessra
