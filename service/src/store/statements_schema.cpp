// Financial periods of a portfolio: one per financial year, the year its statements run from.
#include "store/migrations.hpp"

namespace vessra {

std::vector<std::string> statementsSchema() {
  return {
      R"(CREATE TABLE financial_periods (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        year INTEGER NOT NULL,
        period_name VARCHAR(64) NOT NULL,
        start_date VARCHAR(10) NOT NULL,
        end_date VARCHAR(10) NOT NULL,
        status VARCHAR(16) NOT NULL DEFAULT 'open',
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL,
        CHECK (start_date <= end_date)))",
      // One period per year: setting a year up again updates it.
      "CREATE UNIQUE INDEX financial_periods_year ON financial_periods (portfolio_id, year)",
      "CREATE INDEX ledger_lines_portfolio_account ON ledger_lines (portfolio_id, account_id)",
  };
}

}  // namespace vessra
