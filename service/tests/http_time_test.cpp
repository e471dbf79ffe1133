// Booked time over HTTP: entries from several places all count, the one running timer per
// member that a second window cannot book twice, weekly locks, invoicing unbilled time once,
// reports, and the project dates that must be in order.
#include "core/calendar.hpp"
#include "domain/tasks.hpp"
#include "domain/time_entries.hpp"
#include "families.hpp"
#include "store/migrations.hpp"
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

class TimeTest : public ServiceTest {};

// A signed-in user paired with the portfolio it acts in. The portfolio id is kept as text for
// building paths, the user id as a number for JSON bodies and SQL. The pair need not be the user's
// own business: joinAsEditor combines one member's token with another business's portfolio.
struct Business {
  std::string token, portfolio;
  long long userId = 0;
  std::string base() const { return "/portfolios/" + portfolio; }
};

// Throws if the reply holds no numeric user id, so a test does not go on with a half-filled
// Business.
Business signUp(ServiceProcess& s, const std::string& email, const std::string& company) {
  json data = registerUser(s, email, company);
  return {accessToken(data), data["portfolio"]["id"].dump(), data["user"]["id"].get<long long>()};
}

// `member` joins `to` as an editor and works there with its own token.
Business joinAsEditor(ServiceProcess& s, const Business& to, const Business& member) {
  // The membership row goes straight into the running service's database through a second Store,
  // without any HTTP call. created_at is mere filler.
  Store store(s.database(), 1);
  // The id is text for paths but has to be bound as a number. soci::use refers to the variable
  // rather than to a copy, so both ids are locals that outlive the statement.
  long long portfolio = std::stoll(to.portfolio);
  long long user = member.userId;
  store.write([&](soci::session& sql) {
    sql << "INSERT INTO portfolio_members (portfolio_id, user_id, role, created_at) VALUES (:p, :u, 'editor', 'x')",
        soci::use(portfolio), soci::use(user);
  });
  // The member's existing token is handed on, so the tests count on the new role applying without
  // another login.
  return {member.token, to.portfolio, member.userId};
}

// Posts and returns the record found under `key` in the reply's data. The check does not stop the
// test, because a fatal gtest assertion cannot be used in a function that returns a value; after a
// failed create the caller goes on with whatever is there, usually null.
json created(ServiceProcess& s, const std::string& path, const json& body, const std::string& token,
             const std::string& key) {
  auto r = s.post(path, body, token);
  EXPECT_EQ(r.status, 201) << path << " " << r.raw;
  return r.body["data"][key];
}

// Leaves the status to the caller, since the tests use it for refusals (409, 422) as well as for
// successes.
Reply put(ServiceProcess& s, const std::string& path, const json& body, const std::string& token) {
  return s.send("PUT", path, body.dump(), token);
}

// Reads the task afresh from the service, so hours booked since an earlier reply are included.
json taskOf(ServiceProcess& s, const Business& b, const std::string& id) {
  return s.get(b.base() + "/tasks/" + id, b.token).body["data"]["task"];
}

