// Tables behind the documents' postings: which account each posting uses, the cut-over date
// from which documents post, the payments of payroll runs, the logged catch-ups and the one
// append-only trail of changes to financial records.
#include "store/migrations.hpp"

namespace vessra {

std::vector<std::string> postingsSchema() {
  return {
      // An empty cut-over date: the owner has not yet confirmed it, and nothing posts.
      R"(CREATE TABLE posting_settings (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        cutover_date VARCHAR(10) NOT NULL DEFAULT '',
        version BIGINT NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX posting_settings_portfolio ON posting_settings (portfolio_id)",
      R"(CREATE TABLE posting_accounts (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        role VARCHAR(48) NOT NULL,
        account_id BIGINT NOT NULL REFERENCES ledger_accounts(id) ON DELETE CASCADE,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX posting_accounts_role ON posting_accounts (portfolio_id, role)",
      // Finding a document's postings: every posting names its source.
      "CREATE INDEX ledger_transactions_source ON ledger_transactions (portfolio_id, source_type, source_id)",
      R"(CREATE TABLE payroll_run_payments (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        payroll_run_id BIGINT NOT NULL REFERENCES payroll_runs(id) ON DELETE CASCADE,
        payment_date VARCHAR(10) NOT NULL,
        bank_account_id BIGINT NOT NULL REFERENCES ledger_accounts(id),
        amount_cents BIGINT NOT NULL,
        created_by BIGINT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX payroll_run_payments_run ON payroll_run_payments (portfolio_id, payroll_run_id)",
      R"(CREATE TABLE posting_catchups (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        user_id BIGINT,
        cutover_date VARCHAR(10) NOT NULL,
        posted_count BIGINT NOT NULL DEFAULT 0,
        report TEXT NOT NULL,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX posting_catchups_portfolio ON posting_catchups (portfolio_id, id)",
      // Append-only: the service inserts rows and never updates or deletes them.
      R"(CREATE TABLE audit_events (
        id {{id}},
        portfolio_id BIGINT REFERENCES portfolios(id) ON DELETE CASCADE,
        user_id BIGINT,
        category VARCHAR(16) NOT NULL,
        record_type VARCHAR(32) NOT NULL,
        record_id VARCHAR(64) NOT NULL,
        action VARCHAR(32) NOT NULL,
        before_state TEXT,
        after_state TEXT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX audit_events_portfolio ON audit_events (portfolio_id, category, id)",
      "CREATE INDEX audit_events_record ON audit_events (portfolio_id, record_type, record_id, id)",
  };
}

}  // namespace vessra
