/*
 * Works out which payment reminders are due, keeps a row for each step it handles on an invoice,
 * and builds receipt mails; sending is left to the caller. The settings hold a sorted step list
 * that drives claimDue, which inserts rows as "sending" or "skipped" and returns those to mail.
 * The caller reports each result through recordOutcome, and abandonInterrupted closes rows still
 * at "sending" after a stop. The reminder rows are the shared state: a step that has a row is not
 * claimed again, whatever its outcome.
 */
#include "domain/payment_reminders.hpp"

#include <algorithm>
#include <map>

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/clients.hpp"
#include "domain/invoices.hpp"
#include "domain/money.hpp"
#include "domain/portfolios.hpp"
#include "domain/repository.hpp"
#include "store/store.hpp"

namespace vessra::payment_reminders {
namespace {

// Reads the stored JSON list leniently: the parser is told not to throw, so malformed text yields
// a value that is no array and the result is empty. Elements that are not integers are dropped, so
// [-3, "x", 7] gives -3 and 7. The stored order is kept, and claimDue relies on it being
// ascending.
std::vector<int> stepsOf(const std::string& text) {
  std::vector<int> steps;
  auto parsed = json::parse(text, nullptr, false);
  if (parsed.is_array())
    for (const auto& s : parsed)
      if (s.is_number_integer()) steps.push_back(s.get<int>());
  return steps;
}

}  // namespace

// For a business with no row the callback does not run, so the defaults of Settings come back with
// version 0. saveSettings takes that 0 as the sign to insert rather than update.
Settings settings(soci::session& sql, std::int64_t portfolioId) {
  Settings s;
  std::vector<SqlSlot> into(4);
  into[0].kind = into[2].kind = into[3].kind = SqlSlot::Kind::Number;
  selectInto(sql, "SELECT enabled, steps, version, receipts FROM reminder_settings WHERE portfolio_id = :p",
             {portfolioId}, into, [&] {
               s.enabled = into[0].number != 0;
               s.steps = stepsOf(into[1].text);
               s.version = into[2].number;
               s.receipts = into[3].number != 0;
             });
  return s;
}

// Validates the whole step list before touching the database, inserts on the first save and
// updates under a version check after that. The result is read back so that the caller holds the
// stored version for its next save.
Settings saveSettings(soci::session& sql, std::int64_t portfolioId, bool enabled, bool receipts, std::vector<int> steps,
                      std::optional<std::int64_t> version) {
  // Sorting has to come first: adjacent_find sees only neighbouring repeats, and claimDue takes
  // the first step as the earliest.
  std::sort(steps.begin(), steps.end());
  if (steps.size() > kMaxSteps) throw invalidField("steps", "Choose at most 8 reminder steps.");
  if (std::adjacent_find(steps.begin(), steps.end()) != steps.end())
    throw invalidField("steps", "Each reminder step may appear once.");
  for (int s : steps)
    if (s < -kStepLimit || s > kStepLimit)
      throw invalidField("steps", "A reminder step must be within 365 days of the due date.");
  // An empty list is accepted while reminders are off.
  if (enabled && steps.empty()) throw invalidField("steps", "Choose at least one reminder step to turn reminders on.");
  json list = steps;
  Settings before = settings(sql, portfolioId);
  if (before.version == 0) {
    // A version other than 0 means the caller believes a row exists, so its view is out of date.
    // Leaving the version out is accepted on a first save.
    if (version && *version != 0) throw staleVersion("reminder settings");
    insertRecord(sql, "reminder_settings",
                 Columns()
                     .set("portfolio_id", portfolioId)
                     .set("enabled", enabled)
                     .set("receipts", receipts)
                     .set("steps", list.dump()));
  } else {
    if (!version) throw invalidField("version", "The version is required.");
    // The version is matched in the WHERE clause, so the check and the write are one statement. Of
    // two saves that both carry version 4, the first moves the row to 5 and the second changes
    // nothing and is refused as stale.
    long long changed = execute(
        sql,
        "UPDATE reminder_settings SET enabled = :e, receipts = :r, steps = :s, version = version "
        "+ 1, updated_at = :u WHERE portfolio_id = :p AND version = :v",
        {std::int64_t{enabled ? 1 : 0}, std::int64_t{receipts ? 1 : 0}, list.dump(), nowIso(), portfolioId, *version});
    if (changed == 0) throw staleVersion("reminder settings");
  }
  return settings(sql, portfolioId);
}

json toJson(const Settings& s) {
  return {{"enabled", s.enabled}, {"receipts", s.receipts}, {"steps", s.steps}, {"version", s.version}};
}

// The client is checked against the business before anything is counted; setOptOut gets the same
// check by starting here.
bool optedOut(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId) {
  clients::require(sql, portfolioId, clientId);
  return selectNumber(sql, "SELECT COUNT(*) FROM reminder_opt_outs WHERE client_id = :c AND portfolio_id = :p",
                      {clientId, portfolioId}) > 0;
}

// Writes only when the wanted state differs from the stored one, so repeating a request neither
// adds a second row nor fails.
void setOptOut(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, bool optOut) {
  bool now = optedOut(sql, portfolioId, clientId);
  if (optOut && !now)
    insertRecord(sql, "reminder_opt_outs", Columns().set("portfolio_id", portfolioId).set("client_id", clientId));
  if (!optOut && now)
    execute(sql, "DELETE FROM reminder_opt_outs WHERE client_id = :c AND portfolio_id = :p", {clientId, portfolioId});
}

json forInvoice(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId, const paging::Page& page) {
  invoices::require(sql, portfolioId, invoiceId);
  // Counted apart from the page below, since the rows read there are cut by LIMIT and cannot give
  // the total.
  std::int64_t total =
      selectNumber(sql, "SELECT COUNT(*) FROM invoice_reminders WHERE invoice_id = :i AND portfolio_id = :p",
                   {invoiceId, portfolioId});
  json rows = json::array();
  std::vector<SqlSlot> into(7);
  into[0].kind = into[1].kind = SqlSlot::Kind::Number;
  // Both numbers come from paging::read as validated integers.
  selectInto(sql,
             "SELECT id, step_days, step_date, outcome, to_email, message, updated_at FROM invoice_reminders WHERE "
             "invoice_id = :i AND portfolio_id = :p ORDER BY step_days DESC LIMIT " +
                 std::to_string(page.perPage) + " OFFSET " + std::to_string(page.offset()),
             {invoiceId, portfolioId}, into, [&] {
               rows.push_back({{"id", into[0].number},
                               {"step_days", into[1].number},
                               {"step_date", into[2].text},
                               {"outcome", into[3].text},
                               {"to_email", into[4].text},
                               {"message", into[5].text},
                               {"updated_at", into[6].text}});
             });
  return {{"reminders", rows}, {"pagination", paging::describe(page, total, static_cast<std::int64_t>(rows.size()))}};
}

// Each select is collected in memory before the next query starts: first the settings, then a
// business's open invoices, then the steps already written for one invoice. Dates are compared as
// text, which matches calendar order only in the YYYY-MM-DD form.
std::vector<Due> claimDue(soci::session& sql, const std::string& today, std::optional<std::int64_t> portfolioId) {
  std::vector<Due> due;
  const auto todayDate = calendar::parse(today);
  if (!todayDate) return due;
  // Businesses with reminders on, and their steps.
  std::map<std::int64_t, std::vector<int>> stepsOfBusiness;
  std::vector<SqlSlot> into(2);
  into[0].kind = SqlSlot::Kind::Number;
  SqlValues values;
  std::string where;
  if (portfolioId) {
    where = " AND portfolio_id = :p";
    values.emplace_back(*portfolioId);
  }
  selectInto(sql, "SELECT portfolio_id, steps FROM reminder_settings WHERE enabled = 1" + where, values, into,
             [&] { stepsOfBusiness[into[0].number] = stepsOf(into[1].text); });
  for (const auto& [business, steps] : stepsOfBusiness) {
    // Must stay ahead of steps.front() below, which is undefined on an empty list.
    if (steps.empty()) continue;
    // Open invoices of clients with an address who have not opted out, whose first step has come.
    const std::string firstStepDue = calendar::daysBefore(today, steps.front());
    std::vector<SqlSlot> row(2);
    row[0].kind = SqlSlot::Kind::Number;
    std::vector<std::pair<std::int64_t, std::string>> open;
    // With a first step of -3 and today 2026-03-10 the limit is 2026-03-13, so an invoice due in
    // three days already qualifies. An invoice without a client passes the opt-out test, because a
    // NULL client_id matches no row.
    selectInto(sql,
               "SELECT i.id, i.due_date FROM invoices i WHERE i.portfolio_id = :p AND i.status NOT IN ('draft', "
               "'paid') AND i.total_cents > i.paid_cents AND i.client_email <> '' AND i.due_date <= :d AND NOT EXISTS "
               "(SELECT 1 FROM reminder_opt_outs o WHERE o.client_id = i.client_id) ORDER BY i.id LIMIT 2000",
               {business, firstStepDue}, row, [&] { open.emplace_back(row[0].number, row[1].text); });
    for (const auto& [invoiceId, dueDate] : open) {
      std::map<int, bool> written;
      std::vector<SqlSlot> stepRow(1);
      stepRow[0].kind = SqlSlot::Kind::Number;
      selectInto(sql, "SELECT step_days FROM invoice_reminders WHERE invoice_id = :i", {invoiceId}, stepRow,
                 [&] { written[static_cast<int>(stepRow[0].number)] = true; });
      // The latest step whose date has come; the earlier ones not yet written are skipped.
      std::optional<int> latest;
      // The steps ascend, so the last match wins. For a due date of 2026-03-01 and steps -3, 0, 7
      // and 14, the dates are 02-26, 03-01, 03-08 and 03-15; on 2026-03-10 the latest is 7.
      for (int step : steps)
        if (calendar::daysBefore(dueDate, -step) <= today) latest = step;
      // Once the latest step has a row the invoice is left alone, even when an earlier step, such
      // as one added to the settings since, has none.
      if (!latest || written.count(*latest)) continue;
      const std::string stepDate = calendar::daysBefore(dueDate, -*latest);
      // Lateness runs from the step's own date, not the due date. A step dated 2026-03-15 is still
      // mailed on 03-22, seven days on, but is skipped on 03-23.
      const bool late = calendar::daysBetween(*calendar::parse(stepDate), *todayDate) > kLateGraceDays;
      for (int step : steps) {
        if (step > *latest || written.count(step)) continue;
        // At most one step per invoice is mailed in a pass. The others reached here are earlier
        // ones, written as skipped so that they are not taken up later.
        const bool mail = step == *latest && !late;
        std::int64_t id = insertRecord(sql, "invoice_reminders",
                                       Columns()
                                           .set("portfolio_id", business)
                                           .set("invoice_id", invoiceId)
                                           .set("step_days", std::int64_t{step})
                                           .set("step_date", calendar::daysBefore(dueDate, -step))
                                           .set("outcome", mail ? "sending" : "skipped")
                                           .set("message", mail ? "" : "Its day passed before it could be sent."));
        if (mail) due.push_back({id, business, invoiceId});
      }
    }
  }
  return due;
}

// The row is found by id alone and overwritten whatever its present outcome, so the id should be
// one that claimDue returned. The message is cut to 500 bytes.
void recordOutcome(soci::session& sql, std::int64_t reminderId, bool sent, const std::string& toEmail,
                   const std::string& message) {
  execute(sql, "UPDATE invoice_reminders SET outcome = :o, to_email = :t, message = :m, updated_at = :u WHERE id = :id",
          {std::string(sent ? "sent" : "failed"), toEmail, message.substr(0, 500), nowIso(), reminderId});
}

// Covers the rows of all businesses and has no age limit, so a reminder being mailed at that
// moment would be marked failed too. Call it before mailing starts.
void abandonInterrupted(soci::session& sql) {
  execute(sql,
          "UPDATE invoice_reminders SET outcome = 'failed', message = :m, updated_at = :u WHERE outcome = 'sending'",
          {std::string("The service stopped while mailing this reminder."), nowIso()});
}

// Expects the invoice as it stands after the payment, because the balance in the text is computed
// from this object and not read again.
std::optional<MailMessage> receipt(soci::session& sql, const invoices::Invoice& invoice, std::int64_t amountCents,
                                   const std::string& paymentDate) {
  if (!settings(sql, invoice.portfolioId).receipts || invoice.clientEmail.empty()) return std::nullopt;
  auto p = portfolios::brief(sql, invoice.portfolioId, "");
  std::string business = p.value("trading_name", "");
  if (business.empty()) business = p.value("name", "");
  MailMessage m;
  m.to = invoice.clientEmail;
  m.subject = mailSubject("Payment received: invoice ", invoice.invoiceNumber + " from " + business);
  m.body = "Hello" + (invoice.clientName.empty() ? std::string() : " " + invoice.clientName) +
           ",\n\nThank you: " + business + " received your payment of " + invoice.currency + " " +
           money::centsText(amountCents) + " on " + paymentDate + " for invoice " + invoice.invoiceNumber +
           ".\n\nBalance still due: " + invoice.currency + " " + money::centsText(invoice.balanceCents()) + "\n\n" +
           business + "\n";
  return m;
}

}  // namespace vessra::payment_reminders