TEST_F(TimeTest, TimeBookedFromTwoPlacesAddsUpAndAStaleBoardSaveKeepsIt) {
  ServiceProcess s;
  Business a = signUp(s, "a@example.com", "A Co");
  json task = created(s, a.base() + "/tasks", {{"title", "Payroll close"}}, a.token, "task");
  std::string id = task["id"].dump();
  // Hours may come as a number or as decimal text: 1.5 and "0.75" must add up to 2.25 on the task.
  created(s, a.base() + "/time-entries", {{"task_id", task["id"]}, {"hours", 1.5}}, a.token, "entry");
  created(s, a.base() + "/time-entries", {{"task_id", task["id"]}, {"hours", "0.75"}, {"note", "Tab two"}}, a.token,
          "entry");
  EXPECT_EQ(taskOf(s, a, id)["actual_hours"], 2.25);
  // The board's copy still says 0 booked hours; its status drop names them, and they stay booked.
  auto drop = s.patch(a.base() + "/tasks/" + id + "/status",
                      {{"status", "in_progress"}, {"actual_hours", 0}, {"version", task["version"]}}, a.token);
  // The version sent was read before the two bookings. Getting 200 means that booking time does
  // not make a board's copy of the task stale.
  ASSERT_EQ(drop.status, 200) << drop.raw;
  EXPECT_EQ(drop.body["data"]["task"]["actual_hours"], 2.25);
  // The general edit must ignore actual_hours as the status drop did: the 1 sent here leaves 2.25.
  // It takes the version from the drop's reply, because the drop was itself a change to the task.
  auto edit = s.patch(a.base() + "/tasks/" + id,
                      {{"actual_hours", 1}, {"version", drop.body["data"]["task"]["version"]}}, a.token);
  EXPECT_EQ(edit.body["data"]["task"]["actual_hours"], 2.25);

  // Entries a member may not book: on another business's task, nothing, or a day's worth and more.
  Business b = signUp(s, "b@example.com", "B Co");
  json theirs = created(s, b.base() + "/tasks", {{"title", "Theirs"}}, b.token, "task");
  // One body per reason to refuse: a task of another portfolio, hours left out, zero hours, and
  // 24.5 hours in one entry. Each element is spelled out as json so that the loop can deduce the
  // type of the braced list.
  for (const json& body :
       {json{{"task_id", theirs["id"]}, {"hours", 1}}, json{{"task_id", task["id"]}},
        json{{"task_id", task["id"]}, {"hours", 0}}, json{{"task_id", task["id"]}, {"hours", 24.5}}}) {
    auto r = s.post(a.base() + "/time-entries", body, a.token);
    EXPECT_EQ(r.status, 422) << body.dump() << r.raw;
  }
  // The total is still 1.5 + 0.75, so no refused entry was booked on the way to its 422.
  EXPECT_EQ(taskOf(s, a, id)["actual_hours"], 2.25);
}

