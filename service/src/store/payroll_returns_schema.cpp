/*
 * Builds the ordered list of SQL statements that adds four payroll tables and their indexes;
 * calling it runs nothing. Each table comes before the indexes on it, because an index can't be
 * created on a table that isn't there yet. The {{id}} mark isn't SQL, so it has to be replaced
 * with a real column definition before a statement reaches the database. Every table refers to
 * portfolios with ON DELETE CASCADE, so deleting a portfolio removes its rows in all four. The
 * portfolios and employees tables are only referenced here and must exist before rows can be
 * stored.
 */
#include "store/migrations.hpp"

namespace vessra {

// What the revenue service and the UIF need of the business and its staff, and the returns
// made from the payroll: employer registration details (one row per business), each
// employee's address, bank account and employment status, the tax certificates issued
// (never renumbered: a new issue supersedes the old rows and takes new numbers) and the
// running number of the UIF declaration files.
std::vector<std::string> payrollReturnsSchema() {
  // The unique indexes enforce the one-row and numbering rules, so a duplicate insert fails
  // instead of adding a row. tax_certificates_sequence takes no account of superseded_at: once
  // sequence 7 is used in a portfolio, the superseded row still holds it and a new issue needs
  // another number. running_number is unique per portfolio, not per period, so number 1 used in
  // one period can't be used again in a later one. Deleting an employee removes the payroll
  // details but keeps the certificates with a null employee_id, so readers must accept null there.
  // The '' defaults let a row be stored before its details are known.
  return {
      R"(CREATE TABLE payroll_employers (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        trading_name VARCHAR(120) NOT NULL DEFAULT '',
        paye_reference VARCHAR(10) NOT NULL DEFAULT '',
        sdl_reference VARCHAR(10) NOT NULL DEFAULT '',
        uif_reference VARCHAR(10) NOT NULL DEFAULT '',
        sic_code VARCHAR(8) NOT NULL DEFAULT '',
        contact_name VARCHAR(120) NOT NULL DEFAULT '',
        contact_phone VARCHAR(20) NOT NULL DEFAULT '',
        contact_email VARCHAR(254) NOT NULL DEFAULT '',
        address_unit VARCHAR(60) NOT NULL DEFAULT '',
        address_street_number VARCHAR(10) NOT NULL DEFAULT '',
        address_street VARCHAR(120) NOT NULL DEFAULT '',
        address_suburb VARCHAR(120) NOT NULL DEFAULT '',
        address_city VARCHAR(120) NOT NULL DEFAULT '',
        address_postal_code VARCHAR(10) NOT NULL DEFAULT '',
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL,
        version INTEGER NOT NULL DEFAULT 1))",
      "CREATE UNIQUE INDEX payroll_employers_one ON payroll_employers (portfolio_id)",
      R"(CREATE TABLE employee_payroll_details (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        employee_id BIGINT NOT NULL REFERENCES employees(id) ON DELETE CASCADE,
        address_unit VARCHAR(60) NOT NULL DEFAULT '',
        address_street_number VARCHAR(10) NOT NULL DEFAULT '',
        address_street VARCHAR(120) NOT NULL DEFAULT '',
        address_suburb VARCHAR(120) NOT NULL DEFAULT '',
        address_city VARCHAR(120) NOT NULL DEFAULT '',
        address_postal_code VARCHAR(10) NOT NULL DEFAULT '',
        payment_method VARCHAR(8) NOT NULL DEFAULT 'eft',
        account_holder VARCHAR(120) NOT NULL DEFAULT '',
        bank_name VARCHAR(60) NOT NULL DEFAULT '',
        branch_code VARCHAR(6) NOT NULL DEFAULT '',
        account_number VARCHAR(16) NOT NULL DEFAULT '',
        account_type VARCHAR(12) NOT NULL DEFAULT '',
        employment_status VARCHAR(2) NOT NULL DEFAULT '01',
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL,
        version INTEGER NOT NULL DEFAULT 1))",
      "CREATE UNIQUE INDEX employee_payroll_details_one ON employee_payroll_details (employee_id)",
      R"(CREATE TABLE tax_certificates (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        employee_id BIGINT REFERENCES employees(id) ON DELETE SET NULL,
        tax_year BIGINT NOT NULL,
        period VARCHAR(8) NOT NULL,
        sequence BIGINT NOT NULL,
        certificate_number VARCHAR(30) NOT NULL,
        kind VARCHAR(8) NOT NULL,
        reason_code VARCHAR(2) NOT NULL DEFAULT '',
        content TEXT NOT NULL,
        superseded_at TEXT,
        created_by BIGINT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX tax_certificates_number ON tax_certificates (portfolio_id, certificate_number)",
      "CREATE UNIQUE INDEX tax_certificates_sequence ON tax_certificates (portfolio_id, sequence)",
      "CREATE INDEX tax_certificates_period ON tax_certificates (portfolio_id, tax_year, period)",
      R"(CREATE TABLE uif_declaration_files (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        period VARCHAR(6) NOT NULL,
        running_number BIGINT NOT NULL,
        file_name VARCHAR(20) NOT NULL,
        created_by BIGINT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX uif_declaration_files_number ON uif_declaration_files (portfolio_id, running_number)",
  };
}

}  // namespace vessra
