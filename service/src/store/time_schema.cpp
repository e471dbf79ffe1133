#include "store/migrations.hpp"

namespace vessra {

// Booked time as entries appended one by one, so two places booking onto one task both count;
// a task's hours are the sum of its entries. Hours booked before entries existed become one
// entry per task, dated by the task's last change. Each member has at most one running timer
// per business (the primary key), seen from every tab and device. A week a manager has locked
// refuses changes to that member's entries of the week.
std::vector<std::string> timeEntriesSchema() {
  return {
      R"(CREATE TABLE time_entries (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        task_id BIGINT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
        user_id BIGINT REFERENCES users(id) ON DELETE SET NULL,
        work_date VARCHAR(10) NOT NULL,
        started_at TEXT,
        ended_at TEXT,
        seconds BIGINT NOT NULL,
        note TEXT NOT NULL DEFAULT '',
        invoice_id BIGINT REFERENCES invoices(id) ON DELETE SET NULL,
        billed_cents BIGINT NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL,
        version INTEGER NOT NULL DEFAULT 1))",
      "CREATE INDEX time_entries_task ON time_entries (task_id)",
      "CREATE INDEX time_entries_week ON time_entries (portfolio_id, user_id, work_date)",
      R"(INSERT INTO time_entries (portfolio_id, task_id, user_id, work_date, seconds, note, created_at, updated_at)
         SELECT portfolio_id, id, created_by, SUBSTR(updated_at, 1, 10), actual_hundredths * 36,
                'Hours booked before time entries', updated_at, updated_at
         FROM tasks WHERE actual_hundredths > 0)",
      R"(CREATE TABLE running_timers (
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        task_id BIGINT REFERENCES tasks(id) ON DELETE SET NULL,
        started_at TEXT,
        base_seconds BIGINT NOT NULL DEFAULT 0,
        updated_at TEXT NOT NULL,
        PRIMARY KEY (portfolio_id, user_id)))",
      R"(CREATE TABLE timesheet_locks (
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        week_start VARCHAR(10) NOT NULL,
        locked_by BIGINT REFERENCES users(id) ON DELETE SET NULL,
        created_at TEXT NOT NULL,
        PRIMARY KEY (portfolio_id, user_id, week_start)))",
  };
}

// Hourly rates for billing time, in cents: a project's, a task's own (overriding the project's)
// and a client's (used when the project names none).
std::vector<std::string> billingRatesSchema() {
  return {
      "ALTER TABLE projects ADD COLUMN hourly_rate_cents BIGINT NOT NULL DEFAULT 0",
      "ALTER TABLE tasks ADD COLUMN hourly_rate_cents BIGINT",
      R"(CREATE TABLE client_rates (
        client_id BIGINT PRIMARY KEY REFERENCES clients(id) ON DELETE CASCADE,
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        hourly_rate_cents BIGINT NOT NULL,
        updated_at TEXT NOT NULL))",
  };
}

}  // namespace vessra
