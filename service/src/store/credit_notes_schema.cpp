// Credit notes: the reduction of an issued invoice, never edited once issued. Each line names
// the invoice line it credits, so what stays uncredited of a line is known; the invoice keeps
// what its credit notes took off its balance.
#include "store/migrations.hpp"

namespace vessra {

std::vector<std::string> creditNotesSchema() {
  return {
      R"(CREATE TABLE credit_notes (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        invoice_id BIGINT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
        client_id BIGINT,
        credit_number VARCHAR(64) NOT NULL,
        credit_date TEXT NOT NULL,
        reason TEXT NOT NULL,
        invoice_number VARCHAR(64) NOT NULL,
        invoice_date TEXT NOT NULL,
        client_name VARCHAR(255) NOT NULL DEFAULT '',
        client_company VARCHAR(255) NOT NULL DEFAULT '',
        client_address TEXT NOT NULL DEFAULT '',
        client_tax_number VARCHAR(100) NOT NULL DEFAULT '',
        client_email VARCHAR(255) NOT NULL DEFAULT '',
        currency VARCHAR(3) NOT NULL DEFAULT 'ZAR',
        net_cents BIGINT NOT NULL,
        vat_cents BIGINT NOT NULL,
        total_cents BIGINT NOT NULL,
        applied_cents BIGINT NOT NULL,
        excess_cents BIGINT NOT NULL DEFAULT 0,
        excess_to VARCHAR(16) NOT NULL DEFAULT '',
        refund_method VARCHAR(16) NOT NULL DEFAULT '',
        status VARCHAR(16) NOT NULL DEFAULT 'issued',
        void_date TEXT,
        void_reason TEXT NOT NULL DEFAULT '',
        version BIGINT NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX credit_notes_number ON credit_notes (portfolio_id, credit_number)",
      "CREATE INDEX credit_notes_invoice ON credit_notes (invoice_id)",
      "CREATE INDEX credit_notes_client ON credit_notes (portfolio_id, client_id)",
      // vat_code stays empty until lines carry VAT codes of their own.
      R"(CREATE TABLE credit_note_lines (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        credit_note_id BIGINT NOT NULL REFERENCES credit_notes(id) ON DELETE CASCADE,
        invoice_item_id BIGINT,
        description TEXT NOT NULL,
        quantity_milli BIGINT NOT NULL,
        unit_price_e4 BIGINT NOT NULL,
        net_cents BIGINT NOT NULL,
        vat_rate_bp BIGINT NOT NULL,
        vat_cents BIGINT NOT NULL,
        vat_code VARCHAR(32) NOT NULL DEFAULT '',
        sort_order BIGINT NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX credit_note_lines_note ON credit_note_lines (credit_note_id)",
      "CREATE INDEX credit_note_lines_item ON credit_note_lines (invoice_item_id)",
      // The part of the invoice's paid amount its credit notes make up (the rest is payments).
      "ALTER TABLE invoices ADD COLUMN credited_cents BIGINT NOT NULL DEFAULT 0",
      "ALTER TABLE clients ADD COLUMN vat_vendor INTEGER NOT NULL DEFAULT 0",
  };
}

}  // namespace vessra