TEST_F(TimeTest, TheRunningTimerIsOneForEveryWindowAndIsBookedOnce) {
  ServiceProcess s;
  Business a = signUp(s, "a@example.com", "A Co");
  json task = created(s, a.base() + "/tasks", {{"title", "VAT201"}}, a.token, "task");
  EXPECT_TRUE(s.get(a.base() + "/timer", a.token).body["data"]["timer"].is_null());
  // With no timer yet there is no task to fall back on, so starting one has to name it.
  EXPECT_EQ(put(s, a.base() + "/timer", {{"running", true}}, a.token).status, 422);  // no task chosen

  auto started = put(s, a.base() + "/timer", {{"task_id", task["id"]}, {"running", true}}, a.token);
  ASSERT_EQ(started.status, 200) << started.raw;
  // A second window sees the same running timer and cannot start another.
  json seen = s.get(a.base() + "/timer", a.token).body["data"]["timer"];
  EXPECT_EQ(seen["running"], true);
  EXPECT_EQ(seen["task_id"], task["id"]);
  EXPECT_EQ(seen["task_title"], "VAT201");
  // Even the same task is refused while the timer runs; a repeated start must not reset the clock.
  EXPECT_EQ(put(s, a.base() + "/timer", {{"task_id", task["id"]}, {"running", true}}, a.token).status, 409);

  // An hour on the clock: the first save books it, the second window's save finds nothing.
  {
    // The start is moved back an hour instead of waiting. The update needs no WHERE, as this test
    // has started a single timer, and the block closes this Store before the service is asked
    // again.
    Store store(s.database(), 1);
    std::string hourAgo = isoAfter(std::chrono::hours(-1));
    store.write([&](soci::session& sql) {
      sql << "UPDATE running_timers SET started_at = :s, updated_at = :u", soci::use(hourAgo), soci::use(hourAgo);
    });
  }
  auto saved = s.post(a.base() + "/timer/save", json::object(), a.token);
  ASSERT_EQ(saved.status, 201) << saved.raw;
  // The clock runs on between the backdating and the save, so a few seconds above 3600 are
  // allowed.
  EXPECT_NEAR(saved.body["data"]["entry"]["seconds"].get<double>(), 3600, 5);
  // The first save removed the timer along with booking it, so the second finds nothing to book
  // and adds no second entry.
  EXPECT_EQ(s.post(a.base() + "/timer/save", json::object(), a.token).status, 409);
  EXPECT_TRUE(s.get(a.base() + "/timer", a.token).body["data"]["timer"].is_null());
  // Exact equality holds despite those extra seconds: task hours are kept in hundredths, and one
  // hundredth is 36 seconds.
  EXPECT_EQ(taskOf(s, a, task["id"].dump())["actual_hours"], 1.0);
  EXPECT_EQ(s.get(a.base() + "/time-entries?task_id=" + task["id"].dump(), a.token).body["data"]["entries"].size(), 1u);

  // Pausing keeps the time counted so far; a reset drops it.
  put(s, a.base() + "/timer", {{"task_id", task["id"]}, {"running", true}}, a.token);
  // Pausing needs no task_id, because the timer keeps the one it was started with.
  auto paused = put(s, a.base() + "/timer", {{"running", false}}, a.token);
  ASSERT_EQ(paused.status, 200) << paused.raw;
  EXPECT_EQ(paused.body["data"]["timer"]["running"], false);
  // Pausing a timer that is already paused is a conflict, not a silent success.
  EXPECT_EQ(put(s, a.base() + "/timer", {{"running", false}}, a.token).status, 409);
  EXPECT_EQ(s.del(a.base() + "/timer", a.token).status, 200);
  // The reset threw away the paused time too, so there is nothing left to save.
  EXPECT_EQ(s.post(a.base() + "/timer/save", json::object(), a.token).status, 409);
}

