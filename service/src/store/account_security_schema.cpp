#include "store/migrations.hpp"

namespace vessra {

// Two-factor sign-in: one authenticator key per user (sealed), its recovery codes (hashed),
// and the short-lived challenge a password sign-in waits on until the code is given. Sessions
// remember the browser or program they were opened from, for the list of active sessions.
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
  };
}

}  // namespace vessra
