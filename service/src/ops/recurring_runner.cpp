/*
 * Makes the invoices that recurring schedules owe, mails them, and mails payment reminders, either
 * on request or from a background thread. Both kinds of mail follow the same path: claim in a
 * write, compose in a read, send outside any transaction, then record the outcome in a second
 * write. They differ on failure: an invoice held back by the mail limits is released for a later
 * pass, while a failed reminder is closed. The thread first settles claims left by an interrupted
 * run, then alternates passes and timed waits until it is stopped.
 */
#include "ops/recurring_runner.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include "app.hpp"
#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/invoice_mail.hpp"
#include "domain/payment_reminders.hpp"
#include "domain/portfolios.hpp"
#include "domain/recurring_invoices.hpp"
#include "mail/mailer.hpp"
#include "pdf/invoice_pdf.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

using recurring_invoices::ToSend;

// Unset, "abc", "0" and "-5" all give 300, because atoi returns 0 for text without a leading
// number; "60" gives 60.
int intervalSeconds() {
  const char* text = std::getenv("VESSRA_SCHEDULE_INTERVAL");
  int value = text ? std::atoi(text) : 0;
  return value > 0 ? value : 300;
}

// Mails one issued invoice of a run with its PDF. The run is claimed first, so two passes never
// mail it twice; a send the mail limits hold back is given back for the next pass.
void mail(App& app, const ToSend& run, RecurringPass& pass) {
  // The claim is a write of its own, finished before composing starts; when it is refused, the run
  // is left alone and counted nowhere.
  if (!app.store->write([&](soci::session& sql) { return recurring_invoices::claimSend(sql, run.runId); })) return;
  try {
    auto message = app.store->read([&](soci::session& sql) {
      auto invoice = invoices::require(sql, run.portfolioId, run.invoiceId);
      auto m = invoice_mail::compose(sql, invoice, invoice_mail::Kind::Invoice, app.publicUrl());
      auto portfolio = portfolios::brief(sql, run.portfolioId, "");
      std::string name;
      // Keeps the attachment's file name to letters, digits and hyphens: "INV/7 a" becomes
      // "INV_7_a.pdf". The cast matters because isalnum is undefined for negative char values.
      for (char c : invoice.invoiceNumber) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
      m.attachments.push_back(
          {name + ".pdf", "application/pdf", pdf::invoicePdf(invoice, portfolio, app.config.dataDir)});
      return m;
    });
    // Scheduled mail counts against the business's limit, in a bucket of its own rather than a member's.
    app.mailer->send(message, app.mailer->admit(MailSender{-run.portfolioId, run.portfolioId}));
    // One write for both records, so the invoice's mail history and the run's state change
    // together.
    app.store->write([&](soci::session& sql) {
      invoice_mail::recordSent(sql, run.portfolioId, run.invoiceId, invoice_mail::Kind::Invoice, message);
      recurring_invoices::recordSend(sql, run.runId, true, "Sent to " + message.to);
    });
    ++pass.mailed;
  } catch (const ApiError& e) {
    app.store->write([&](soci::session& sql) {
      // Status 429 is the mail limit: the claim is given up and the run stays unsent. Another
      // ApiError is final and its text is stored as the reason.
      if (e.status == 429) recurring_invoices::releaseSend(sql, run.runId);
      else recurring_invoices::recordSend(sql, run.runId, false, e.what());
    });
    // A run held back counts neither as mailed nor as failed.
    if (e.status != 429) ++pass.mailFailed;
  } catch (const std::exception& e) {
    std::cerr << "vessra-service: a recurring invoice could not be mailed: " << errorForLog(e) << std::endl;
    // The stored reason is a general sentence; the exception's own text goes to the log.
    app.store->write([&](soci::session& sql) {
      recurring_invoices::recordSend(sql, run.runId, false, "The mail could not be written.");
    });
    ++pass.mailFailed;
  }
}

}  // namespace

