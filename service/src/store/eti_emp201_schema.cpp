// The employment tax incentive per payslip, the national minimum wage as dated data, and the
// monthly employer returns with the payments made against them.
#include "store/migrations.hpp"

namespace vessra {

std::vector<std::string> etiEmp201Schema() {
  return {
      // Who may not be claimed for, whatever their age and pay, and who is claimed for at any
      // age (employed in a special economic zone).
      "ALTER TABLE employees ADD COLUMN eti_special_zone INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE employees ADD COLUMN connected_person INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE employees ADD COLUMN domestic_worker INTEGER NOT NULL DEFAULT 0",
      // The incentive as worked out when the payslip was processed: a later change of the
      // table or the minimum wage never rewrites it. eti_month is the qualifying month
      // (1 to 24) counted from the employment start, 0 when none; eti_note says why not.
      "ALTER TABLE payslips ADD COLUMN eti_cents BIGINT NOT NULL DEFAULT 0",
      "ALTER TABLE payslips ADD COLUMN eti_hours_hundredths BIGINT NOT NULL DEFAULT 0",
      "ALTER TABLE payslips ADD COLUMN eti_month INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE payslips ADD COLUMN eti_note VARCHAR(255) NOT NULL DEFAULT ''",
      // Cents an hour from the date; the rate of a pay date is the latest on or before it.
      R"(CREATE TABLE minimum_wages (
        id {{id}},
        effective_from VARCHAR(10) NOT NULL,
        cents_per_hour BIGINT NOT NULL,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX minimum_wages_date ON minimum_wages (effective_from)",
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement, split over two lines
      "INSERT INTO minimum_wages (effective_from, cents_per_hour, created_at, updated_at) VALUES "
      "('2025-03-01', 2879, '2025-03-01T00:00:00Z', '2025-03-01T00:00:00Z')",
      // One per calendar month ("2026-03") once finalised: the figures as declared. A later
      // change of that month's payroll shows as a difference and never rewrites them.
      R"(CREATE TABLE emp201_returns (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        period VARCHAR(7) NOT NULL,
        paye_cents BIGINT NOT NULL,
        sdl_cents BIGINT NOT NULL,
        uif_employee_cents BIGINT NOT NULL,
        uif_employer_cents BIGINT NOT NULL,
        eti_month_cents BIGINT NOT NULL,
        eti_brought_cents BIGINT NOT NULL,
        eti_used_cents BIGINT NOT NULL,
        eti_carried_cents BIGINT NOT NULL,
        payslip_count BIGINT NOT NULL,
        finalised_at TEXT NOT NULL,
        finalised_by BIGINT,
        version INTEGER NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX emp201_returns_one ON emp201_returns (portfolio_id, period)",
      R"(CREATE TABLE emp201_payments (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        return_id BIGINT NOT NULL REFERENCES emp201_returns(id),
        payment_date VARCHAR(10) NOT NULL,
        amount_cents BIGINT NOT NULL,
        reference VARCHAR(64) NOT NULL DEFAULT '',
        bank_account_id BIGINT,
        created_by BIGINT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX emp201_payments_return ON emp201_payments (portfolio_id, return_id)",
  };
}

}  // namespace vessra
