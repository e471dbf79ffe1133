#include "store/migrations.hpp"

namespace vessra {

// Tasks that come back every period (EMP201 monthly by the 7th, VAT201 every two months). A
// recurrence makes one task per period; the unique index keeps it one across restarts and
// across services sharing the database.
std::vector<std::string> recurringTasksSchema() {
  return {
      R"(CREATE TABLE task_recurrences (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        project_id BIGINT REFERENCES projects(id) ON DELETE SET NULL,
        title VARCHAR(255) NOT NULL,
        description TEXT NOT NULL DEFAULT '',
        priority VARCHAR(16) NOT NULL DEFAULT 'medium',
        interval_months INTEGER NOT NULL,
        day_of_month INTEGER NOT NULL,
        first_period VARCHAR(7) NOT NULL,
        lead_days INTEGER NOT NULL DEFAULT 7,
        active INTEGER NOT NULL DEFAULT 1,
        created_by BIGINT REFERENCES users(id) ON DELETE SET NULL,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL,
        version INTEGER NOT NULL DEFAULT 1))",
      "CREATE INDEX task_recurrences_portfolio ON task_recurrences (portfolio_id)",
      "ALTER TABLE tasks ADD COLUMN recurrence_id BIGINT REFERENCES task_recurrences(id) ON DELETE SET NULL",
      "ALTER TABLE tasks ADD COLUMN recurrence_period VARCHAR(7)",
      "CREATE UNIQUE INDEX tasks_recurrence_period ON tasks (recurrence_id, recurrence_period)",
  };
}

}  // namespace vessra
