// Tables of invoicing: invoices and their lines, recorded payments, the client credit
// ledger, payment gateways and the gateway payments they report.
#include "store/migrations.hpp"

namespace vessra {

// Money is BIGINT cents; unit prices keep four decimals (ten-thousandths of the currency
// unit) and quantities three (thousandths), so a line total is rounded only once, to the cent.
std::vector<std::string> invoiceSchema() {
  // Order matters in this list: each index follows its table, and a table follows those here that
  // it references, so invoices and payment_gateways precede payment_transactions. Deleting an
  // invoice cascades to its items, payments and gateway transactions, but a client_credits row
  // stays with a NULL invoice_id, so the client's balance keeps its sum. Deleting a client only
  // clears client_id on invoices; the client_ text columns still hold the details. Invoice numbers
  // are unique within a portfolio, public tokens across all portfolios. Quantity times unit price
  // is in ten-millionths, so cents need a division by 100000: 1500 times 123456 is 185184000,
  // which rounds to 1852 cents.
  return {
      R"(CREATE TABLE invoices (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        client_id BIGINT REFERENCES clients(id) ON DELETE SET NULL,
        invoice_number VARCHAR(64) NOT NULL,
        status VARCHAR(16) NOT NULL DEFAULT 'draft',
        client_name VARCHAR(255) NOT NULL DEFAULT '',
        client_company VARCHAR(255) NOT NULL DEFAULT '',
        client_email VARCHAR(254) NOT NULL DEFAULT '',
        client_phone VARCHAR(32) NOT NULL DEFAULT '',
        client_address TEXT NOT NULL DEFAULT '',
        client_tax_number VARCHAR(100) NOT NULL DEFAULT '',
        issue_date VARCHAR(10) NOT NULL,
        due_date VARCHAR(10) NOT NULL,
        paid_at TEXT,
        subtotal_cents BIGINT NOT NULL DEFAULT 0,
        tax_rate_bp BIGINT NOT NULL DEFAULT 0,
        tax_cents BIGINT NOT NULL DEFAULT 0,
        discount_cents BIGINT NOT NULL DEFAULT 0,
        total_cents BIGINT NOT NULL DEFAULT 0,
        paid_cents BIGINT NOT NULL DEFAULT 0,
        currency VARCHAR(3) NOT NULL DEFAULT 'ZAR',
        terms VARCHAR(255) NOT NULL DEFAULT '',
        notes TEXT NOT NULL DEFAULT '',
        public_token VARCHAR(64) NOT NULL,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX invoices_number ON invoices (portfolio_id, invoice_number)",
      "CREATE UNIQUE INDEX invoices_token ON invoices (public_token)",
      "CREATE INDEX invoices_issued ON invoices (portfolio_id, issue_date, id)",
      // Covers the billing summary, which reads every invoice of a portfolio.
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement written over two lines
      "CREATE INDEX invoices_figures ON invoices (portfolio_id, issue_date, status, due_date, paid_at, total_cents, "
      "paid_cents)",
      "CREATE INDEX invoices_client ON invoices (client_id)",
      R"(CREATE TABLE invoice_items (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        invoice_id BIGINT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
        description TEXT NOT NULL DEFAULT '',
        quantity_milli BIGINT NOT NULL,
        unit_price_e4 BIGINT NOT NULL,
        total_cents BIGINT NOT NULL,
        service_id BIGINT REFERENCES products(id) ON DELETE SET NULL,
        sort_order INTEGER NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX invoice_items_invoice ON invoice_items (invoice_id, sort_order)",
      R"(CREATE TABLE invoice_payments (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        invoice_id BIGINT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
        amount_cents BIGINT NOT NULL,
        payment_date VARCHAR(10) NOT NULL,
        payment_method VARCHAR(16) NOT NULL,
        notes TEXT NOT NULL DEFAULT '',
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX invoice_payments_invoice ON invoice_payments (invoice_id, id)",
      // Each change of a client's credit is a row; the balance is their sum and never negative.
      R"(CREATE TABLE client_credits (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        client_id BIGINT NOT NULL REFERENCES clients(id) ON DELETE CASCADE,
        change_cents BIGINT NOT NULL,
        entry_type VARCHAR(16) NOT NULL,
        notes TEXT NOT NULL DEFAULT '',
        invoice_id BIGINT REFERENCES invoices(id) ON DELETE SET NULL,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX client_credits_client ON client_credits (client_id, id)",
      R"(CREATE TABLE payment_gateways (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        gateway_type VARCHAR(16) NOT NULL,
        gateway_name VARCHAR(255) NOT NULL,
        merchant_id VARCHAR(255) NOT NULL DEFAULT '',
        merchant_key TEXT NOT NULL DEFAULT '',
        passphrase TEXT NOT NULL DEFAULT '',
        test_mode INTEGER NOT NULL DEFAULT 1,
        is_active INTEGER NOT NULL DEFAULT 0,
        is_default INTEGER NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX payment_gateways_portfolio ON payment_gateways (portfolio_id, id)",
      // A gateway's report of one payment; its reference is unique per gateway, which makes a
      // replayed notification a no-op.
      R"(CREATE TABLE payment_transactions (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        invoice_id BIGINT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
        gateway_id BIGINT REFERENCES payment_gateways(id) ON DELETE SET NULL,
        transaction_ref VARCHAR(64) NOT NULL,
        gateway_reference VARCHAR(128) NOT NULL DEFAULT '',
        status VARCHAR(16) NOT NULL,
        amount_cents BIGINT NOT NULL,
        currency VARCHAR(3) NOT NULL DEFAULT 'ZAR',
        description VARCHAR(255) NOT NULL DEFAULT '',
        paid_at TEXT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX payment_transactions_ref ON payment_transactions (transaction_ref)",
      "CREATE INDEX payment_transactions_invoice ON payment_transactions (invoice_id, id)",
  };
}

}  // namespace vessra
