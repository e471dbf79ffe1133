/*
 * Keeps schedules that repeat an invoice or a catalogue entry for a client, and turns each due
 * date into a real invoice. Creating a schedule freezes the billed lines as JSON text in its row
 * and works out the first run date. A pass then takes ids from dueSchedules and hands them to
 * runSchedule, which makes the invoices, records one run row per date and moves next_run_date on.
 * Mailing is separate: a run waits as "to_send", claimSend moves it to "sending", and recordSend
 * or releaseSend settles it. Dates travel as YYYY-MM-DD text, so comparing them as strings orders
 * them by time.
 */
#include "domain/recurring_invoices.hpp"

#include <algorithm>

#include "core/api_error.hpp"
#include "core/calendar.hpp"
#include "domain/catalogue.hpp"
#include "domain/clients.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::recurring_invoices {
namespace {

// Pairs each selected expression with the member it fills. The prefixes r and c are the aliases
// set in kFrom, so these columns can only be read together with that FROM clause.
const RecordColumns<Schedule>& columns() {
  static const RecordColumns<Schedule> c = {
      {"r.id", &Schedule::id},
      {"r.portfolio_id", &Schedule::portfolioId},
      {"r.client_id", &Schedule::clientId},
      {"r.name", &Schedule::name},
      {"r.frequency", &Schedule::frequency},
      {"r.day_of_month", &Schedule::dayOfMonth},
      {"r.start_date", &Schedule::startDate},
      {"r.next_run_date", &Schedule::nextRunDate},
      {"r.end_date", &Schedule::endDate},
      {"r.max_count", &Schedule::maxCount},
      {"r.run_count", &Schedule::runCount},
      {"r.due_days", &Schedule::dueDays},
      {"r.delivery", &Schedule::delivery},
      {"r.status", &Schedule::status},
      {"r.tax_rate_bp", &Schedule::taxRateBp},
      {"r.discount_cents", &Schedule::discountCents},
      {"r.currency", &Schedule::currency},
      {"r.terms", &Schedule::terms},
      {"r.notes", &Schedule::notes},
      {"r.lines", &Schedule::lines},
      {"r.template_invoice_id", &Schedule::templateInvoiceId},
      {"r.product_id", &Schedule::productId},
      {"r.version", &Schedule::version},
      {"r.created_at", &Schedule::createdAt},
      {"r.updated_at", &Schedule::updatedAt},
      {"CASE WHEN c.company <> '' THEN c.company ELSE TRIM(c.first_name || ' ' || c.last_name) END",
       &Schedule::clientName},
  };
  return c;
}
// An inner join: a schedule whose client row is gone would be found by neither require, list nor
// runSchedule.
const char* kFrom = " FROM recurring_invoices r JOIN clients c ON c.id = r.client_id";

// Steps back one day from the first of the following month, so leap years need no rule of their
// own: for February 2024 it takes 1 March 2024 and returns 29. December rolls over to January of
// the next year.
int daysInMonth(int year, int month) {
  calendar::Date first{month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1};
  return calendar::addDays(first, -1).day;
}

// Clamps to the month's last day: day 31 in April gives 30 April.
calendar::Date onDay(int year, int month, int day) { return {year, month, std::min(day, daysInMonth(year, month))}; }

// Whatever is neither quarterly nor yearly counts as one month. Weekly must be handled before
// calling this, as nextRunDate does.
int monthsOf(const std::string& frequency) {
  if (frequency == "quarterly") return 3;
  if (frequency == "yearly") return 12;
  return 1;
}

// Throws std::invalid_argument rather than an API error, so text from a request has to be checked
// first, as create does with the start date.
calendar::Date parsed(const std::string& date) {
  auto d = calendar::parse(date);
  if (!d) throw std::invalid_argument("not a date: " + date);
  return *d;
}

// The keys written here are the ones linesOf reads back; rename them in both, and remember that
// stored rows keep the old ones.
std::string linesText(const std::vector<invoices::LineInput>& lines) {
  json out = json::array();
  for (const auto& l : lines)
    out.push_back({{"description", l.description},
                   {"quantity_milli", l.quantityMilli},
                   {"unit_price_e4", l.unitPriceE4},
                   {"service_id", l.serviceId ? json(*l.serviceId) : json(nullptr)}});
  return out.dump();
}

// Absent keys become an empty description or zero, and a null service_id leaves serviceId unset.
// Text that is not valid JSON throws.
std::vector<invoices::LineInput> linesOf(const std::string& text) {
  std::vector<invoices::LineInput> lines;
  for (const auto& l : json::parse(text)) {
    invoices::LineInput line;
    line.description = l.value("description", "");
    line.quantityMilli = l.value("quantity_milli", std::int64_t{0});
    line.unitPriceE4 = l.value("unit_price_e4", std::int64_t{0});
    if (l.contains("service_id") && l["service_id"].is_number()) line.serviceId = l["service_id"].get<std::int64_t>();
    lines.push_back(std::move(line));
  }
  return lines;
}

// True when `date` lies past the end date or the count is used up. The end date itself still
// bills: with an end of 2024-06-30, a run on 2024-06-30 is made and one on 2024-07-01 is not.
// Without either limit a schedule never finishes.
bool finished(const Schedule& s, const std::string& date) {
  return (s.endDate && date > *s.endDate) || (s.maxCount && s.runCount >= *s.maxCount);
}

}  // namespace

