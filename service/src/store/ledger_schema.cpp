// Tables of the bookkeeping ledger: the chart of accounts, transactions with their journal
// lines, and the append-only record of every change to a posting.
#include "store/migrations.hpp"

namespace vessra {

// Amounts are BIGINT cents. A line carries its amount on exactly one side; the database
// refuses anything else, whatever the code above it does. Lines keep their account (no
// cascade): an account with postings cannot be deleted.
std::vector<std::string> ledgerSchema() {
  return {
      R"(CREATE TABLE ledger_accounts (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        account_code VARCHAR(32) NOT NULL,
        account_name VARCHAR(255) NOT NULL,
        account_type VARCHAR(16) NOT NULL,
        parent_account_id BIGINT REFERENCES ledger_accounts(id) ON DELETE SET NULL,
        description TEXT NOT NULL DEFAULT '',
        is_active INTEGER NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX ledger_accounts_code ON ledger_accounts (portfolio_id, account_code)",
      R"(CREATE TABLE ledger_transactions (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        transaction_date VARCHAR(10) NOT NULL,
        description VARCHAR(500) NOT NULL,
        reference_number VARCHAR(100) NOT NULL DEFAULT '',
        status VARCHAR(16) NOT NULL DEFAULT 'allocated',
        source_type VARCHAR(32) NOT NULL DEFAULT 'manual',
        source_id VARCHAR(100) NOT NULL DEFAULT '',
        created_by BIGINT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX ledger_transactions_portfolio ON ledger_transactions (portfolio_id, transaction_date, id)",
      R"(CREATE TABLE ledger_lines (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        transaction_id BIGINT NOT NULL REFERENCES ledger_transactions(id) ON DELETE CASCADE,
        account_id BIGINT NOT NULL REFERENCES ledger_accounts(id),
        line_no INTEGER NOT NULL,
        description VARCHAR(500) NOT NULL DEFAULT '',
        debit_cents BIGINT NOT NULL DEFAULT 0,
        credit_cents BIGINT NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL,
        CHECK ((debit_cents > 0 AND credit_cents = 0) OR (debit_cents = 0 AND credit_cents > 0))))",
      "CREATE INDEX ledger_lines_transaction ON ledger_lines (transaction_id, line_no)",
      "CREATE INDEX ledger_lines_account ON ledger_lines (account_id)",
      // No foreign key to the transaction: the record outlives a deleted transaction.
      R"(CREATE TABLE ledger_audit (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        transaction_id BIGINT NOT NULL,
        action VARCHAR(16) NOT NULL,
        user_id BIGINT,
        before_state TEXT,
        after_state TEXT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX ledger_audit_transaction ON ledger_audit (portfolio_id, transaction_id, id)",
  };
}

}  // namespace vessra
