/*
 * Reads and writes booked time entries, the week locks that freeze them and the per-member timer
 * that can become an entry. Entry reads go through one column list and one join, then get their
 * lock flag from the locks table, so the flag is worked out at read time and not stored with the
 * entry. Writes check the task, the length, the owner, billing and the week's lock before they
 * touch a row, and adds and edits return the entry as read back. A timer row moves from setTimer
 * through pauseTimer, possibly several times, to saveTimer or resetTimer, which delete it.
 */
#include "domain/time_entries.hpp"

#include <ctime>
#include <map>
#include <set>
#include <utility>

#include "core/calendar.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::time_entries {
namespace {

// Pairs each SQL expression with the Entry field it fills. The prefixes te, t, p, c and u are the
// aliases set in kFrom, so the two must change together. The name expressions fall back to an
// empty string because their tables are left-joined and may give no row. Entry::locked has no
// column here; markLocked fills it.
const RecordColumns<Entry>& columns() {
  static const RecordColumns<Entry> c = {
      {"te.id", &Entry::id},
      {"te.portfolio_id", &Entry::portfolioId},
      {"te.task_id", &Entry::taskId},
      {"te.user_id", &Entry::userId},
      {"t.project_id", &Entry::projectId},
      {"p.client_id", &Entry::clientId},
      {"te.invoice_id", &Entry::invoiceId},
      {"COALESCE(TRIM(u.first_name || ' ' || u.last_name), '')", &Entry::userName},
      {"t.title", &Entry::taskTitle},
      {"COALESCE(p.name, '')", &Entry::projectName},
      {"COALESCE(CASE WHEN c.company <> '' THEN c.company ELSE TRIM(c.first_name || ' ' || c.last_name) END, '')",
       &Entry::clientName},
      {"te.work_date", &Entry::workDate},
      {"te.started_at", &Entry::startedAt},
      {"te.ended_at", &Entry::endedAt},
      {"te.seconds", &Entry::seconds},
      {"te.note", &Entry::note},
      {"te.billed_cents", &Entry::billedCents},
      {"te.created_at", &Entry::createdAt},
      {"te.updated_at", &Entry::updatedAt},
      {"te.version", &Entry::version}};
  return c;
}

// The task is an inner join, so an entry whose task row is gone drops out of every read. Project,
// client and user are left joins, so an entry on a task without a project, or whose user row is
// missing, is still returned. The portfolio is matched at each step from entry to task, project
// and client, which keeps another business's names out of the result.
const std::string kFrom =
    " FROM time_entries te JOIN tasks t ON t.id = te.task_id AND t.portfolio_id = te.portfolio_id"
    " LEFT JOIN projects p ON p.id = t.project_id AND p.portfolio_id = t.portfolio_id"
    " LEFT JOIN clients c ON c.id = p.client_id AND c.portfolio_id = p.portfolio_id"
    " LEFT JOIN users u ON u.id = te.user_id";

// A missing value becomes an explicit JSON null, so the key is present in every object.
json idOrNull(const std::optional<std::int64_t>& id) { return id ? json(*id) : json(nullptr); }
json textOrNull(const std::optional<std::string>& t) { return t ? json(*t) : json(nullptr); }

// The locked weeks of a business, as (member, Monday).
std::set<std::pair<std::int64_t, std::string>> lockedWeeks(soci::session& sql, std::int64_t portfolioId) {
  std::set<std::pair<std::int64_t, std::string>> out;
  // The slots match the selected columns by position: the member as a number, the Monday as text.
  // Both are reused for each row, so the callback has to copy them into the set before the next
  // row arrives.
  std::vector<SqlSlot> into(2);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql, "SELECT user_id, week_start FROM timesheet_locks WHERE portfolio_id = :p", {portfolioId}, into,
             [&] { out.emplace(into[0].number, into[1].text); });
  return out;
}

// Loads the business's locks once and looks each entry up in the set, instead of one query per
// entry. An entry on a Wednesday is looked up under the Monday of that week. An entry without a
// member has no timesheet and counts as unlocked.
void markLocked(soci::session& sql, std::int64_t portfolioId, std::vector<Entry>& entries) {
  auto locks = lockedWeeks(sql, portfolioId);
  for (auto& e : entries) e.locked = e.userId && locks.count({*e.userId, calendar::weekStart(e.workDate)}) ? 1 : 0;
}