// The first run is never before the start. Weekly starts on the start date itself; the others take
// the wanted day in the start month, or one whole period later if that day has passed. Monthly on
// day 15 from 2024-01-20 gives 2024-02-15, while quarterly gives 2024-04-15.
std::string firstRunDate(const std::string& frequency, int dayOfMonth, const std::string& start) {
  auto d = parsed(start);
  if (frequency == "weekly") return start;
  auto candidate = onDay(d.year, d.month, dayOfMonth);
  // The clamped day is what gets compared, so a start of 2024-02-29 with day 31 runs on that same
  // date.
  if (candidate >= d) return calendar::format(candidate);
  return nextRunDate(frequency, dayOfMonth, calendar::format(candidate));
}

// Takes the wanted day separately from the previous date so that a short month does not shift
// later runs: with day 31, 2024-01-31 leads to 2024-02-29 and then to 2024-03-31.
std::string nextRunDate(const std::string& frequency, int dayOfMonth, const std::string& previous) {
  auto d = parsed(previous);
  if (frequency == "weekly") return calendar::format(calendar::addDays(d, 7));
  // Counts months from year zero with January as 0, which carries the year by plain division.
  // Quarterly from November 2024: 24288 + 10 + 3 = 24301, which is year 2025, remainder 1, so
  // February.
  int months = d.year * 12 + (d.month - 1) + monthsOf(frequency);
  return calendar::format(onDay(months / 12, months % 12 + 1, dayOfMonth));
}

Schedule require(soci::session& sql, std::int64_t portfolioId, std::int64_t id) {
  return requireRow(
      columns().one(sql, std::string(kFrom) + " WHERE r.id = :id AND r.portfolio_id = :p", {id, portfolioId}),
      "Recurring invoice not found");
}

