#include "store/migrations.hpp"

namespace vessra {

// Two-factor sign-in: one authenticator key per user (sealed), its recovery codes (hashed),
// and the short-lived challenge a password sign-in waits on until the code is given. Sessions
// remember the browser or program they were opened from, for the list of active sessions; an
// owner's offer of the business waits for the other member's answer.
std::vector<std::string> accountSecuritySchema() {
  return {
      R"(CREATE TABLE user_two_factor (
        user_id BIGINT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
        secret_sealed TEXT NOT NULL,
        enabled_at TEXT,
        last_step BIGINT NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      R"(CREATE TABLE two_factor_recovery_codes (
        id {{id}},
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        code_hash VARCHAR(64) NOT NULL,
        used_at TEXT,
        created_at TEXT NOT NULL))",
      "CREATE INDEX two_factor_recovery_codes_user ON two_factor_recovery_codes (user_id)",
      R"(CREATE TABLE sign_in_challenges (
        id {{id}},
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        token_hash VARCHAR(64) NOT NULL UNIQUE,
        attempts BIGINT NOT NULL DEFAULT 0,
        expires_at TEXT NOT NULL,
        used_at TEXT,
        created_at TEXT NOT NULL))",
      "ALTER TABLE refresh_tokens ADD COLUMN device VARCHAR(200) NOT NULL DEFAULT ''",
      // An owner's offer of the business to another member, open until accepted or declined.
      R"(CREATE TABLE ownership_transfers (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        from_user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        to_user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        giver_stays_as VARCHAR(8) NOT NULL,
        status VARCHAR(16) NOT NULL,
        created_at TEXT NOT NULL,
        decided_at TEXT))",
      "CREATE INDEX ownership_transfers_open ON ownership_transfers (portfolio_id, status)",
      // What each user wants of each kind of notification: in the app, by e-mail, or both.
      R"(CREATE TABLE notification_preferences (
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        category VARCHAR(16) NOT NULL,
        in_app INTEGER NOT NULL,
        email INTEGER NOT NULL,
        updated_at TEXT NOT NULL,
        PRIMARY KEY (user_id, category)))",
      "ALTER TABLE notifications ADD COLUMN email_pending INTEGER NOT NULL DEFAULT 0",
      "CREATE INDEX notifications_email_pending ON notifications (email_pending)",
  };
}

}  // namespace vessra