ApiError lockedWeek() {
  return ApiError(409, "This week's timesheet is locked. Ask a manager to unlock it to change its entries.");
}

// A task that does not exist and a task of another business give the same answer, so the caller
// cannot tell that a foreign id exists.
void requireTask(soci::session& sql, std::int64_t portfolioId, std::int64_t taskId) {
  if (selectNumber(sql, "SELECT COUNT(*) FROM tasks WHERE id = :t AND portfolio_id = :p", {taskId, portfolioId}) == 0)
    throw invalidField("task_id", "The selected task is not one of yours.");
}

// The upper bound is inclusive: 86400 seconds pass, 86401 and 0 are refused.
void checkSeconds(std::int64_t seconds) {
  if (seconds <= 0 || seconds > kMaxEntrySeconds)
    throw invalidField("hours", "An entry is more than 0 and at most 24 hours.");
}

// The portfolio id travels with the entry id, so the shared record helpers get both for the row
// they are to change.
RowRef row(std::int64_t portfolioId, std::int64_t entryId) {
  return {"time_entries", entryId, portfolioId, "Time entry not found"};
}

// An entry its member may still change: their own, not billed, its week not locked.
Entry requireChangeable(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t entryId) {
  // Throws not found first, for an unknown id or an entry of another business. The lock flag
  // tested below is the one require() has just set.
  Entry e = require(sql, portfolioId, entryId);
  // Ownership is tested before billing and locks, so another member's entry gives 403 whatever its
  // state. An entry with no member belongs to nobody and cannot be changed through here.
  if (!e.userId || *e.userId != userId) throw ApiError(403, "You can change only your own time entries.");
  if (e.invoiceId) throw ApiError(409, "This time has been invoiced and can no longer change.");
  if (e.locked) throw lockedWeek();
  return e;
}

}  // namespace

json toJson(const Entry& e) {
  return {{"id", e.id},
          {"portfolio_id", e.portfolioId},
          {"task_id", e.taskId},
          {"task_title", e.taskTitle},
          {"project_id", idOrNull(e.projectId)},
          {"project_name", e.projectName},
          {"client_id", idOrNull(e.clientId)},
          {"client_name", e.clientName},
          {"user_id", idOrNull(e.userId)},
          {"user_name", e.userName},
          {"work_date", e.workDate},
          {"started_at", textOrNull(e.startedAt)},
          {"ended_at", textOrNull(e.endedAt)},
          {"seconds", e.seconds},
          {"hours", money::scaledNumber((e.seconds * 100 + 1800) / 3600, 2)},
          {"note", e.note},
          {"billed", e.invoiceId.has_value()},
          {"invoice_id", idOrNull(e.invoiceId)},
          {"locked", e.locked != 0},
          {"created_at", e.createdAt},
          {"updated_at", e.updatedAt},
          {"version", e.version}};
}

// Each filter that is set narrows the result further; with none set, the whole business's entries
// come back. Rows are ordered by date and then id, which gives entries of the same day a stable
// order.
std::vector<Entry> list(soci::session& sql, std::int64_t portfolioId, const ListFilter& f) {
  BoundQuery q;
  if (f.userId) q.add("te.user_id = :u", {*f.userId});
  if (f.taskId) q.add("te.task_id = :t", {*f.taskId});
  if (f.projectId) q.add("t.project_id = :pr", {*f.projectId});
  if (f.clientId) q.add("p.client_id = :c", {*f.clientId});
  if (f.from) q.add("te.work_date >= :from", {*f.from});
  if (f.to) q.add("te.work_date <= :to", {*f.to});
  if (f.unbilledOnly) q.add("te.invoice_id IS NULL");
  // The portfolio id goes first because :p is the first placeholder in the statement; the filters'
  // values follow in the order in which their conditions were added.
  SqlValues values = {portfolioId};
  values.insert(values.end(), q.values.begin(), q.values.end());
  auto entries =
      columns().all(sql, kFrom + " WHERE te.portfolio_id = :p" + q.where + " ORDER BY te.work_date, te.id", values);
  markLocked(sql, portfolioId, entries);
  return entries;
}

