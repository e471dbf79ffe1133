// Tables of payroll runs and their payslips, and the employee facts PAYE needs beyond the
// employee record.
#include "store/migrations.hpp"

namespace vessra {

// Money is BIGINT cents. A payslip keeps the figures and lines it was processed with, so a
// later change of rates, tables or set-up never alters a payslip already issued.
std::vector<std::string> payrollRunsSchema() {
  return {
      R"(CREATE TABLE payroll_runs (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        run_number VARCHAR(32) NOT NULL,
        pay_period_start VARCHAR(10) NOT NULL,
        pay_period_end VARCHAR(10) NOT NULL,
        payment_date VARCHAR(10) NOT NULL,
        status VARCHAR(16) NOT NULL DEFAULT 'draft',
        total_gross_cents BIGINT NOT NULL DEFAULT 0,
        total_deductions_cents BIGINT NOT NULL DEFAULT 0,
        total_net_cents BIGINT NOT NULL DEFAULT 0,
        total_employer_cents BIGINT NOT NULL DEFAULT 0,
        payslip_count BIGINT NOT NULL DEFAULT 0,
        tax_year VARCHAR(8) NOT NULL DEFAULT '',
        tax_notice TEXT NOT NULL DEFAULT '',
        notes TEXT NOT NULL DEFAULT '',
        created_by BIGINT,
        created_by_name VARCHAR(255) NOT NULL DEFAULT '',
        processed_at TEXT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX payroll_runs_number ON payroll_runs (portfolio_id, run_number)",
      R"(CREATE TABLE payslips (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        payroll_run_id BIGINT NOT NULL REFERENCES payroll_runs(id) ON DELETE CASCADE,
        employee_id BIGINT NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
        payslip_number VARCHAR(80) NOT NULL,
        employee_number VARCHAR(32) NOT NULL,
        first_name VARCHAR(100) NOT NULL,
        last_name VARCHAR(100) NOT NULL,
        email VARCHAR(254) NOT NULL DEFAULT '',
        basic_cents BIGINT NOT NULL,
        allowances_cents BIGINT NOT NULL,
        overtime_cents BIGINT NOT NULL,
        overtime_hours_hundredths BIGINT NOT NULL,
        commissions_cents BIGINT NOT NULL,
        gross_cents BIGINT NOT NULL,
        paye_cents BIGINT NOT NULL,
        uif_cents BIGINT NOT NULL,
        medical_aid_cents BIGINT NOT NULL,
        pension_cents BIGINT NOT NULL,
        other_deductions_cents BIGINT NOT NULL,
        total_deductions_cents BIGINT NOT NULL,
        net_cents BIGINT NOT NULL,
        uif_employer_cents BIGINT NOT NULL,
        sdl_cents BIGINT NOT NULL,
        employer_total_cents BIGINT NOT NULL,
        medical_credit_cents BIGINT NOT NULL,
        tax_year VARCHAR(8) NOT NULL,
        tax_notice TEXT NOT NULL DEFAULT '',
        lines TEXT NOT NULL,
        status VARCHAR(16) NOT NULL DEFAULT 'draft',
        sent_at TEXT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX payslips_one ON payslips (payroll_run_id, employee_id)",
      "CREATE INDEX payslips_employee ON payslips (portfolio_id, employee_id)",
      "CREATE INDEX payslips_status ON payslips (portfolio_id, status)",
      // Members of a medical scheme the employee pays for (the member and dependants): the
      // monthly tax credit depends on it. No row: none.
      R"(CREATE TABLE employee_tax_profiles (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        employee_id BIGINT NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
        medical_aid_members INTEGER NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX employee_tax_profiles_one ON employee_tax_profiles (employee_id)",
  };
}

}  // namespace vessra
