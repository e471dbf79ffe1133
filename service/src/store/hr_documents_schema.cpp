// HR documents: policy and contract templates, employer signatures and contracts with their
// signing links.
#include "store/migrations.hpp"

namespace vessra {

// Bodies are stored already cleaned by the HTML sanitiser. A signing token is random, expires,
// and is spent by the one signature it allows (the signed columns are then set).
std::vector<std::string> hrDocumentsSchema() {
  return {
      R"(CREATE TABLE document_templates (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        kind VARCHAR(16) NOT NULL,
        title VARCHAR(255) NOT NULL,
        body_html TEXT NOT NULL DEFAULT '',
        policy_type VARCHAR(100) NOT NULL DEFAULT '',
        default_orientation VARCHAR(16) NOT NULL DEFAULT 'portrait',
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX document_templates_portfolio ON document_templates (portfolio_id, kind, id)",
      R"(CREATE TABLE employer_signatures (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        name VARCHAR(255) NOT NULL,
        position VARCHAR(255) NOT NULL DEFAULT '',
        is_default INTEGER NOT NULL DEFAULT 0,
        signature_path VARCHAR(255) NOT NULL DEFAULT '',
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX employer_signatures_portfolio ON employer_signatures (portfolio_id, id)",
      R"(CREATE TABLE contracts (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        contract_type VARCHAR(16) NOT NULL,
        employee_id BIGINT REFERENCES employees(id) ON DELETE SET NULL,
        client_id BIGINT REFERENCES clients(id) ON DELETE SET NULL,
        template_id BIGINT REFERENCES document_templates(id) ON DELETE SET NULL,
        title VARCHAR(255) NOT NULL,
        body_html TEXT NOT NULL DEFAULT '',
        status VARCHAR(16) NOT NULL DEFAULT 'pending',
        employer_signature_id BIGINT REFERENCES employer_signatures(id) ON DELETE SET NULL,
        sign_token VARCHAR(64),
        sign_token_expires_at TEXT,
        signed_at TEXT,
        signed_by_name VARCHAR(255),
        signed_ip VARCHAR(64),
        signature_path VARCHAR(255),
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX contracts_portfolio ON contracts (portfolio_id, id)",
      "CREATE UNIQUE INDEX contracts_sign_token ON contracts (sign_token)",
  };
}

}  // namespace vessra