TEST_F(TimeTest, ALockedWeekRefusesItsEntriesChangesAndOnlyOwnEntriesChange) {
  ServiceProcess s;
  Business owner = signUp(s, "owner@example.com", "A Co");
  Business editor = joinAsEditor(s, owner, signUp(s, "editor@example.com", "E Co"));
  json task = created(s, owner.base() + "/tasks", {{"title", "EMP201"}}, owner.token, "task");
  // 30 December 2026 is a Wednesday, inside the week that is locked below.
  json mine = created(s, editor.base() + "/time-entries",
                      {{"task_id", task["id"]}, {"hours", 2}, {"work_date", "2026-12-30"}}, editor.token, "entry");
  std::string entryPath = owner.base() + "/time-entries/" + mine["id"].dump();

  // Someone else's entry is not theirs to change, manager or not.
  EXPECT_EQ(s.patch(entryPath, {{"hours", 3}, {"version", mine["version"]}}, owner.token).status, 403);
  // An editor does not lock weeks.
  EXPECT_EQ(s.post(owner.base() + "/timesheets/lock", {{"user_id", editor.userId}, {"week_start", "2026-12-28"}},
                   editor.token)
                .status,
            403);
  // The owner locks the week by any of its days; the week runs Monday 28 December to Sunday 3 January.
  auto locked = s.post(owner.base() + "/timesheets/lock", {{"user_id", editor.userId}, {"week_start", "2027-01-01"}},
                       owner.token);
  ASSERT_EQ(locked.status, 200) << locked.raw;
  // 1 January 2027 is a Friday; going back four days gives Monday 28 December, across the turn of
  // the year.
  EXPECT_EQ(locked.body["data"]["timesheet"]["week_start"], "2026-12-28");
  EXPECT_EQ(locked.body["data"]["timesheet"]["locked"], true);
  // The single entry of 2 hours is 2 * 3600 = 7200 seconds.
  EXPECT_EQ(locked.body["data"]["timesheet"]["total_seconds"], 7200);

  // The same request with the same version succeeds after the unlock below, so the 409 is due to
  // the lock alone, and a refused change must leave the version as it was.
  EXPECT_EQ(s.patch(entryPath, {{"hours", 3}, {"version", mine["version"]}}, editor.token).status, 409);
  EXPECT_EQ(s.del(entryPath, editor.token).status, 409);
  // Sunday 3 January is the last locked day; Monday 4 January, used next, is the first open one.
  EXPECT_EQ(s.post(editor.base() + "/time-entries",
                   {{"task_id", task["id"]}, {"hours", 1}, {"work_date", "2027-01-03"}}, editor.token)
                .status,
            409);
  // Another week stays open, and moving an entry into the locked week is refused too.
  json next = created(s, editor.base() + "/time-entries",
                      {{"task_id", task["id"]}, {"hours", 1}, {"work_date", "2027-01-04"}}, editor.token, "entry");
  // The lock is checked for the day an entry moves to as well as for the day it is on; otherwise
  // time could be slipped into a closed week.
  EXPECT_EQ(s.patch(owner.base() + "/time-entries/" + next["id"].dump(),
                    {{"work_date", "2027-01-03"}, {"version", next["version"]}}, editor.token)
                .status,
            409);

  auto week =
      s.get(owner.base() + "/timesheets/week?date=2026-12-31&user_id=" + std::to_string(editor.userId), owner.token);
  // One entry only: the refused booking on 3 January left nothing behind, and the one on 4 January
  // belongs to the next week.
  EXPECT_EQ(week.body["data"]["timesheet"]["entries"].size(), 1u);
  EXPECT_EQ(week.body["data"]["timesheet"]["entries"][0]["locked"], true);

  // The reply is not checked here, but the edit that follows can succeed only if the unlock took
  // effect.
  s.post(owner.base() + "/timesheets/unlock", {{"user_id", editor.userId}, {"week_start", "2026-12-28"}}, owner.token);
  auto edited = s.patch(entryPath, {{"hours", 3}, {"version", mine["version"]}}, editor.token);
  ASSERT_EQ(edited.status, 200) << edited.raw;
  EXPECT_EQ(edited.body["data"]["entry"]["seconds"], 10800);
  EXPECT_EQ(s.del(entryPath, editor.token).status, 200);
}

