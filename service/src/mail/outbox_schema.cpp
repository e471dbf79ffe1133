#include "store/migrations.hpp"

namespace vessra {

// Delivery bookkeeping of the outbox: when a message carrying a link must go (expires_at,
// NULL for none), and how often and when next SMTP delivery is tried.
std::vector<std::string> mailDeliverySchema() {
  return {
      "ALTER TABLE mail_outbox ADD COLUMN expires_at TEXT",
      "ALTER TABLE mail_outbox ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0",
      "ALTER TABLE mail_outbox ADD COLUMN next_attempt_at TEXT",
      "CREATE INDEX mail_outbox_status ON mail_outbox (status, next_attempt_at)",
  };
}

}  // namespace vessra