Entry require(soci::session& sql, std::int64_t portfolioId, std::int64_t entryId) {
  // At most one row can match, but it is kept as a vector so that markLocked can serve both this
  // and list().
  auto entries = columns().all(sql, kFrom + " WHERE te.id = :id AND te.portfolio_id = :p", {entryId, portfolioId});
  if (entries.empty()) throw notFound("Time entry not found");
  markLocked(sql, portfolioId, entries);
  return entries.front();
}

// Task and seconds are required here, although EntryFields leaves them optional for edits. An
// entry added this way has no start or end time; those are set when a timer is saved.
Entry add(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const EntryFields& f) {
  if (!f.taskId) throw invalidField("task_id", "Choose the task the time was spent on.");
  if (!f.seconds) throw invalidField("hours", "Enter the time spent.");
  requireTask(sql, portfolioId, *f.taskId);
  checkSeconds(*f.seconds);
  // A missing and an empty date both mean today. This is settled before the lock check, so the
  // week tested is the one the entry will land in.
  std::string date = f.workDate.value_or("");
  if (date.empty()) date = calendar::today();
  if (weekLocked(sql, portfolioId, userId, date)) throw lockedWeek();
  Columns values;
  values.set("portfolio_id", portfolioId).set("task_id", *f.taskId).set("user_id", userId);
  values.set("work_date", date).set("seconds", *f.seconds).set("note", f.note.value_or(""));
  // The new row is read back by its id so that the caller gets the joined names and the lock flag
  // as well as the stored columns.
  return require(sql, portfolioId, insertRecord(sql, "time_entries", std::move(values)));
}

Entry update(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t entryId,
             std::optional<std::int64_t> version, const EntryFields& f) {
  // This covers the week the entry is in now. A move to another date needs the second lock check
  // below, or time could be shifted out of an open week into a locked one.
  Entry before = requireChangeable(sql, portfolioId, userId, entryId);
  checkVersion(before.version, version, "time entry");
  if (f.taskId) requireTask(sql, portfolioId, *f.taskId);
  if (f.seconds) checkSeconds(*f.seconds);
  if (f.workDate && *f.workDate != before.workDate && weekLocked(sql, portfolioId, userId, *f.workDate))
    throw lockedWeek();
  Columns changes;
  // Fields the caller left out are not written and keep their stored values.
  changes.setIf("task_id", f.taskId).setIf("seconds", f.seconds).setIf("note", f.note);
  // An empty date keeps the stored one here, while in add() it means today.
  if (f.workDate && !f.workDate->empty()) changes.set("work_date", *f.workDate);
  applyVersionedPatch(sql, row(portfolioId, entryId), changes, *version, "time entry");
  return require(sql, portfolioId, entryId);
}

void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t entryId) {
  // Called for its exceptions; the entry it returns is not needed.
  requireChangeable(sql, portfolioId, userId, entryId);
  deleteRecord(sql, row(portfolioId, entryId));
}

bool weekLocked(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& date) {
  // Takes any date of the week, since the date is reduced to its Monday before the comparison.
  // This works because lockWeek stores Mondays only.
  return selectNumber(
             sql, "SELECT COUNT(*) FROM timesheet_locks WHERE portfolio_id = :p AND user_id = :u AND week_start = :w",
             {portfolioId, userId, calendar::weekStart(date)}) > 0;
}

void lockWeek(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t userId,
              const std::string& weekStart) {
  // Membership is checked when locking but not when unlocking, so the lock of someone who has
  // since left the business can still be lifted.
  if (selectNumber(sql, "SELECT COUNT(*) FROM portfolio_members WHERE portfolio_id = :p AND user_id = :u",
                   {portfolioId, userId}) == 0)
    throw invalidField("user_id", "The member is not one of this business's members.");
  // Locking a locked week again changes nothing: the first lock's actor and time stay.
  if (weekLocked(sql, portfolioId, userId, weekStart)) return;
  execute(sql,
          "INSERT INTO timesheet_locks (portfolio_id, user_id, week_start, locked_by, created_at) "
          "VALUES (:p, :u, :w, :by, :at)",
          {portfolioId, userId, calendar::weekStart(weekStart), actorId, nowIso()});
}

// Unlocking a week that is not locked deletes no row and is not an error.
void unlockWeek(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& weekStart) {
  execute(sql, "DELETE FROM timesheet_locks WHERE portfolio_id = :p AND user_id = :u AND week_start = :w",
          {portfolioId, userId, calendar::weekStart(weekStart)});
}