TEST_F(TimeTest, UnbilledTimeBecomesOneDraftInvoiceOnce) {
  ServiceProcess s;
  Business a = signUp(s, "a@example.com", "A Co");
  json client = created(s, a.base() + "/clients", {{"first_name", "Thandi"}, {"last_name", "M"}, {"company", "Acme"}},
                        a.token, "client");
  // Money is accepted as text ("450.00") or as a number (2000) and is served as text with two
  // decimals.
  json project = created(s, a.base() + "/projects",
                         {{"name", "Audit"}, {"client_id", client["id"]}, {"hourly_rate", "450.00"}, {"budget", 2000}},
                         a.token, "project");
  EXPECT_EQ(project["hourly_rate"], "450.00");
  json plain =
      created(s, a.base() + "/tasks", {{"title", "Fieldwork"}, {"project_id", project["id"]}}, a.token, "task");
  json senior = created(s, a.base() + "/tasks",
                        {{"title", "Review"}, {"project_id", project["id"]}, {"hourly_rate", 900}}, a.token, "task");
  json loose = created(s, a.base() + "/tasks", {{"title", "No project"}}, a.token, "task");
  json e1 = created(s, a.base() + "/time-entries", {{"task_id", plain["id"]}, {"hours", 1.5}}, a.token, "entry");
  json e2 = created(s, a.base() + "/time-entries", {{"task_id", senior["id"]}, {"hours", 0.25}}, a.token, "entry");
  json e3 = created(s, a.base() + "/time-entries", {{"task_id", loose["id"]}, {"hours", 1}}, a.token, "entry");

  // Time with no client to bill spoils the whole request, and nothing is billed.
  auto mixed = s.post(a.base() + "/time-entries/invoice", {{"entry_ids", {e1["id"], e3["id"]}}}, a.token);
  // e1 could be billed alone, but e3's task has no project and so no client. All three entries
  // must still be unbilled afterwards, which shows that e1 was not billed on its own.
  EXPECT_EQ(mixed.status, 422) << mixed.raw;
  EXPECT_EQ(s.get(a.base() + "/time-entries?unbilled=1", a.token).body["data"]["entries"].size(), 3u);

  // 1.5 h at R450 (the project's rate) = R675.00; 0.25 h at R900 (the task's own) = R225.00.
  auto made = s.post(a.base() + "/time-entries/invoice", {{"entry_ids", {e1["id"], e2["id"]}}}, a.token);
  ASSERT_EQ(made.status, 201) << made.raw;
  json invoice = made.body["data"]["invoice"];
  EXPECT_EQ(invoice["status"], "draft");
  EXPECT_EQ(invoice["client_id"], client["id"]);
  EXPECT_EQ(invoice["subtotal"], "900.00") << invoice.dump();
  // Time already billed is a conflict (409), unlike time that cannot be billed at all (422).
  EXPECT_EQ(s.post(a.base() + "/time-entries/invoice", {{"entry_ids", {e2["id"]}}}, a.token).status, 409);
  json unbilled = s.get(a.base() + "/time-entries?unbilled=1", a.token).body["data"]["entries"];
  ASSERT_EQ(unbilled.size(), 1u);
  EXPECT_EQ(unbilled[0]["id"], e3["id"]);
  // Billed time no longer changes.
  EXPECT_EQ(s.del(a.base() + "/time-entries/" + e1["id"].dump(), a.token).status, 409);

  // The report by project sets the billed amount against the budget: R900 of R2000 is 45 %.
  json report = s.get(a.base() + "/time-reports?group=project", a.token).body["data"]["report"];
  ASSERT_EQ(report["rows"].size(), 2u) << report.dump();
  // The other row holds the hour without a project. The row is picked by name so that the test
  // does not depend on their order.
  json audit = report["rows"][1]["name"] == "Audit" ? report["rows"][1] : report["rows"][0];
  EXPECT_EQ(audit["hours"], "1.75");
  EXPECT_EQ(audit["billed_amount"], "900.00");
  EXPECT_EQ(audit["actual_amount"], "900.00");
  EXPECT_EQ(audit["budget"], "2000.00");
  EXPECT_EQ(audit["budget_used_percent"], 45);
  // The total includes the hour without a project: 1.5 + 0.25 + 1 = 2.75.
  EXPECT_EQ(report["total_hours"], "2.75");
  auto csv = s.get(a.base() + "/time-reports?group=client&format=csv", a.token);
  // The client's row is named by the company, not by the contact person.
  EXPECT_NE(csv.raw.find("\"Acme\",1.75,0.00,900.00"), std::string::npos) << csv.raw;
  EXPECT_EQ(s.get(a.base() + "/time-reports?group=planet", a.token).status, 422);
  auto pdf = s.get(a.base() + "/time-reports?group=employee&format=pdf", a.token);
  EXPECT_EQ(pdf.status, 200);
  // rfind with position 0 can match only at the very start, so this checks the prefix of the raw
  // PDF bytes.
  EXPECT_EQ(pdf.raw.rfind("%PDF-", 0), 0u);

  // A client's own rate bills time on a project that names none.
  json other =
      created(s, a.base() + "/projects", {{"name", "Retainer"}, {"client_id", client["id"]}}, a.token, "project");
  json call = created(s, a.base() + "/tasks", {{"title", "Call"}, {"project_id", other["id"]}}, a.token, "task");
  json e4 = created(s, a.base() + "/time-entries", {{"task_id", call["id"]}, {"hours", 2}}, a.token, "entry");
  // Neither the task, the project nor the client has a rate yet. The refusal leaves e4 unbilled,
  // so the same entry can be invoiced once the client has one.
  EXPECT_EQ(s.post(a.base() + "/time-entries/invoice", {{"entry_ids", {e4["id"]}}}, a.token).status, 422);
  auto rate = put(s, a.base() + "/clients/" + client["id"].dump() + "/hourly-rate", {{"hourly_rate", "300"}}, a.token);
  EXPECT_EQ(rate.body["data"]["hourly_rate"], "300.00") << rate.raw;
  // Unbilled time counts at its rate today: 2 h at R300.
  json byProject = s.get(a.base() + "/time-reports?group=project", a.token).body["data"]["report"];
  // 900.00 already invoiced plus 2 * 300 = 600.00 gives 1500.00; the hour without a project has no
  // rate and adds nothing.
  EXPECT_EQ(byProject["total_actual"], "1500.00") << byProject.dump();
  auto byClientRate = s.post(a.base() + "/time-entries/invoice", {{"entry_ids", {e4["id"]}}}, a.token);
  ASSERT_EQ(byClientRate.status, 201) << byClientRate.raw;
  EXPECT_EQ(byClientRate.body["data"]["invoice"]["subtotal"], "600.00");
}

