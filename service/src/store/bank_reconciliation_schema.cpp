// Bank rules that propose how a statement line is posted, the documents a line settled, and
// reconciliations of a bank account's ledger against its statements.
#include "store/migrations.hpp"

namespace vessra {

std::vector<std::string> bankReconciliationSchema() {
  return {
      // Conditions left empty (or NULL) do not constrain; amounts bound the line's size, not its sign.
      R"(CREATE TABLE bank_rules (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        name VARCHAR(200) NOT NULL,
        position BIGINT NOT NULL,
        is_active INTEGER NOT NULL DEFAULT 1,
        description_match VARCHAR(16) NOT NULL DEFAULT '',
        description_text VARCHAR(200) NOT NULL DEFAULT '',
        reference_text VARCHAR(100) NOT NULL DEFAULT '',
        min_cents BIGINT,
        max_cents BIGINT,
        direction VARCHAR(8) NOT NULL DEFAULT 'any',
        action VARCHAR(16) NOT NULL,
        account_id BIGINT REFERENCES ledger_accounts(id),
        vat_code VARCHAR(32) NOT NULL DEFAULT '',
        split_mode VARCHAR(16) NOT NULL DEFAULT '',
        client_id BIGINT REFERENCES clients(id) ON DELETE SET NULL,
        version INTEGER NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX bank_rules_order ON bank_rules (portfolio_id, position)",
      // A fixed amount in cents or a share in hundredths of a percent; the last split takes the rest.
      R"(CREATE TABLE bank_rule_splits (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        rule_id BIGINT NOT NULL REFERENCES bank_rules(id) ON DELETE CASCADE,
        line_no BIGINT NOT NULL,
        account_id BIGINT NOT NULL REFERENCES ledger_accounts(id),
        amount_cents BIGINT NOT NULL DEFAULT 0,
        percent_hundredths BIGINT NOT NULL DEFAULT 0,
        vat_code VARCHAR(32) NOT NULL DEFAULT '',
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX bank_rule_splits_rule ON bank_rule_splits (rule_id, line_no)",
      // Each document a line settled and the payment that did it; an undone match keeps its row.
      R"(CREATE TABLE bank_line_matches (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        bank_line_id BIGINT NOT NULL REFERENCES bank_statement_lines(id),
        document_type VARCHAR(16) NOT NULL,
        document_id BIGINT NOT NULL,
        payment_id BIGINT NOT NULL,
        amount_cents BIGINT NOT NULL,
        ledger_transaction_id BIGINT,
        created_by BIGINT,
        undone_at TEXT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX bank_line_matches_line ON bank_line_matches (portfolio_id, bank_line_id)",
      R"(CREATE TABLE bank_reconciliations (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        bank_account_id BIGINT NOT NULL REFERENCES bank_accounts(id),
        statement_date VARCHAR(10) NOT NULL,
        closing_cents BIGINT NOT NULL,
        opening_cents BIGINT NOT NULL DEFAULT 0,
        status VARCHAR(16) NOT NULL DEFAULT 'open',
        finished_at TEXT,
        finished_by BIGINT,
        undone_at TEXT,
        version INTEGER NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX bank_reconciliations_account ON bank_reconciliations (portfolio_id, bank_account_id, id)",
      // Set while ticked in an open reconciliation; a finished one locks the line's transaction.
      "ALTER TABLE ledger_lines ADD COLUMN reconciliation_id BIGINT",
      "CREATE INDEX ledger_lines_reconciliation ON ledger_lines (reconciliation_id)",
      // The bank ledger account a payment reached, when it came from a statement line.
      "ALTER TABLE invoice_payments ADD COLUMN bank_account_id BIGINT",
      // A run's payment can be reversed (a bank match undone); only one unreversed payment per run.
      "ALTER TABLE payroll_run_payments ADD COLUMN reversed_at TEXT",
      "DROP INDEX payroll_run_payments_run",
      R"(CREATE UNIQUE INDEX payroll_run_payments_open ON payroll_run_payments (portfolio_id, payroll_run_id)
        WHERE reversed_at IS NULL)",
  };
}

}  // namespace vessra
