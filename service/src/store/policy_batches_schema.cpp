// Policies issued to many employees at once.
#include "store/migrations.hpp"

namespace vessra {

// A policy issued to many employees at once: the batch its documents belong to.
std::vector<std::string> policyBatchesSchema() {
  return {
      R"(CREATE TABLE policy_batches (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        title VARCHAR(255) NOT NULL,
        policy_type VARCHAR(100) NOT NULL DEFAULT '',
        template_id BIGINT REFERENCES document_templates(id) ON DELETE SET NULL,
        created_by BIGINT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX policy_batches_portfolio ON policy_batches (portfolio_id, id)",
      "ALTER TABLE policy_documents ADD COLUMN batch_id BIGINT REFERENCES policy_batches(id) ON DELETE SET NULL",
      "CREATE INDEX policy_documents_batch ON policy_documents (batch_id)",
  };
}

}  // namespace vessra
