// Bank accounts as records of their own, each tied to one ledger account; the lines of their
// statements; and imports staged on the service before they are committed.
#include "store/migrations.hpp"

namespace vessra {

std::vector<std::string> bankImportSchema() {
  return {
      R"(CREATE TABLE bank_accounts (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        ledger_account_id BIGINT NOT NULL REFERENCES ledger_accounts(id),
        name VARCHAR(255) NOT NULL,
        kind VARCHAR(24) NOT NULL,
        bank_name VARCHAR(64) NOT NULL DEFAULT '',
        account_number VARCHAR(32) NOT NULL DEFAULT '',
        branch_code VARCHAR(16) NOT NULL DEFAULT '',
        last_import_at TEXT,
        last_reconciled_date VARCHAR(10),
        column_mapping TEXT,
        version INTEGER NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX bank_accounts_ledger_account ON bank_accounts (portfolio_id, ledger_account_id)",
      "CREATE INDEX bank_accounts_number ON bank_accounts (portfolio_id, account_number)",
      // amount_cents is signed from the business's side: + money in, - money out.
      R"(CREATE TABLE bank_statement_lines (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        bank_account_id BIGINT NOT NULL REFERENCES bank_accounts(id),
        import_batch_id BIGINT,
        line_date VARCHAR(10) NOT NULL,
        amount_cents BIGINT NOT NULL,
        description VARCHAR(500) NOT NULL DEFAULT '',
        reference VARCHAR(255) NOT NULL DEFAULT '',
        balance_cents BIGINT,
        status VARCHAR(16) NOT NULL DEFAULT 'unmatched',
        ledger_transaction_id BIGINT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX bank_statement_lines_account ON bank_statement_lines (bank_account_id, status, line_date)",
      // The duplicate check looks a line up by its account, date and amount.
      "CREATE INDEX bank_statement_lines_same ON bank_statement_lines (bank_account_id, line_date, amount_cents)",
      "CREATE INDEX bank_statement_lines_batch ON bank_statement_lines (import_batch_id)",
      // The uploaded file is kept (base64) so a change of layout, encoding, header row or date
      // order parses it again; committed_at once set, the batch never commits again.
      R"(CREATE TABLE bank_import_batches (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        bank_account_id BIGINT NOT NULL REFERENCES bank_accounts(id),
        file_name VARCHAR(255) NOT NULL DEFAULT '',
        content TEXT NOT NULL,
        layout VARCHAR(32) NOT NULL,
        encoding VARCHAR(16) NOT NULL,
        encoding_certain INTEGER NOT NULL DEFAULT 1,
        header_row BIGINT NOT NULL DEFAULT 0,
        date_order VARCHAR(8) NOT NULL DEFAULT 'dmy',
        column_mapping TEXT,
        details TEXT,
        status VARCHAR(16) NOT NULL DEFAULT 'staged',
        line_count BIGINT NOT NULL DEFAULT 0,
        problem_count BIGINT NOT NULL DEFAULT 0,
        duplicate_count BIGINT NOT NULL DEFAULT 0,
        committed_count BIGINT NOT NULL DEFAULT 0,
        created_by BIGINT,
        committed_at TEXT,
        version INTEGER NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX bank_import_batches_account ON bank_import_batches (portfolio_id, bank_account_id)",
      R"(CREATE TABLE bank_import_rows (
        id {{id}},
        batch_id BIGINT NOT NULL REFERENCES bank_import_batches(id) ON DELETE CASCADE,
        row_no BIGINT NOT NULL,
        line_date VARCHAR(10) NOT NULL DEFAULT '',
        amount_cents BIGINT NOT NULL DEFAULT 0,
        description VARCHAR(500) NOT NULL DEFAULT '',
        reference VARCHAR(255) NOT NULL DEFAULT '',
        balance_cents BIGINT,
        problem VARCHAR(255),
        duplicate_of BIGINT,
        accepted INTEGER NOT NULL DEFAULT 1,
        allocate_account_id BIGINT))",
      "CREATE INDEX bank_import_rows_batch ON bank_import_rows (batch_id, row_no)",
  };
}

}  // namespace vessra
