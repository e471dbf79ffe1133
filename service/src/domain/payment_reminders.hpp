#pragma once
// Payment reminders: a business chooses its steps in days from the due date (3 before, on the
// day, 7 and 14 after); each open invoice of a client who has not opted out is reminded once per
// step. The row of (invoice, step) is written before the mail goes, and its unique index keeps a
// step from mailing twice, across passes, restarts and services. After a gap (the service was
// stopped) only the latest step due is mailed; the ones it passed are noted as skipped.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/invoices.hpp"
#include "domain/mail_message.hpp"
#include "domain/paging.hpp"

namespace vessra::payment_reminders {

using nlohmann::json;

inline constexpr int kMaxSteps = 8, kStepLimit = 365;
// A step older than this many days when first seen is skipped rather than mailed late.
inline constexpr int kLateGraceDays = 7;

struct Settings {
  bool enabled = false;
  bool receipts = false;                    // mail the client a receipt when a payment is recorded
  std::vector<int> steps = {-3, 0, 7, 14};  // sorted, unique
  std::int64_t version = 0;                 // 0: never saved
};
Settings settings(soci::session& sql, std::int64_t portfolioId);
// 422 on `steps` for more than kMaxSteps, repeats or a step past ±kStepLimit; 409 when stale.
Settings saveSettings(soci::session& sql, std::int64_t portfolioId, bool enabled, bool receipts, std::vector<int> steps,
                      std::optional<std::int64_t> version);
json toJson(const Settings& s);

// 404 for another business's client.
bool optedOut(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId);
void setOptOut(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, bool optOut);

// The reminders of one invoice, newest first: {reminders, pagination}; 404 for another business's.
json forInvoice(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId, const paging::Page& page);

struct Due {
  std::int64_t reminderId = 0, portfolioId = 0, invoiceId = 0;
};
// For every business with reminders on (or one): writes the row of each invoice's latest step
// due by `today` ("sending"; earlier unsent steps "skipped") and returns those to mail. Call in
// one write transaction.
std::vector<Due> claimDue(soci::session& sql, const std::string& today,
                          std::optional<std::int64_t> portfolioId = std::nullopt);
void recordOutcome(soci::session& sql, std::int64_t reminderId, bool sent, const std::string& toEmail,
                   const std::string& message);
// Rows left "sending" by a service that stopped mid-send: failed, never mailed twice.
void abandonInterrupted(soci::session& sql);

// The receipt of a payment of `amountCents` on `paymentDate` to the invoice's client; nullopt
// when the business does not mail receipts or the client has no address.
std::optional<MailMessage> receipt(soci::session& sql, const invoices::Invoice& invoice, std::int64_t amountCents,
                                   const std::string& paymentDate);

}  // namespace vessra::payment_reminders