TEST_F(TimeTest, AProjectEndsNoEarlierThanItStartsAndItsProgressFollowsItsTasks) {
  ServiceProcess s;
  Business a = signUp(s, "a@example.com", "A Co");
  auto backwards = s.post(a.base() + "/projects",
                          {{"name", "Backwards"}, {"start_date", "2027-03-01"}, {"end_date", "2027-02-01"}}, a.token);
  EXPECT_EQ(backwards.status, 422);
  // The error is filed under end_date, so a form can show it at that field.
  EXPECT_TRUE(backwards.body["errors"].contains("end_date")) << backwards.raw;
  json project = created(s, a.base() + "/projects", {{"name", "P"}, {"start_date", "2027-03-01"}}, a.token, "project");
  std::string path = a.base() + "/projects/" + project["id"].dump();
  // The stored start counts when only the end is sent.
  EXPECT_EQ(s.patch(path, {{"end_date", "2027-02-28"}, {"version", project["version"]}}, a.token).status, 422);
  // Ending on the day it starts is allowed. The version is reused because the refused change
  // before it did not touch the project.
  EXPECT_EQ(s.patch(path, {{"end_date", "2027-03-01"}, {"version", project["version"]}}, a.token).status, 200);

  // No percentage is sent: a completed task counts as 100 by its status.
  created(s, a.base() + "/tasks", {{"title", "Done"}, {"project_id", project["id"]}, {"status", "completed"}}, a.token,
          "task");
  created(s, a.base() + "/tasks", {{"title", "Half"}, {"project_id", project["id"]}, {"completion_percentage", 25}},
          a.token, "task");
  // (100 + 25) / 2 = 62.5, rounded half-up.
  EXPECT_EQ(s.get(path, a.token).body["data"]["project"]["progress_percentage"], 63);
}

