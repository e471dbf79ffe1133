// Tables of the first sales family: clients, tax rates and the service catalogue.
#include "store/migrations.hpp"

namespace vessra {

// Every table is owned by one portfolio (ON DELETE CASCADE) and every query scopes by it.
// Money is BIGINT cents and tax percentages are BIGINT basis points, never floats.
std::vector<std::string> salesSchema() {
  return {
      R"(CREATE TABLE clients (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        first_name VARCHAR(100) NOT NULL DEFAULT '',
        last_name VARCHAR(100) NOT NULL DEFAULT '',
        email VARCHAR(254) NOT NULL DEFAULT '',
        phone VARCHAR(32) NOT NULL DEFAULT '',
        company VARCHAR(255) NOT NULL DEFAULT '',
        address VARCHAR(255) NOT NULL DEFAULT '',
        city VARCHAR(100) NOT NULL DEFAULT '',
        state VARCHAR(100) NOT NULL DEFAULT '',
        zip_code VARCHAR(20) NOT NULL DEFAULT '',
        country VARCHAR(100) NOT NULL DEFAULT 'South Africa',
        payment_terms INTEGER NOT NULL DEFAULT 30,
        notes TEXT NOT NULL DEFAULT '',
        tax_number VARCHAR(100) NOT NULL DEFAULT '',
        is_active INTEGER NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX clients_portfolio ON clients (portfolio_id, id)",
      R"(CREATE TABLE tax_rates (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        name VARCHAR(100) NOT NULL,
        code VARCHAR(32) NOT NULL DEFAULT '',
        percentage_bp BIGINT NOT NULL,
        is_default INTEGER NOT NULL DEFAULT 0,
        is_active INTEGER NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      // Backstops for the checks the routes make first with clear messages: a code is unique
      // per portfolio regardless of letter case, and a portfolio has at most one default.
      "CREATE UNIQUE INDEX tax_rates_code ON tax_rates (portfolio_id, LOWER(code)) WHERE code <> ''",
      "CREATE UNIQUE INDEX tax_rates_default ON tax_rates (portfolio_id) WHERE is_default = 1",
      R"(CREATE TABLE product_categories (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        name VARCHAR(100) NOT NULL,
        description TEXT NOT NULL DEFAULT '',
        is_active INTEGER NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX product_categories_name ON product_categories (portfolio_id, LOWER(name))",
      R"(CREATE TABLE products (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        category_id BIGINT REFERENCES product_categories(id) ON DELETE SET NULL,
        name VARCHAR(255) NOT NULL,
        description TEXT NOT NULL DEFAULT '',
        unit_price_cents BIGINT NOT NULL DEFAULT 0,
        currency VARCHAR(3) NOT NULL DEFAULT 'ZAR',
        sku VARCHAR(64) NOT NULL DEFAULT '',
        usage_count INTEGER NOT NULL DEFAULT 0,
        billing_type VARCHAR(16) NOT NULL DEFAULT 'one_off',
        billing_period VARCHAR(16) NOT NULL DEFAULT '',
        is_active INTEGER NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX products_portfolio ON products (portfolio_id, id)",
      "CREATE INDEX products_category ON products (category_id)",
  };
}

}  // namespace vessra
