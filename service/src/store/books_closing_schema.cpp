// The date up to which a business's books are closed, and the link from a reversing entry to
// the transaction it reverses.
#include "store/migrations.hpp"

namespace vessra {

std::vector<std::string> booksClosingSchema() {
  return {
      // One row per business once a date was ever set; NULL closed_through: the books are open.
      R"(CREATE TABLE books_closing (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        closed_through VARCHAR(10),
        changed_by BIGINT,
        version INTEGER NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX books_closing_portfolio ON books_closing (portfolio_id)",
      "ALTER TABLE ledger_transactions ADD COLUMN reverses_id BIGINT",
      "CREATE INDEX ledger_transactions_reverses ON ledger_transactions (portfolio_id, reverses_id)",
      // The profit and loss finds a range's few closing entries without reading its other transactions.
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement, split over two lines
      "CREATE INDEX ledger_transactions_source_date ON ledger_transactions (portfolio_id, source_type, "
      "transaction_date)",
  };
}

}  // namespace vessra
