// Recurring invoices: the schedule with the invoice it repeats, and one row per due date made.
// The unique (schedule, date) pair is what keeps a date from making a second invoice, however
// many services run the schedules and however often they restart.
#include "store/migrations.hpp"

namespace vessra {

std::vector<std::string> salesSchedulesSchema() {
  return {
      R"(CREATE TABLE recurring_invoices (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        client_id BIGINT NOT NULL REFERENCES clients(id) ON DELETE CASCADE,
        name VARCHAR(120) NOT NULL DEFAULT '',
        frequency VARCHAR(16) NOT NULL,
        day_of_month INTEGER,
        start_date VARCHAR(10) NOT NULL,
        next_run_date VARCHAR(10),
        end_date VARCHAR(10),
        max_count INTEGER,
        run_count INTEGER NOT NULL DEFAULT 0,
        due_days INTEGER NOT NULL DEFAULT 30,
        delivery VARCHAR(16) NOT NULL DEFAULT 'draft',
        status VARCHAR(16) NOT NULL DEFAULT 'active',
        tax_rate_bp BIGINT NOT NULL DEFAULT 0,
        discount_cents BIGINT NOT NULL DEFAULT 0,
        currency VARCHAR(3) NOT NULL DEFAULT 'ZAR',
        terms VARCHAR(255) NOT NULL DEFAULT '',
        notes TEXT NOT NULL DEFAULT '',
        lines TEXT NOT NULL,
        template_invoice_id BIGINT REFERENCES invoices(id) ON DELETE SET NULL,
        product_id BIGINT REFERENCES products(id) ON DELETE SET NULL,
        version INTEGER NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX recurring_invoices_due ON recurring_invoices (status, next_run_date)",
      "CREATE INDEX recurring_invoices_portfolio ON recurring_invoices (portfolio_id, id)",
      R"(CREATE TABLE recurring_invoice_runs (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        schedule_id BIGINT NOT NULL REFERENCES recurring_invoices(id) ON DELETE CASCADE,
        run_date VARCHAR(10) NOT NULL,
        invoice_id BIGINT REFERENCES invoices(id) ON DELETE SET NULL,
        invoice_number VARCHAR(64) NOT NULL DEFAULT '',
        outcome VARCHAR(16) NOT NULL,
        message TEXT NOT NULL DEFAULT '',
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX recurring_invoice_runs_date ON recurring_invoice_runs (schedule_id, run_date)",
      "CREATE INDEX recurring_invoice_runs_outcome ON recurring_invoice_runs (outcome, id)",
  };
}

}  // namespace vessra

namespace vessra {

// Payment reminders: each business's steps (and whether payments are receipted by mail) (days from the due date), the
// clients who want none, and one row per invoice and step, whose unique pair keeps a step from mailing twice.
std::vector<std::string> paymentRemindersSchema() {
  return {
      R"(CREATE TABLE reminder_settings (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        enabled INTEGER NOT NULL DEFAULT 0,
        steps TEXT NOT NULL,
        receipts INTEGER NOT NULL DEFAULT 0,
        version INTEGER NOT NULL DEFAULT 1,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX reminder_settings_portfolio ON reminder_settings (portfolio_id)",
      R"(CREATE TABLE reminder_opt_outs (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        client_id BIGINT NOT NULL REFERENCES clients(id) ON DELETE CASCADE,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX reminder_opt_outs_client ON reminder_opt_outs (client_id)",
      R"(CREATE TABLE invoice_reminders (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        invoice_id BIGINT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
        step_days INTEGER NOT NULL,
        step_date VARCHAR(10) NOT NULL,
        outcome VARCHAR(16) NOT NULL,
        to_email VARCHAR(254) NOT NULL DEFAULT '',
        message TEXT NOT NULL DEFAULT '',
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE UNIQUE INDEX invoice_reminders_step ON invoice_reminders (invoice_id, step_days)",
      "CREATE INDEX invoice_reminders_outcome ON invoice_reminders (outcome, id)",
  };
}

}  // namespace vessra
