// Tables of quotations: quotes and their lines, and the log of mails sent to each client
// (the outbox itself is not scoped by portfolio, so it cannot answer "what did this business
// send this client").
#include "store/migrations.hpp"

namespace vessra {

// Money as on invoices: BIGINT cents, unit prices in ten-thousandths, quantities in thousandths.
std::vector<std::string> quoteSchema() {
  return {
      R"(CREATE TABLE quotes (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        client_id BIGINT REFERENCES clients(id) ON DELETE SET NULL,
        quote_number VARCHAR(64) NOT NULL,
        status VARCHAR(16) NOT NULL DEFAULT 'draft',
        issue_date VARCHAR(10) NOT NULL,
        expiry_date VARCHAR(10) NOT NULL DEFAULT '',
        subtotal_cents BIGINT NOT NULL DEFAULT 0,
        tax_rate_bp BIGINT NOT NULL DEFAULT 0,
        tax_cents BIGINT NOT NULL DEFAULT 0,
        discount_cents BIGINT NOT NULL DEFAULT 0,
        total_cents BIGINT NOT NULL DEFAULT 0,
        currency VARCHAR(3) NOT NULL DEFAULT 'ZAR',
        terms VARCHAR(255) NOT NULL DEFAULT '',
        notes TEXT NOT NULL DEFAULT '',
        public_token VARCHAR(64) NOT NULL,
        invoice_id BIGINT REFERENCES invoices(id) ON DELETE SET NULL,
        responded_at TEXT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX quotes_number ON quotes (portfolio_id, quote_number)",
      "CREATE UNIQUE INDEX quotes_token ON quotes (public_token)",
      "CREATE INDEX quotes_issued ON quotes (portfolio_id, issue_date, id)",
      "CREATE INDEX quotes_client ON quotes (client_id)",
      R"(CREATE TABLE quote_items (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        quote_id BIGINT NOT NULL REFERENCES quotes(id) ON DELETE CASCADE,
        description TEXT NOT NULL DEFAULT '',
        quantity_milli BIGINT NOT NULL,
        unit_price_e4 BIGINT NOT NULL,
        total_cents BIGINT NOT NULL,
        sort_order INTEGER NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX quote_items_quote ON quote_items (quote_id, sort_order)",
      R"(CREATE TABLE client_mails (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        client_id BIGINT NOT NULL REFERENCES clients(id) ON DELETE CASCADE,
        recipient VARCHAR(255) NOT NULL,
        subject VARCHAR(255) NOT NULL,
        category VARCHAR(32) NOT NULL,
        status VARCHAR(16) NOT NULL,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX client_mails_client ON client_mails (portfolio_id, client_id, id)",
  };
}

}  // namespace vessra
