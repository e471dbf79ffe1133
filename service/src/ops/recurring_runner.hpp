#pragma once
// Runs the recurring invoices and the payment reminders: a pass makes every due date's invoice and mails those issued
// to be sent (with their PDF). A pass runs when the service starts (catching up what a stopped service missed), then
// every VESSRA_SCHEDULE_INTERVAL seconds (default 300), and on request.
#include <cstdint>
#include <memory>
#include <optional>

namespace vessra {

struct App;

struct RecurringPass {
  int invoicesMade = 0, mailed = 0, mailFailed = 0;
};

// One pass over the due schedules of one business (or of all), as of today in Johannesburg.
// Each schedule is its own transaction: one that fails is logged and the others still run.
RecurringPass runRecurringInvoices(App& app, std::optional<std::int64_t> portfolioId = std::nullopt);

// One pass of the payment reminders (see domain/payment_reminders.hpp): the number mailed.
int runPaymentReminders(App& app, std::optional<std::int64_t> portfolioId = std::nullopt);

// Runs both passes in the background: at start, then every VESSRA_SCHEDULE_INTERVAL seconds.
class RecurringInvoiceRunner {
 public:
  explicit RecurringInvoiceRunner(App& app);
  ~RecurringInvoiceRunner();
  RecurringInvoiceRunner(const RecurringInvoiceRunner&) = delete;
  RecurringInvoiceRunner& operator=(const RecurringInvoiceRunner&) = delete;

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace vessra
