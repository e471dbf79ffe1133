#pragma once
// Recurring invoices: a schedule repeats an invoice (its client, lines, tax, discount, terms)
// weekly, monthly, quarterly or yearly until an end date or a number of invoices. Each due
// date makes exactly one invoice, a draft or issued to be mailed: the run row of (schedule,
// date) is written in the same transaction as the invoice, and its unique index refuses a
// second. A service that was stopped makes the dates it missed when it next runs, once.
#include "store/soci.hpp"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/invoices.hpp"
#include "domain/paging.hpp"

namespace vessra::recurring_invoices {

using nlohmann::json;

inline constexpr std::array<const char*, 4> kFrequencies = {"weekly", "monthly", "quarterly", "yearly"};
// Dates one pass makes for one schedule at most; a longer gap is caught up by the next passes.
inline constexpr int kCatchUpPerPass = 60;

// The first due date on or after `start`: `start` itself weekly; otherwise that month's
// `dayOfMonth` (the month's last day when it is shorter), or the next period's.
std::string firstRunDate(const std::string& frequency, int dayOfMonth, const std::string& start);
// The due date after `previous`: a week, one, three or twelve months on, on `dayOfMonth`
// (or the month's last day), so 31 January runs on 28 February and then 31 March.
std::string nextRunDate(const std::string& frequency, int dayOfMonth, const std::string& previous);

struct Schedule {
  std::int64_t id = 0, portfolioId = 0, clientId = 0;
  std::string name, frequency;
  std::optional<std::int64_t> dayOfMonth;
  std::string startDate;
  std::optional<std::string> nextRunDate, endDate;
  std::optional<std::int64_t> maxCount;
  std::int64_t runCount = 0, dueDays = 30;
  std::string delivery, status;  // delivery: draft or send; status: active, paused, ended
  std::int64_t taxRateBp = 0, discountCents = 0;
  std::string currency, terms, notes, lines;  // lines: JSON of invoices::LineInput
  std::optional<std::int64_t> templateInvoiceId, productId;
  std::int64_t version = 1;
  std::string createdAt, updatedAt;
  std::string clientName;
};

struct ScheduleInput {
  std::optional<std::int64_t> templateInvoiceId, productId, clientId;
  std::string name, frequency, startDate, delivery = "draft";
  std::optional<int> dayOfMonth;
  std::optional<std::string> endDate;
  std::optional<std::int64_t> maxCount, dueDays;
};

// From an invoice of the business (its lines and figures) or a catalogue entry billed
// recurring (one of it, for the client named, at the entry's period unless one is given).
// 422 naming the field for what is missing or wrong, 404 for another business's records.
Schedule create(soci::session& sql, std::int64_t portfolioId, const ScheduleInput& input);
Schedule require(soci::session& sql, std::int64_t portfolioId, std::int64_t id);
// Pauses or resumes (an ended schedule stays ended: 409); `version` as loaded (409 when stale).
Schedule setStatus(soci::session& sql, std::int64_t portfolioId, std::int64_t id, const std::string& status,
                   std::optional<std::int64_t> version);

json toJson(const Schedule& s);
json list(soci::session& sql, std::int64_t portfolioId, const paging::Page& page);
// The dates a schedule made, newest first, a page at a time.
json history(soci::session& sql, std::int64_t portfolioId, std::int64_t id, const paging::Page& page);

// An invoice a run issued that still has to be mailed.
struct ToSend {
  std::int64_t runId = 0, portfolioId = 0, invoiceId = 0;
};

// Active schedules due on or before `today`, of one business or of all.
std::vector<std::int64_t> dueSchedules(soci::session& sql, const std::string& today,
                                       std::optional<std::int64_t> portfolioId = std::nullopt);
struct RunResult {
  int made = 0;                // invoices made, drafts and issued
  std::vector<ToSend> toSend;  // the issued ones, their runs "to_send"
};
// Makes the schedule's due dates up to `today` (at most kCatchUpPerPass), each its invoice and
// run row, and moves the schedule on; ends it after its end date or count. Call in one write
// transaction.
RunResult runSchedule(soci::session& sql, std::int64_t scheduleId, const std::string& today);

// Takes a "to_send" run for mailing ("sending"): false when another pass took it first.
bool claimSend(soci::session& sql, std::int64_t runId);
// The outcome of a claimed send: "sent", or "send_failed" with the reason.
void recordSend(soci::session& sql, std::int64_t runId, bool sent, const std::string& message);
// Gives a claimed send back ("to_send") for a later pass: the mail limits held it back.
void releaseSend(soci::session& sql, std::int64_t runId);
// Runs left "to_send" (the service stopped before mailing them), oldest first.
std::vector<ToSend> unsent(soci::session& sql, std::optional<std::int64_t> portfolioId = std::nullopt);
// Runs left "sending" by a service that stopped mid-send: marked failed rather than sent twice.
void abandonInterruptedSends(soci::session& sql);

}  // namespace vessra::recurring_invoices