// Starts from either an invoice or a recurring catalogue entry; when both are given the invoice
// wins. The source is copied into the row, so later edits to it do not change what the schedule
// bills. The checks all come before the insert, so a refused request stores nothing.
Schedule create(soci::session& sql, std::int64_t portfolioId, const ScheduleInput& in) {
  std::string frequency = in.frequency;
  Columns values;
  std::int64_t clientId = 0;
  std::string name = in.name;
  if (in.templateInvoiceId) {
    auto invoice = invoices::require(sql, portfolioId, *in.templateInvoiceId);
    if (!invoice.clientId) throw invalidField("invoice_id", "The invoice has no client to bill.");
    // A client named in the request takes the place of the invoice's own, which lets one invoice
    // serve as a pattern for another client.
    clientId = in.clientId.value_or(*invoice.clientId);
    std::vector<invoices::LineInput> lines;
    for (const auto& item : invoice.items)
      lines.push_back({item.description, item.quantityMilli, item.unitPriceE4, item.serviceId,
                       item.vatCode.empty() ? std::nullopt : std::optional<std::string>(item.vatCode), 0});
    values.set("tax_rate_bp", invoice.taxRateBp).set("discount_cents", invoice.discountCents);
    values.set("currency", invoice.currency).set("terms", invoice.terms).set("notes", invoice.notes);
    values.set("lines", linesText(lines)).set("template_invoice_id", invoice.id);
    if (name.empty()) name = "Repeats " + invoice.invoiceNumber;
  } else if (in.productId) {
    auto product = catalogue::requireProduct(sql, portfolioId, *in.productId);
    if (product.billingType != "recurring")
      throw invalidField("product_id", "Only a catalogue entry billed recurring can start a schedule.");
    if (!in.clientId) throw invalidField("client_id", "Choose the client to bill.");
    clientId = *in.clientId;
    // The request's frequency goes first, then the entry's billing period, then monthly. The
    // result still has to pass the check against kFrequencies below.
    if (frequency.empty()) frequency = product.billingPeriod.empty() ? "monthly" : product.billingPeriod;
    values.set("currency", product.currency.empty() ? std::string("ZAR") : product.currency);
    // One unit at the entry's price: quantities are in thousandths, hence 1000, and cents times
    // 100 gives ten-thousandths, so 1250 cents becomes 125000.
    values.set("lines", linesText({{product.name, 1000, product.unitPriceCents * 100, product.id, std::nullopt, 0}}));
    values.set("product_id", product.id);
    if (name.empty()) name = product.name;
  } else {
    throw invalidField("invoice_id", "Choose the invoice to repeat.");
  }
  // Looks the client up within the portfolio, whichever branch chose it.
  clients::require(sql, portfolioId, clientId);
  if (std::find(kFrequencies.begin(), kFrequencies.end(), frequency) == kFrequencies.end())
    throw invalidField("frequency", "The frequency must be weekly, monthly, quarterly or yearly.");
  auto start = calendar::parse(in.startDate);
  if (!start) throw invalidField("start_date", "The start date must be a date (YYYY-MM-DD).");
  // Without a chosen day the start date's own day is used, so a start on 31 January bills on each
  // month's last day.
  int day = in.dayOfMonth.value_or(start->day);
  if (day < 1 || day > 31) throw invalidField("day_of_month", "The day of the month must be from 1 to 31.");
  if (in.endDate && *in.endDate < in.startDate)
    throw invalidField("end_date", "The end date may not be before the start date.");
  if (in.maxCount && (*in.maxCount < 1 || *in.maxCount > 1000))
    throw invalidField("count", "The number of invoices must be from 1 to 1000.");
  if (in.dueDays && (*in.dueDays < 0 || *in.dueDays > 365))
    throw invalidField("due_days", "The days to pay must be from 0 to 365.");
  if (in.delivery != "draft" && in.delivery != "send")
    throw invalidField("delivery", "Make each invoice a draft or send it.");
  // Comes after the start date and frequency checks because firstRunDate throws on unreadable
  // dates and treats unknown frequencies as monthly.
  const std::string first = firstRunDate(frequency, day, in.startDate);
  values.set("portfolio_id", portfolioId).set("client_id", clientId).set("name", name.substr(0, 120));
  values.set("frequency", frequency).set("start_date", in.startDate).set("next_run_date", first);
  // Weekly schedules keep no day of the month; runSchedule puts 1 in its place, which nextRunDate
  // ignores for them.
  if (frequency != "weekly") values.set("day_of_month", std::int64_t{day});
  if (in.endDate) values.set("end_date", *in.endDate);
  if (in.maxCount) values.set("max_count", *in.maxCount);
  values.set("due_days", in.dueDays.value_or(30)).set("delivery", in.delivery).set("status", "active");
  std::int64_t id = insertRecord(sql, "recurring_invoices", std::move(values));
  return require(sql, portfolioId, id);
}

