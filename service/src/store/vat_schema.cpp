// VAT: the business's registration and tax period, its VAT codes with dated rates and their
// return boxes, the VAT of every document as reported, the returns as filed, and the VAT
// figures of each sales line.
#include "store/migrations.hpp"

namespace vessra {

std::vector<std::string> vatSchema() {
  return {
      // No row: the business has never said, and its documents keep the tax rate they carry.
      R"(CREATE TABLE vat_settings (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        registered INTEGER NOT NULL DEFAULT 0,
        vat_number VARCHAR(10) NOT NULL DEFAULT '',
        registration_date VARCHAR(10) NOT NULL DEFAULT '',
        category VARCHAR(1) NOT NULL DEFAULT 'A',
        basis VARCHAR(16) NOT NULL DEFAULT 'invoice',
        first_period_end VARCHAR(10) NOT NULL DEFAULT '',
        version BIGINT NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX vat_settings_portfolio ON vat_settings (portfolio_id)",
      R"(CREATE TABLE vat_codes (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        code VARCHAR(16) NOT NULL,
        name VARCHAR(120) NOT NULL,
        direction VARCHAR(8) NOT NULL,
        box VARCHAR(4) NOT NULL DEFAULT '',
        is_capital INTEGER NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX vat_codes_code ON vat_codes (portfolio_id, code)",
      R"(CREATE TABLE vat_code_rates (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        vat_code_id BIGINT NOT NULL REFERENCES vat_codes(id) ON DELETE CASCADE,
        effective_from VARCHAR(10) NOT NULL,
        rate_bp INTEGER NOT NULL,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX vat_code_rates_date ON vat_code_rates (vat_code_id, effective_from)",
      // Append-only: a change of a document writes the reversal of its rows and its rows now.
      R"(CREATE TABLE vat_entries (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        source_type VARCHAR(32) NOT NULL,
        source_id BIGINT NOT NULL,
        source_number VARCHAR(64) NOT NULL DEFAULT '',
        party_name VARCHAR(255) NOT NULL DEFAULT '',
        document_date VARCHAR(10) NOT NULL,
        period_end VARCHAR(10) NOT NULL,
        vat_code VARCHAR(16) NOT NULL,
        box VARCHAR(4) NOT NULL DEFAULT '',
        net_cents BIGINT NOT NULL,
        vat_cents BIGINT NOT NULL,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX vat_entries_period ON vat_entries (portfolio_id, period_end, box)",
      "CREATE INDEX vat_entries_source ON vat_entries (portfolio_id, source_type, source_id)",
      // A filed return keeps the figures as they were submitted.
      R"(CREATE TABLE vat_returns (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        period_start VARCHAR(10) NOT NULL,
        period_end VARCHAR(10) NOT NULL,
        filed_on VARCHAR(10) NOT NULL,
        reference VARCHAR(64) NOT NULL DEFAULT '',
        figures TEXT NOT NULL,
        filed_by BIGINT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX vat_returns_period ON vat_returns (portfolio_id, period_end)",
      // NULL figures: a line saved before VAT was worked out per line (its document's figures stand).
      "ALTER TABLE invoice_items ADD COLUMN vat_code VARCHAR(16) NOT NULL DEFAULT ''",
      "ALTER TABLE invoice_items ADD COLUMN vat_rate_bp BIGINT",
      "ALTER TABLE invoice_items ADD COLUMN discount_cents BIGINT",
      "ALTER TABLE invoice_items ADD COLUMN net_cents BIGINT",
      "ALTER TABLE invoice_items ADD COLUMN vat_cents BIGINT",
      "ALTER TABLE quote_items ADD COLUMN vat_code VARCHAR(16) NOT NULL DEFAULT ''",
      "ALTER TABLE quote_items ADD COLUMN vat_rate_bp BIGINT",
      "ALTER TABLE quote_items ADD COLUMN discount_cents BIGINT",
      "ALTER TABLE quote_items ADD COLUMN net_cents BIGINT",
      "ALTER TABLE quote_items ADD COLUMN vat_cents BIGINT",
      "ALTER TABLE invoices ADD COLUMN prices_include_vat INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE quotes ADD COLUMN prices_include_vat INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE products ADD COLUMN vat_code VARCHAR(16) NOT NULL DEFAULT ''",
      "ALTER TABLE ledger_lines ADD COLUMN vat_code VARCHAR(16) NOT NULL DEFAULT ''",
  };
}

}  // namespace vessra