json week(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& date) {
  std::string monday = calendar::weekStart(date);
  // A negative count steps forward: six days after Monday is Sunday.
  std::string sunday = calendar::daysBefore(monday, -6);
  ListFilter filter;
  filter.userId = userId;
  filter.from = monday;
  filter.to = sunday;
  auto entries = list(sql, portfolioId, filter);
  json items = json::array();
  // Entries are summed under their work date, and the days are then read from this map in calendar
  // order.
  std::map<std::string, std::int64_t> perDay;
  std::int64_t total = 0;
  for (const auto& e : entries) {
    items.push_back(toJson(e));
    perDay[e.workDate] += e.seconds;
    total += e.seconds;
  }
  json days = json::array();
  for (int i = 0; i < 7; ++i) {
    std::string day = calendar::daysBefore(monday, -i);
    // Indexing the map with a day that has no entry creates it with 0, so the result lists seven
    // days even for an empty week.
    days.push_back({{"date", day}, {"seconds", perDay[day]}});
  }
  return {{"week_start", monday},  {"week_end", sunday},
          {"user_id", userId},     {"locked", weekLocked(sql, portfolioId, userId, monday)},
          {"entries", items},      {"days", days},
          {"total_seconds", total}};
}

// Seconds from earlier runs plus the present one. With a base of 600 and a start 300 seconds ago
// it gives 900; paused, it gives the base alone. A start later than nowEpoch, as when clocks
// differ, adds 0 and does not eat into the base.
std::int64_t Timer::elapsed(long long nowEpoch) const {
  if (!startedAt) return baseSeconds;
  long long since = nowEpoch - static_cast<long long>(timeFromIso(*startedAt));
  return baseSeconds + (since > 0 ? since : 0);
}

// No timer at all is JSON null, which differs from a paused one, where running is false and the
// base seconds are still shown.
json timerJson(const std::optional<Timer>& t, long long nowEpoch) {
  if (!t) return nullptr;
  return {{"task_id", idOrNull(t->taskId)},      {"task_title", t->taskTitle},
          {"running", t->startedAt.has_value()}, {"started_at", textOrNull(t->startedAt)},
          {"base_seconds", t->baseSeconds},      {"elapsed_seconds", t->elapsed(nowEpoch)},
          {"updated_at", t->updatedAt}};
}

std::optional<Timer> timer(soci::session& sql, std::int64_t portfolioId, std::int64_t userId) {
  static const RecordColumns<Timer> c = {{"rt.task_id", &Timer::taskId},
                                         {"COALESCE(t.title, '')", &Timer::taskTitle},
                                         {"rt.started_at", &Timer::startedAt},
                                         {"rt.base_seconds", &Timer::baseSeconds},
                                         {"rt.updated_at", &Timer::updatedAt}};
  // The task is left-joined, so a timer with no task chosen yet, or whose task is gone, is still
  // found, with an empty title.
  return c.one(sql,
               " FROM running_timers rt LEFT JOIN tasks t ON t.id = rt.task_id AND t.portfolio_id = rt.portfolio_id"
               " WHERE rt.portfolio_id = :p AND rt.user_id = :u",
               {portfolioId, userId});
}

// Handles three cases: choosing a task with no timer row yet, which creates a stopped one;
// changing the task of an existing row; and starting or resuming. With start false a running timer
// keeps running, and its whole elapsed time then counts for the new task.
Timer setTimer(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::optional<std::int64_t> taskId,
               bool start) {
  if (taskId) requireTask(sql, portfolioId, *taskId);
  auto current = timer(sql, portfolioId, userId);
  // Without a task in the call the row's present task stays, so a paused timer can be resumed
  // without naming it again.
  std::optional<std::int64_t> task = taskId ? taskId : (current ? current->taskId : std::nullopt);
  if (start && !task) throw invalidField("task_id", "Select a task to start tracking");
  if (start && current && current->startedAt)
    throw ApiError(409, "The timer is already running (started in another window or on another device).");
  std::string now = nowIso();
  // Starting stamps the present time; otherwise the old start is written back unchanged, null if
  // paused or new.
  SqlValue started = start ? SqlValue(now) : (current ? nullable(current->startedAt) : SqlValue(nullptr));
  if (current) {
    // base_seconds is left out on purpose of this update: a resumed timer goes on from the time
    // its earlier runs gathered.
    execute(sql,
            "UPDATE running_timers SET task_id = :t, started_at = :s, updated_at = :at"
            " WHERE portfolio_id = :p AND user_id = :u",
            {nullable(task), started, now, portfolioId, userId});
  } else {
    // Two windows starting at once: the key lets one row in, and the other is told it runs.
    long long inserted = execute(sql,
                                 "INSERT INTO running_timers (portfolio_id, user_id, task_id, started_at, base_seconds,"
                                 " updated_at) VALUES (:p, :u, :t, :s, 0, :at) ON CONFLICT DO NOTHING",
                                 {portfolioId, userId, nullable(task), started, now});
    if (inserted == 0)
      throw ApiError(409, "The timer is already running (started in another window or on another device).");
  }
  return *timer(sql, portfolioId, userId);
}