// Pauses or resumes; "ended" is final and is set only by runSchedule. next_run_date stays as it
// was, so a resumed schedule is due at once for the dates it missed, and runSchedule makes up for
// them.
Schedule setStatus(soci::session& sql, std::int64_t portfolioId, std::int64_t id, const std::string& status,
                   std::optional<std::int64_t> version) {
  auto s = require(sql, portfolioId, id);
  checkVersion(s.version, version, "recurring invoice");
  if (s.status == "ended") throw ApiError(409, "This schedule has ended; make a new one to bill again.");
  if (status != "active" && status != "paused") throw invalidField("status", "The status must be active or paused.");
  // The patch names the version just read, not the caller's optional one, so it is tied to the row
  // that was checked above.
  applyVersionedPatch(sql, {"recurring_invoices", id, portfolioId, "Recurring invoice not found"},
                      Columns().set("status", status), s.version, "recurring invoice");
  return require(sql, portfolioId, id);
}

// An ended schedule shows no next run date, although its row still holds the one runSchedule last
// stored.
json toJson(const Schedule& s) {
  auto opt = [](const auto& v) { return v ? json(*v) : json(nullptr); };
  return {{"id", s.id},
          {"client_id", s.clientId},
          {"client_name", s.clientName},
          {"name", s.name},
          {"frequency", s.frequency},
          {"day_of_month", opt(s.dayOfMonth)},
          {"start_date", s.startDate},
          {"next_run_date", s.status == "ended" ? json(nullptr) : opt(s.nextRunDate)},
          {"end_date", opt(s.endDate)},
          {"count", opt(s.maxCount)},
          {"run_count", s.runCount},
          {"due_days", s.dueDays},
          {"delivery", s.delivery},
          {"status", s.status},
          {"template_invoice_id", opt(s.templateInvoiceId)},
          {"product_id", opt(s.productId)},
          {"version", s.version},
          {"created_at", s.createdAt}};
}

json list(soci::session& sql, std::int64_t portfolioId, const paging::Page& page) {
  std::int64_t total =
      selectNumber(sql, "SELECT COUNT(*) FROM recurring_invoices WHERE portfolio_id = :p", {portfolioId});
  json items = json::array();
  // Both numbers come from paging::read as validated integers.
  for (const auto& s : columns().all(sql,
                                     std::string(kFrom) + " WHERE r.portfolio_id = :p ORDER BY r.id DESC LIMIT " +
                                         std::to_string(page.perPage) + " OFFSET " + std::to_string(page.offset()),
                                     {portfolioId}))
    items.push_back(toJson(s));
  return {{"recurring_invoices", items},
          {"pagination", paging::describe(page, total, static_cast<std::int64_t>(items.size()))}};
}

json history(soci::session& sql, std::int64_t portfolioId, std::int64_t id, const paging::Page& page) {
  // Called only for its failure: a schedule of another portfolio is reported as not found instead
  // of giving an empty history.
  require(sql, portfolioId, id);
  std::int64_t total =
      selectNumber(sql, "SELECT COUNT(*) FROM recurring_invoice_runs WHERE schedule_id = :s AND portfolio_id = :p",
                   {id, portfolioId});
  json runs = json::array();
  std::vector<SqlSlot> into(6);
  // Slots 0 and 2 are read as numbers and the rest as text; this has to follow the order of the
  // SELECT. A missing invoice id arrives as 0 and goes out as null.
  into[0].kind = into[2].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT id, run_date, COALESCE(invoice_id, 0), invoice_number, outcome, message FROM "
             "recurring_invoice_runs WHERE schedule_id = :s AND portfolio_id = :p ORDER BY run_date DESC LIMIT " +
                 std::to_string(page.perPage) + " OFFSET " + std::to_string(page.offset()),
             {id, portfolioId}, into, [&] {
               runs.push_back({{"id", into[0].number},
                               {"run_date", into[1].text},
                               {"invoice_id", into[2].number ? json(into[2].number) : json(nullptr)},
                               {"invoice_number", into[3].text},
                               {"outcome", into[4].text},
                               {"message", into[5].text}});
             });
  return {{"runs", runs}, {"pagination", paging::describe(page, total, static_cast<std::int64_t>(runs.size()))}};
}