RecurringPass runRecurringInvoices(App& app, std::optional<std::int64_t> portfolioId) {
  RecurringPass pass;
  // Read once, so a pass that crosses midnight still uses one date throughout.
  const std::string today = calendar::today();
  auto due =
      app.store->read([&](soci::session& sql) { return recurring_invoices::dueSchedules(sql, today, portfolioId); });
  for (auto id : due) {
    try {
      auto made = app.store->write([&](soci::session& sql) { return recurring_invoices::runSchedule(sql, id, today); });
      pass.invoicesMade += made.made;
    } catch (const std::exception& e) {
      // Another service made the same date first (the unique run row), or the schedule cannot
      // make its invoice (a line the catalogue no longer allows): the next pass tries again.
      std::cerr << "vessra-service: recurring invoice " << id << " did not run: " << errorForLog(e) << std::endl;
    }
  }
  // What is left to mail: this pass's issued invoices and any an earlier pass left unsent.
  for (const auto& run :
       app.store->read([&](soci::session& sql) { return recurring_invoices::unsent(sql, portfolioId); }))
    mail(app, run, pass);
  return pass;
}

int runPaymentReminders(App& app, std::optional<std::int64_t> portfolioId) {
  const std::string today = calendar::today();
  // Claimed in one write before the first mail goes out, so the loop below works on reminders this
  // pass already holds.
  auto due = app.store->write([&](soci::session& sql) { return payment_reminders::claimDue(sql, today, portfolioId); });
  int mailed = 0;
  for (const auto& d : due) {
    // Declared outside the try so that the failure record can name the recipient; it stays empty
    // when composing the message failed.
    std::string to;
    try {
      auto message = app.store->read([&](soci::session& sql) {
        return invoice_mail::compose(sql, invoices::require(sql, d.portfolioId, d.invoiceId),
                                     invoice_mail::Kind::Reminder, app.publicUrl());
      });
      to = message.to;
      app.mailer->send(message, app.mailer->admit(MailSender{-d.portfolioId, d.portfolioId}));
      app.store->write([&](soci::session& sql) {
        invoice_mail::recordSent(sql, d.portfolioId, d.invoiceId, invoice_mail::Kind::Reminder, message);
        payment_reminders::recordOutcome(sql, d.reminderId, true, to, "");
      });
      ++mailed;
    } catch (const std::exception& e) {
      // Written as failed, never retried: a reminder a day late is worse than none.
      const auto* api = dynamic_cast<const ApiError*>(&e);
      // An ApiError's text is stored as the reason, and other errors get the general sentence plus
      // a log line. Unlike in mail(), status 429 gets no special treatment here.
      std::string why = api ? e.what() : "The mail could not be written.";
      if (!api) std::cerr << "vessra-service: a payment reminder failed: " << errorForLog(e) << std::endl;
      app.store->write(
          [&](soci::session& sql) { payment_reminders::recordOutcome(sql, d.reminderId, false, to, why); });
    }
  }
  return mailed;
}

struct RecurringInvoiceRunner::Worker {
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::thread thread;
};

RecurringInvoiceRunner::RecurringInvoiceRunner(App& app) : worker_(std::make_unique<Worker>()) {
  worker_->thread = std::thread([this, &app] {
    // Runs before the first pass, when this thread has no claims of its own open. A failure is
    // logged and the passes still start.
    try {
      app.store->write([](soci::session& sql) {
        recurring_invoices::abandonInterruptedSends(sql);
        payment_reminders::abandonInterrupted(sql);
      });
    } catch (const std::exception& e) {
      std::cerr << "vessra-service: interrupted recurring mail not checked: " << errorForLog(e) << std::endl;
    }
    std::unique_lock<std::mutex> lock(worker_->mutex);
    while (!worker_->stopping) {
      lock.unlock();
      // An exception that escapes the invoice pass also skips the reminders until the next
      // wake-up, but the thread lives on.
      try {
        runRecurringInvoices(app);
        runPaymentReminders(app);
      } catch (const std::exception& e) {
        std::cerr << "vessra-service: the recurring invoices did not run: " << errorForLog(e) << std::endl;
      }
      lock.lock();
      // The interval is read again for each wait. The predicate is tested before sleeping, so a
      // stop requested during a pass ends the loop without waiting.
      worker_->wake.wait_for(lock, std::chrono::seconds(intervalSeconds()), [this] { return worker_->stopping; });
    }
  });
}

RecurringInvoiceRunner::~RecurringInvoiceRunner() {
  {
    // The worker holds this mutex while it tests the flag, so the change cannot fall between its
    // test and its wait.
    std::lock_guard<std::mutex> lock(worker_->mutex);
    worker_->stopping = true;
  }
  worker_->wake.notify_all();
  // Blocks until a running pass has ended; the thread still uses `worker_` and `app` until then.
  worker_->thread.join();
}

}  // namespace vessra
