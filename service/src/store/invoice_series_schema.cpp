// A business's numbering of invoices and quotes, and the reversal of a recorded payment.
#include "store/migrations.hpp"

namespace vessra {

// One row per business and kind of document ("invoice", "quote"). `next_number` only ever
// rises, so a number once handed out (even to a draft deleted since) is never handed out again.
// `default_terms` are the terms a new document of the kind starts with.
std::vector<std::string> invoiceSeriesSchema() {
  return {
      R"(CREATE TABLE document_series (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        kind VARCHAR(16) NOT NULL,
        prefix VARCHAR(32) NOT NULL,
        next_number BIGINT NOT NULL DEFAULT 1,
        digits INTEGER NOT NULL DEFAULT 6,
        default_terms VARCHAR(255) NOT NULL DEFAULT '',
        version BIGINT NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX document_series_kind ON document_series (portfolio_id, kind)",
      // The catalogue's "Usage" counts the invoice lines linked to each service.
      "CREATE INDEX invoice_items_service ON invoice_items (service_id)",
  };
}

// A payment is never deleted: its reversal is a row of its own, with the reason and date, and
// the payment keeps a mark so it no longer counts towards the invoice.
std::vector<std::string> paymentReversalsSchema() {
  return {
      "ALTER TABLE invoice_payments ADD COLUMN reversed_at TEXT",
      // The gateway session a gateway payment came from, so it can be refunded through it.
      "ALTER TABLE invoice_payments ADD COLUMN transaction_id BIGINT",
      R"(CREATE TABLE payment_reversals (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        invoice_id BIGINT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
        payment_id BIGINT NOT NULL REFERENCES invoice_payments(id) ON DELETE CASCADE,
        amount_cents BIGINT NOT NULL,
        reversal_date VARCHAR(10) NOT NULL,
        reason TEXT NOT NULL,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX payment_reversals_payment ON payment_reversals (payment_id)",
      "CREATE INDEX payment_reversals_invoice ON payment_reversals (invoice_id, id)",
  };
}

}  // namespace vessra
