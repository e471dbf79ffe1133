#include "store/migrations.hpp"

namespace vessra {

// Proving an e-mail address: the address an account signed up with, and a new address it
// moves to, are confirmed through a one-use link (only its hash is kept). Accounts made before
// this step count as confirmed. A business may require two-factor sign-in of its owners.
std::vector<std::string> accountChecksSchema() {
  return {
      "ALTER TABLE users ADD COLUMN email_verified_at TEXT",
      "UPDATE users SET email_verified_at = created_at",
      R"(CREATE TABLE email_links (
        id {{id}},
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        purpose VARCHAR(16) NOT NULL,
        email VARCHAR(254) NOT NULL,
        token_hash VARCHAR(64) NOT NULL UNIQUE,
        expires_at TEXT NOT NULL,
        used_at TEXT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX email_links_user ON email_links (user_id, created_at)",
      "ALTER TABLE portfolios ADD COLUMN owners_need_two_factor INTEGER NOT NULL DEFAULT 0",
      "CREATE INDEX audit_events_category ON audit_events (category, created_at)",
  };
}

}  // namespace vessra