// Active schedules whose next run is today or earlier, longest overdue first and at most 500 per
// call. Without a portfolio it looks across all of them.
std::vector<std::int64_t> dueSchedules(soci::session& sql, const std::string& today,
                                       std::optional<std::int64_t> portfolioId) {
  std::vector<std::int64_t> ids;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  SqlValues values = {today};
  std::string where;
  if (portfolioId) {
    where = " AND portfolio_id = :p";
    // Must follow `today` in the list, in the order the placeholders stand in the statement.
    values.emplace_back(*portfolioId);
  }
  selectInto(sql,
             "SELECT id FROM recurring_invoices WHERE status = 'active' AND next_run_date <= :t" + where +
                 " ORDER BY next_run_date, id LIMIT 500",
             values, into, [&] { ids.push_back(into[0].number); });
  return ids;
}

// Makes the invoices due up to `today` for one schedule and returns how many, with those to be
// mailed. It opens no transaction itself: the hold on the row lasts only as long as the caller's
// transaction, which also keeps an invoice, its run row and the new next date together.
RunResult runSchedule(soci::session& sql, std::int64_t scheduleId, const std::string& today) {
  RunResult result;
  // Touching the row first holds it: a second service running the same schedule waits here
  // and then finds its dates already made.
  execute(sql, "UPDATE recurring_invoices SET updated_at = updated_at WHERE id = :id", {scheduleId});
  // Read after the row is held, so the status, date and count include what another pass has just
  // finished. A schedule no longer active gives an empty result.
  auto found = columns().one(sql, std::string(kFrom) + " WHERE r.id = :id", {scheduleId});
  if (!found || found->status != "active" || !found->nextRunDate) return result;
  Schedule s = *found;
  std::string date = *s.nextRunDate;
  const int day = static_cast<int>(s.dayOfMonth.value_or(1));
  // With day 31, a next run of 2024-01-31 and today 2024-03-15, this bills 31 January and 29
  // February and stops at 31 March. `made` counts dates passed, including ones skipped as already
  // run; when the cap stops the loop, the stored date is still due and a later pass goes on from
  // there.
  for (int made = 0; date <= today && made < kCatchUpPerPass; ++made) {
    if (finished(s, date)) break;
    // A date that already has a run row is stepped over without raising runCount, so repeating a
    // pass does not bill it twice.
    if (selectNumber(sql, "SELECT COUNT(*) FROM recurring_invoice_runs WHERE schedule_id = :s AND run_date = :d",
                     {s.id, date}) == 0) {
      invoices::InvoiceFields f;
      f.clientId = s.clientId;  // the number: the next of the business's series, taken by create
      // The invoice is marked sent before any mail goes out; whether the mail succeeded is kept in
      // the run's outcome.
      f.status = s.delivery == "send" ? "sent" : "draft";
      f.issueDate = date;
      // A negative count moves forward: 30 days to pay from 2024-03-01 gives 2024-03-31.
      f.dueDate = calendar::daysBefore(date, -static_cast<int>(s.dueDays));
      f.currency = s.currency;
      f.terms = s.terms;
      f.notes = s.notes;
      f.taxRateBp = s.taxRateBp;
      f.discountCents = s.discountCents;
      f.lines = linesOf(s.lines);
      auto invoice = invoices::create(sql, s.portfolioId, f);
      const std::string outcome = s.delivery == "send" ? "to_send" : "created";
      std::int64_t runId = insertRecord(sql, "recurring_invoice_runs",
                                        Columns()
                                            .set("portfolio_id", s.portfolioId)
                                            .set("schedule_id", s.id)
                                            .set("run_date", date)
                                            .set("invoice_id", invoice.id)
                                            .set("invoice_number", invoice.invoiceNumber)
                                            .set("outcome", outcome));
      if (outcome == "to_send") result.toSend.push_back({runId, s.portfolioId, invoice.id});
      ++s.runCount;
      ++result.made;
    }
    date = nextRunDate(s.frequency, day, date);
  }
  Columns changes;
  changes.set("next_run_date", date).set("run_count", s.runCount);
  // Checked again with the advanced date, so a schedule ends in the same pass as its last invoice:
  // with a count of 3 and 2 made, the third brings runCount to 3 and ends it.
  if (finished(s, date)) changes.set("status", "ended");
  applyPatch(sql, {"recurring_invoices", s.id, s.portfolioId, "Recurring invoice not found"}, changes);
  return result;
}

