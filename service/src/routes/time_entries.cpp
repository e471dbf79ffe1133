// Booked time: the member's running timer, time entries, weekly timesheets and their locks,
// reports (JSON and CSV) and invoicing unbilled time.
#include <ctime>

#include "app.hpp"
#include "core/calendar.hpp"
#include "domain/invoices.hpp"
#include "domain/money.hpp"
#include "domain/time_billing.hpp"
#include "domain/time_entries.hpp"
#include "domain/wire.hpp"
#include "http/decimal_field.hpp"
#include "pdf/document_pdf.hpp"
#include "routes/projects.hpp"
#include "routes/versions.hpp"

namespace vessra {
namespace {

// The error text in invoiceTime repeats this number by hand, so change both together.
constexpr std::size_t kMaxInvoicedEntries = 500;

// Hours are read as whole hundredths and turned into seconds without floating point, one hundredth
// of an hour being 36 seconds. So 1.5 hours is 150 hundredths and 5400 seconds, and the limits of
// 1 and 2400 give 36 and 86 400 seconds. Hours that are missing or refused both give nullopt.
std::optional<std::int64_t> readSeconds(RequestContext& ctx, FieldReader& f) {
  auto hundredths = money::readDecimal(ctx.body(), f, "hours",
                                       {.scale = 2, .min = 1, .max = 2400, .rangeMessage = "Enter 0.01 to 24 hours."});
  return hundredths ? std::optional<std::int64_t>(*hundredths * 36) : std::nullopt;
}

// Nothing is required here, because an update may send only some fields; addEntry adds its own
// rules. The caller must run f.check() before using the result.
time_entries::EntryFields readEntry(RequestContext& ctx, FieldReader& f) {
  time_entries::EntryFields e;
  e.taskId = f.integer("task_id");
  e.seconds = readSeconds(ctx, f);
  e.workDate = f.date("work_date");
  e.note = f.text("note", {.maxLength = 1000, .multiline = true});
  return e;
}

// A blank parameter counts as not sent. Only digits are accepted, so signs and spaces are refused,
// and a bad value throws at once instead of being gathered in a FieldReader.
std::optional<std::int64_t> queryId(RequestContext& ctx, const std::string& key) {
  std::string v = ctx.query(key);
  if (v.empty()) return std::nullopt;
  // At most 18 digits are let through because the largest 64-bit value has 19, so std::stoll below
  // cannot overflow.
  if (v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
    throw invalidField(key, "The " + key + " must be a whole number.");
  return std::stoll(v);
}

// Parsing serves only as a check, and the text is returned as it was sent. Blank counts as not
// sent.
std::optional<std::string> queryDate(RequestContext& ctx, const std::string& key) {
  std::string v = ctx.query(key);
  if (v.empty()) return std::nullopt;
  if (!calendar::parse(v)) throw invalidField(key, "The " + key + " must be a date written YYYY-MM-DD.");
  return v;
}

void replyEntry(RequestContext& ctx, const time_entries::Entry& e, const std::string& message, int status = 200) {
  ctx.ok({{"entry", toJson(e)}}, message, status);
}

// The server's clock is read as the reply is built and handed to timerJson. An empty timer is a
// valid argument, and resetTimer relies on that.
void replyTimer(RequestContext& ctx, const std::optional<time_entries::Timer>& t, const std::string& message) {
  ctx.ok({{"timer", time_entries::timerJson(t, std::time(nullptr))}}, message);
}

void listEntries(RequestContext& ctx) {
  time_entries::ListFilter filter;
  // A filter left out stays empty. In particular, a missing user_id does not fall back to the
  // caller here, as it does in getWeek.
  filter.userId = queryId(ctx, "user_id");
  filter.taskId = queryId(ctx, "task_id");
  filter.projectId = queryId(ctx, "project_id");
  filter.clientId = queryId(ctx, "client_id");
  filter.from = queryDate(ctx, "from");
  filter.to = queryDate(ctx, "to");
  // Only the exact text "1" turns this on; "true" or "0" leaves it off.
  filter.unbilledOnly = ctx.query("unbilled") == "1";
  auto entries =
      ctx.app.store->read([&](soci::session& sql) { return time_entries::list(sql, ctx.portfolioId, filter); });
  // Started as an array so that a list with no entries is sent as [] and not null.
  json items = json::array();
  for (const auto& e : entries) items.push_back(toJson(e));
  ctx.ok({{"entries", items}}, "Time entries retrieved");
}

void addEntry(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readEntry(ctx, f);
  if (!fields.taskId) f.fail("task_id", "Choose the task the time was spent on.");
  // Refused hours also leave seconds empty, so the f.failed() test avoids adding a second message
  // for the same field. It looks at every earlier error, so an empty body reports only the missing
  // task, and the hours are asked for once the task is given.
  if (!fields.seconds && !f.failed()) f.fail("hours", "Enter the time spent.");
  f.check();
  auto entry = ctx.app.store->write(
      [&](soci::session& sql) { return time_entries::add(sql, ctx.portfolioId, ctx.userId, fields); });
  replyEntry(ctx, entry, "Time booked", 201);
}

void updateEntry(RequestContext& ctx) {
  auto id = ctx.idParam("entry");
  // The entry itself is not used; the call is there so that an unknown id raises its error before
  // the version and the body are judged.
  ctx.app.store->read([&](soci::session& sql) { return time_entries::require(sql, ctx.portfolioId, id); });
  // The version is read before the fields here, the reverse of saving a task, so trouble with it
  // surfaces ahead of any field error.
  auto version = bodyVersion(ctx);
  FieldReader f(ctx);
  auto fields = readEntry(ctx, f);
  f.check();
  auto entry = ctx.app.store->write(
      [&](soci::session& sql) { return time_entries::update(sql, ctx.portfolioId, ctx.userId, id, version, fields); });
  replyEntry(ctx, entry, "Time entry updated");
}

void deleteEntry(RequestContext& ctx) {
  auto id = ctx.idParam("entry");
  ctx.app.store->write([&](soci::session& sql) { time_entries::remove(sql, ctx.portfolioId, ctx.userId, id); });
  ctx.ok(nullptr, "Time entry deleted");
}

void getWeek(RequestContext& ctx) {
  // With no parameters the reply is the caller's own timesheet for today. Either default can be
  // replaced without the other.
  std::string date = queryDate(ctx, "date").value_or(calendar::today());
  std::int64_t userId = queryId(ctx, "user_id").value_or(ctx.userId);
  auto week =
      ctx.app.store->read([&](soci::session& sql) { return time_entries::week(sql, ctx.portfolioId, userId, date); });
  ctx.ok({{"timesheet", week}}, "Timesheet retrieved");
}

// Locks or unlocks one member's week. The user_id in the body is the member whose week it is,
// while ctx.userId is the person acting, and only lockWeek is given the latter.
void changeLock(RequestContext& ctx, bool lock) {
  FieldReader f(ctx);
  auto userId = f.integer("user_id", true);
  auto weekStart = f.date("week_start", true);
  // The optional can hold an empty text, which is refused here so that it does not go on to the
  // domain as a date.
  if (weekStart && weekStart->empty()) f.fail("week_start", "The week start field is required.");
  f.check();
  // The week is read again inside the same write, so the reply shows the timesheet as the change
  // left it. The f.check() above must have passed, since both optionals are dereferenced here.
  auto week = ctx.app.store->write([&](soci::session& sql) {
    if (lock) time_entries::lockWeek(sql, ctx.portfolioId, ctx.userId, *userId, *weekStart);
    else time_entries::unlockWeek(sql, ctx.portfolioId, *userId, *weekStart);
    return time_entries::week(sql, ctx.portfolioId, *userId, *weekStart);
  });
  ctx.ok({{"timesheet", week}}, lock ? "Timesheet locked" : "Timesheet unlocked");
}

void getTimer(RequestContext& ctx) {
  replyTimer(ctx, ctx.app.store->read([&](soci::session& sql) {
    return time_entries::timer(sql, ctx.portfolioId, ctx.userId);
  }),
             "Timer retrieved");
}

// {task_id?, running?}: choose the task, and start (running true) or pause (running false).
void setTimer(RequestContext& ctx) {
  FieldReader f(ctx);
  auto taskId = f.integer("task_id");
  auto running = f.boolean("running");
  f.check();
  auto t = ctx.app.store->write([&](soci::session& sql) {
    // Only an explicit false pauses, and a task_id sent with it is not passed on. Otherwise the
    // task goes to setTimer, with running counted as false when it is missing: {"task_id": 7}
    // chooses task 7 without asking for a start.
    if (running && !*running) return time_entries::pauseTimer(sql, ctx.portfolioId, ctx.userId);
    return time_entries::setTimer(sql, ctx.portfolioId, ctx.userId, taskId, running.value_or(false));
  });
  replyTimer(ctx, t, running ? (*running ? "Timer started" : "Timer paused") : "Timer updated");
}

// Only the note comes from the body; the task and the time are left to the stored timer. The
// status is 201 because the result is a time entry.
void saveTimer(RequestContext& ctx) {
  FieldReader f(ctx);
  auto note = f.text("note", {.maxLength = 1000, .multiline = true});
  f.check();
  auto entry = ctx.app.store->write(
      [&](soci::session& sql) { return time_entries::saveTimer(sql, ctx.portfolioId, ctx.userId, note.value_or("")); });
  replyEntry(ctx, entry, "Time saved to task", 201);
}

void resetTimer(RequestContext& ctx) {
  ctx.app.store->write([&](soci::session& sql) { time_entries::resetTimer(sql, ctx.portfolioId, ctx.userId); });
  // The reply is built from an empty timer without reading the store again.
  replyTimer(ctx, std::nullopt, "Timer reset");
}

void timeReport(RequestContext& ctx) {
  time_billing::ReportQuery q;
  q.group = ctx.query("group").empty() ? "project" : ctx.query("group");
  bool known = false;
  // The allowed names come from time_billing::reportGroups, but the error text lists them by hand
  // and must follow any new group. The check also limits what can reach the file names in the
  // headers below.
  for (const auto& g : time_billing::reportGroups()) known = known || g == q.group;
  if (!known) throw invalidField("group", "The group must be project, client or employee.");
  q.from = queryDate(ctx, "from");
  q.to = queryDate(ctx, "to");
  // The report is built once, before the format is chosen, so JSON, CSV and PDF share the same
  // figures. A format other than csv or pdf falls through to JSON.
  auto report = ctx.app.store->read([&](soci::session& sql) { return time_billing::report(sql, ctx.portfolioId, q); });
  if (ctx.query("format") == "csv") {
    ctx.res.set_header("Content-Disposition", "attachment; filename=\"time-by-" + q.group + ".csv\"");
    ctx.res.set_content(time_billing::reportCsv(report), "text/csv; charset=utf-8");
    // The file has been written straight to the response, so the handler must leave before ctx.ok
    // writes a JSON body.
    return;
  }
  if (ctx.query("format") == "pdf") {
    ctx.res.set_header("Content-Disposition", "attachment; filename=\"time-by-" + q.group + ".pdf\"");
    ctx.res.set_content(pdf::documentPdf(time_billing::reportDocument(report), ctx.app.config.dataDir),
                        "application/pdf");
    return;
  }
  ctx.ok({{"report", report}}, "Time report retrieved");
}

// Unlike the collaborators list, an empty list is refused, because there would be nothing to
// invoice. One bad id refuses the whole request, and a bad list throws before due_date is even
// read, so the two errors never appear together.
void invoiceTime(RequestContext& ctx) {
  const json& body = ctx.body();
  std::vector<std::int64_t> ids;
  bool valid = body.contains("entry_ids") && body["entry_ids"].is_array() && !body["entry_ids"].empty() &&
               body["entry_ids"].size() <= kMaxInvoicedEntries;
  if (valid)
    for (const auto& v : body["entry_ids"]) {
      if (!v.is_number_integer() || v.get<std::int64_t>() <= 0) valid = false;
      else ids.push_back(v.get<std::int64_t>());
    }
  if (!valid) throw invalidField("entry_ids", "Choose between 1 and 500 time entries to invoice.");
  FieldReader f(ctx);
  auto due = f.date("due_date");
  f.check();
  // All the chosen entries go to the domain in one write call, and due is passed on as an optional
  // because the client need not send it.
  auto invoice = ctx.app.store->write(
      [&](soci::session& sql) { return time_billing::invoiceEntries(sql, ctx.portfolioId, ids, due); });
  ctx.ok({{"invoice", invoices::toJson(invoice, calendar::today())}}, "Draft invoice created from unbilled time", 201);
}

void setClientRate(RequestContext& ctx) {
  auto clientId = ctx.idParam("client");
  FieldReader f(ctx);
  // Null and a missing field both leave the rate empty, and an empty rate is passed on just as a
  // number is. This differs from a task's hourly rate, where leaving the field out assigns
  // nothing.
  std::optional<std::int64_t> rate;
  if (!f.isNull("hourly_rate"))
    rate = money::readDecimal(
        ctx.body(), f, "hourly_rate",
        {.scale = 2, .min = 0, .max = 100'000'000, .rangeMessage = "The rate must be between 0 and 1 000 000."});
  f.check();
  // The rate is read back within the same write, so the reply shows what was stored and not what
  // was sent.
  auto stored = ctx.app.store->write([&](soci::session& sql) {
    time_billing::setClientRate(sql, ctx.portfolioId, clientId, rate);
    return time_billing::clientRate(sql, ctx.portfolioId, clientId);
  });
  // No rate is sent as JSON null, which keeps it apart from a rate of zero, a value the limits
  // above allow.
  ctx.ok({{"client_id", clientId}, {"hourly_rate", stored ? json(money::centsText(*stored)) : json(nullptr)}},
         "Hourly rate saved");
}

void getClientRate(RequestContext& ctx) {
  auto clientId = ctx.idParam("client");
  auto stored =
      ctx.app.store->read([&](soci::session& sql) { return time_billing::clientRate(sql, ctx.portfolioId, clientId); });
  ctx.ok({{"client_id", clientId}, {"hourly_rate", stored ? json(money::centsText(*stored)) : json(nullptr)}},
         "Hourly rate retrieved");
}

}  // namespace

// Changing or deleting an entry and resetting the timer need the same TimeEntry.create permission
// as booking time. Reports need TimeEntry.export even when the reply is plain JSON.
void registerTimeRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}";
  routes.portfolio("GET", base + "/timer", "TimeEntry.view", getTimer);
  routes.portfolio("PUT", base + "/timer", "TimeEntry.create", setTimer);
  routes.portfolio("POST", base + "/timer/save", "TimeEntry.create", saveTimer);
  routes.portfolio("DELETE", base + "/timer", "TimeEntry.create", resetTimer);
  routes.portfolio("GET", base + "/time-entries", "TimeEntry.view", listEntries);
  routes.portfolio("POST", base + "/time-entries", "TimeEntry.create", addEntry,
                   {{"task_id", "{task}"}, {"hours", 1.5}, {"note", "Drafting"}});
  routes.portfolio("PATCH", base + "/time-entries/{entry}", "TimeEntry.create", updateEntry);
  routes.portfolio("DELETE", base + "/time-entries/{entry}", "TimeEntry.create", deleteEntry);
  routes.portfolio("GET", base + "/timesheets/week", "TimeEntry.view", getWeek);
  // The small lambdas fix the lock flag, because a route handler takes only the context. Both
  // directions share one permission.
  routes.portfolio("POST", base + "/timesheets/lock", "Timesheet.lock",
                   [](RequestContext& ctx) { changeLock(ctx, true); });
  routes.portfolio("POST", base + "/timesheets/unlock", "Timesheet.lock",
                   [](RequestContext& ctx) { changeLock(ctx, false); });
  routes.portfolio("GET", base + "/time-reports", "TimeEntry.export", timeReport);
  routes.portfolio("POST", base + "/time-entries/invoice", "Invoice.create", invoiceTime);
  routes.portfolio("GET", base + "/clients/{client}/hourly-rate", "Client.view", getClientRate);
  routes.portfolio("PUT", base + "/clients/{client}/hourly-rate", "Client.update", setClientRate);
}

}  // namespace vessra
