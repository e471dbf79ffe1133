// The signing trail of contracts: each event of a signing link (sent, viewed, signed,
// declined, reminded, counter-signed, voided) with who, when, from where and the document's
// fingerprint; the final signed PDF, rendered once and kept with its SHA-256; and what a
// contract keeps of its person so that it stays readable once their record is gone.
#include "store/migrations.hpp"

namespace vessra {

std::vector<std::string> signingTrailSchema() {
  return {
      R"(CREATE TABLE signing_events (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        contract_id BIGINT NOT NULL REFERENCES contracts(id) ON DELETE CASCADE,
        event VARCHAR(32) NOT NULL,
        at TEXT NOT NULL,
        signer_name VARCHAR(255) NOT NULL DEFAULT '',
        signer_email VARCHAR(255) NOT NULL DEFAULT '',
        ip VARCHAR(64) NOT NULL DEFAULT '',
        user_agent VARCHAR(512) NOT NULL DEFAULT '',
        document_sha256 VARCHAR(64) NOT NULL DEFAULT '',
        note VARCHAR(1000) NOT NULL DEFAULT ''))",
      "CREATE INDEX signing_events_contract ON signing_events (contract_id, id)",
      R"(CREATE TABLE signed_documents (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        contract_id BIGINT NOT NULL REFERENCES contracts(id) ON DELETE CASCADE,
        pdf_base64 TEXT NOT NULL,
        sha256 VARCHAR(64) NOT NULL,
        byte_count BIGINT NOT NULL,
        created_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX signed_documents_contract ON signed_documents (contract_id)",
      "ALTER TABLE contracts ADD COLUMN person_name VARCHAR(255) NOT NULL DEFAULT ''",
      "ALTER TABLE contracts ADD COLUMN person_email VARCHAR(255) NOT NULL DEFAULT ''",
      "ALTER TABLE contracts ADD COLUMN sent_sha256 VARCHAR(64)",
      "ALTER TABLE contracts ADD COLUMN sent_by_user_id BIGINT",
      "ALTER TABLE contracts ADD COLUMN countersign_required INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE contracts ADD COLUMN countersigned_at TEXT",
      "ALTER TABLE contracts ADD COLUMN countersigned_by_name VARCHAR(255)",
      "ALTER TABLE contracts ADD COLUMN countersigned_by_position VARCHAR(255)",
      "ALTER TABLE contracts ADD COLUMN countersign_signature_path VARCHAR(255)",
      "ALTER TABLE contracts ADD COLUMN declined_at TEXT",
      "ALTER TABLE contracts ADD COLUMN decline_reason VARCHAR(1000)",
      "ALTER TABLE contracts ADD COLUMN voided_at TEXT",
      "ALTER TABLE contracts ADD COLUMN void_reason VARCHAR(1000)",
      "ALTER TABLE contracts ADD COLUMN orientation VARCHAR(16) NOT NULL DEFAULT 'portrait'",
      R"(UPDATE contracts SET orientation = COALESCE((SELECT t.default_orientation FROM document_templates t
                                                     WHERE t.id = contracts.template_id), 'portrait'))",
      // Contracts written before: the person as their record reads now.
      R"(UPDATE contracts SET
        person_name = COALESCE((SELECT TRIM(e.first_name || ' ' || e.last_name) FROM employees e
                                WHERE e.id = contracts.employee_id), ''),
        person_email = COALESCE((SELECT e.email FROM employees e WHERE e.id = contracts.employee_id), '')
        WHERE employee_id IS NOT NULL)",
      R"(UPDATE contracts SET
        person_name = COALESCE((SELECT CASE WHEN cl.company <> '' THEN cl.company
                                ELSE TRIM(cl.first_name || ' ' || cl.last_name) END
                                FROM clients cl WHERE cl.id = contracts.client_id), ''),
        person_email = COALESCE((SELECT cl.email FROM clients cl WHERE cl.id = contracts.client_id), '')
        WHERE client_id IS NOT NULL)",
  };
}

}  // namespace vessra