TEST_F(TimeTest, ARecurringTaskIsMadeOncePerPeriodAcrossRestarts) {
  // The first seven characters of the date are its year and month, the form in which periods are
  // written. Any day of the month is on or after the 1st, so with no lead days the test holds
  // whatever day it runs.
  std::string month = calendar::today().substr(0, 7);
  ServiceProcess s;
  Business a = signUp(s, "a@example.com", "A Co");
  // Due on the 1st of this month: this month's task is there now, next month's not yet.
  auto made =
      s.post(a.base() + "/task-recurrences",
             {{"title", "Submit EMP201"}, {"day_of_month", 1}, {"first_period", month}, {"lead_days", 0}}, a.token);
  ASSERT_EQ(made.status, 201) << made.raw;
  EXPECT_EQ(made.body["data"]["recurrence"]["current_period"], month);
  // The refused recurrence must not leave a task either, as the lists below expect exactly one.
  EXPECT_EQ(s.post(a.base() + "/task-recurrences", {{"title", "VAT201"}, {"day_of_month", 32}}, a.token).status, 422);
  // The reply is not used. Listing once before the second start means that a task made again on a
  // later start or listing would show up as a duplicate below.
  s.get(a.base() + "/tasks", a.token);

  // A second start on the same database (a restart) lists the same one task.
  ServiceProcess again({{}, {"--db", s.database(), "--data", s.dataDir().string()}});
  auto listed = again.get(a.base() + "/tasks", a.token);
  ASSERT_EQ(listed.status, 200) << listed.raw;
  json tasks = listed.body["data"]["tasks"];
  ASSERT_EQ(tasks.size(), 1u) << tasks.dump();
  EXPECT_EQ(tasks[0]["title"], "Submit EMP201 (" + month + ")");
  EXPECT_EQ(tasks[0]["due_date"], month + "-01");
  EXPECT_EQ(s.get(a.base() + "/tasks", a.token).body["data"]["tasks"].size(), 1u);
}

// Hours booked before time entries existed become one entry per task, and the task's hours stay.
TEST_F(TimeTest, HoursBookedBeforeTimeEntriesAreKeptAsEntries) {
  auto folder = makeTempDir("vessra-time-upgrade");
  Store store((folder / "old.db").string(), 1);
  std::vector<Migration> before;
  // Relies on migrations() being in order: everything ahead of the named step gives the schema as
  // it was just before time entries. The name must match exactly, or every step would be taken.
  for (const auto& m : migrations()) {
    if (m.name == "0029_time_entries") break;
    before.push_back(m);
  }
  store.migrate(before);
  store.write([](soci::session& sql) {
    sql << "INSERT INTO users (id, email, created_at, updated_at) VALUES (1, 'a@example.com', 'x', 'x')";
    sql << "INSERT INTO portfolios (id, name, created_at, updated_at) VALUES (1, 'A Co', 'x', 'x')";
    // 150 hundredths are 1.5 hours. The two stamps fall on different UTC dates, so the check on
    // workDate below can tell which day the entry gets.
    sql << "INSERT INTO tasks (id, portfolio_id, title, actual_hundredths, created_by, created_at, updated_at)"
           " VALUES (1, 1, 'Booked', 150, 1, '2026-11-30T23:00:00Z', '2026-12-01T08:00:00Z')";
    // A task without booked hours, which must not gain an empty entry.
    sql << "INSERT INTO tasks (id, portfolio_id, title, created_at, updated_at) VALUES (2, 1, 'Idle', 'x', 'x')";
  });
  // The full list is passed, but steps already recorded as applied are skipped, so only those from
  // 0029 on run against the old rows.
  store.migrate(migrations());
  // A failing ASSERT inside the lambda leaves only the lambda, so the temporary folder is still
  // removed.
  store.read([](soci::session& sql) {
    EXPECT_EQ(tasks::require(sql, 1, 1).actualHundredths(), 150);
    EXPECT_EQ(tasks::require(sql, 1, 2).actualHundredths(), 0);
    auto entries = time_entries::list(sql, 1, {});
    ASSERT_EQ(entries.size(), 1u);
    // 150 hundredths * 36 seconds = 5400 seconds, booked to the task's creator.
    EXPECT_EQ(entries[0].seconds, 5400);
    EXPECT_EQ(entries[0].userId, 1);
    // 1 December, although created_at still reads 30 November in UTC.
    EXPECT_EQ(entries[0].workDate, "2026-12-01");
  });
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vessra::test