// The condition on the old outcome makes this a claim: of several callers only one changes the row
// and gets true. Mail only after true.
bool claimSend(soci::session& sql, std::int64_t runId) {
  return execute(sql,
                 "UPDATE recurring_invoice_runs SET outcome = 'sending', updated_at = :u WHERE id = :id AND outcome = "
                 "'to_send'",
                 {nowIso(), runId}) == 1;
}

// Stores the final outcome whatever it was before, so it belongs to the caller whose claim
// succeeded. The message is cut to 500 bytes.
void recordSend(soci::session& sql, std::int64_t runId, bool sent, const std::string& message) {
  execute(sql, "UPDATE recurring_invoice_runs SET outcome = :o, message = :m, updated_at = :u WHERE id = :id",
          {std::string(sent ? "sent" : "send_failed"), message.substr(0, 500), nowIso(), runId});
}

// Gives a claim back so that unsent finds the run again. Only "sending" is reversed; a recorded
// result stays.
void releaseSend(soci::session& sql, std::int64_t runId) {
  execute(sql,
          "UPDATE recurring_invoice_runs SET outcome = 'to_send', updated_at = :u WHERE id = :id AND outcome = "
          "'sending'",
          {nowIso(), runId});
}

// Runs still waiting to be mailed, oldest first and up to 500, including those left over from
// earlier passes. Each still has to be claimed, since another caller may hold the same list.
std::vector<ToSend> unsent(soci::session& sql, std::optional<std::int64_t> portfolioId) {
  std::vector<ToSend> out;
  std::vector<SqlSlot> into(3);
  for (auto& slot : into) slot.kind = SqlSlot::Kind::Number;
  SqlValues values;
  std::string where;
  if (portfolioId) {
    where = " AND portfolio_id = :p";
    values.emplace_back(*portfolioId);
  }
  selectInto(sql,
             "SELECT id, portfolio_id, COALESCE(invoice_id, 0) FROM recurring_invoice_runs WHERE outcome = 'to_send'" +
                 where + " ORDER BY id LIMIT 500",
             values, into, [&] {
               out.push_back({into[0].number, into[1].number, into[2].number});
             });
  return out;
}

// Covers every portfolio and cannot tell a dead send from a live one, so it must run while no
// mailing is under way. The runs become "send_failed" rather than "to_send" because the mail may
// already have left; unsent will not offer them again.
void abandonInterruptedSends(soci::session& sql) {
  execute(sql,
          "UPDATE recurring_invoice_runs SET outcome = 'send_failed', message = :m, updated_at = :u WHERE outcome = "
          "'sending'",
          {std::string("The service stopped while mailing this invoice; send it from the invoice."), nowIso()});
}

}  // namespace vessra::recurring_invoices