// Folds the current run into base_seconds and clears the start, so the elapsed time is the same
// just before and just after. A base of 600 and a run of 300 seconds become a base of 900 with no
// start.
Timer pauseTimer(soci::session& sql, std::int64_t portfolioId, std::int64_t userId) {
  auto current = timer(sql, portfolioId, userId);
  if (!current || !current->startedAt) throw ApiError(409, "The timer is not running.");
  std::time_t now = std::time(nullptr);
  // Only the run that was read is paused: a pause racing another pause adds its time once.
  long long changed = execute(sql,
                              "UPDATE running_timers SET base_seconds = :b, started_at = NULL, updated_at = :at"
                              " WHERE portfolio_id = :p AND user_id = :u AND started_at = :s",
                              {current->elapsed(now), isoFromTime(now), portfolioId, userId, *current->startedAt});
  // No row changed means the run that was read has ended or been restarted in the meantime, so
  // nothing was added to the base.
  if (changed == 0) throw ApiError(409, "The timer was changed elsewhere. Reload to see it.");
  return *timer(sql, portfolioId, userId);
}

// Discards the timed seconds without booking them; with no timer row it does nothing.
void resetTimer(soci::session& sql, std::int64_t portfolioId, std::int64_t userId) {
  execute(sql, "DELETE FROM running_timers WHERE portfolio_id = :p AND user_id = :u", {portfolioId, userId});
}

// Works on a running or a paused timer, since elapsed() covers both. The checks on task and length
// come before the delete, so a timer refused by them keeps its time.
Entry saveTimer(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& note) {
  auto current = timer(sql, portfolioId, userId);
  if (!current) throw ApiError(409, "There is no timed work left to save: it was saved or reset elsewhere.");
  if (!current->taskId) throw invalidField("task_id", "Select a task to save time against");
  std::time_t now = std::time(nullptr);
  std::int64_t seconds = current->elapsed(now);
  if (seconds <= 0) throw invalidField("seconds", "Nothing to save yet");
  // The row read is the row cleared: a save racing another save or a pause books nothing twice.
  long long cleared = execute(sql,
                              "DELETE FROM running_timers WHERE portfolio_id = :p AND user_id = :u AND updated_at = :at"
                              " AND base_seconds = :b",
                              {portfolioId, userId, current->updatedAt, current->baseSeconds});
  if (cleared == 0) throw ApiError(409, "There is no timed work left to save: it was saved or reset elsewhere.");
  // The entry is dated by going back from now by the elapsed time: one hour saved at 00:30 belongs
  // to the day before. The comparison keeps the result from going below the epoch.
  std::string date = calendar::dateAt(now - (seconds < now ? seconds : 0));
  if (weekLocked(sql, portfolioId, userId, date)) throw lockedWeek();
  // A timer left running is cut to the longest entry allowed: 30 hours are booked as 24, and the
  // rest is dropped.
  std::int64_t booked = seconds > kMaxEntrySeconds ? kMaxEntrySeconds : seconds;
  Columns values;
  values.set("portfolio_id", portfolioId).set("task_id", *current->taskId).set("user_id", userId);
  values.set("work_date", date).set("seconds", booked).set("note", note);
  // The start is counted back from the save by the booked seconds, so end minus start equals the
  // seconds even if there were pauses. It is therefore not the moment the timer was first started.
  values.set("started_at", isoFromTime(now - booked)).set("ended_at", isoFromTime(now));
  return require(sql, portfolioId, insertRecord(sql, "time_entries", std::move(values)));
}

}  // namespace vessra::time_entries
