// HR documentation: policies (and other employee documents), warnings and terminations, and
// the acknowledgement links sent for them.
#include "store/migrations.hpp"

namespace vessra {

// Bodies are stored already cleaned by the HTML sanitiser. An acknowledgement link is stored
// only as the SHA-256 of its token; a document has at most one live link (a new send
// replaces it), and the document row records who acknowledged it and when.
std::vector<std::string> hrDocumentationSchema() {
  return {
      R"(CREATE TABLE policy_documents (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        employee_id BIGINT REFERENCES employees(id) ON DELETE SET NULL,
        template_id BIGINT REFERENCES document_templates(id) ON DELETE SET NULL,
        policy_type VARCHAR(100) NOT NULL DEFAULT '',
        title VARCHAR(255) NOT NULL,
        body_html TEXT NOT NULL DEFAULT '',
        status VARCHAR(16) NOT NULL DEFAULT 'draft',
        sent_at TEXT,
        acknowledged_at TEXT,
        acknowledged_by_name VARCHAR(255),
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX policy_documents_portfolio ON policy_documents (portfolio_id, id)",
      R"(CREATE TABLE employee_warnings (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        employee_id BIGINT REFERENCES employees(id) ON DELETE SET NULL,
        warning_type VARCHAR(16) NOT NULL DEFAULT 'written',
        title VARCHAR(255) NOT NULL,
        description TEXT NOT NULL DEFAULT '',
        status VARCHAR(16) NOT NULL DEFAULT 'draft',
        sent_at TEXT,
        acknowledged_at TEXT,
        acknowledged_by_name VARCHAR(255),
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX employee_warnings_portfolio ON employee_warnings (portfolio_id, id)",
      R"(CREATE TABLE employee_terminations (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        employee_id BIGINT REFERENCES employees(id) ON DELETE SET NULL,
        title VARCHAR(255) NOT NULL,
        reason TEXT NOT NULL DEFAULT '',
        effective_date VARCHAR(10) NOT NULL,
        letter_body_html TEXT NOT NULL DEFAULT '',
        status VARCHAR(16) NOT NULL DEFAULT 'draft',
        sent_at TEXT,
        acknowledged_at TEXT,
        acknowledged_by_name VARCHAR(255),
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX employee_terminations_portfolio ON employee_terminations (portfolio_id, id)",
      R"(CREATE TABLE acknowledgement_links (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        document_kind VARCHAR(16) NOT NULL,
        document_id BIGINT NOT NULL,
        token_hash VARCHAR(64) NOT NULL,
        expires_at TEXT NOT NULL,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX acknowledgement_links_token ON acknowledgement_links (token_hash)",
      "CREATE UNIQUE INDEX acknowledgement_links_document ON acknowledgement_links (document_kind, document_id)",
  };
}

}  // namespace vessra
