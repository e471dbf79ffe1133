// Projects and tasks over HTTP: joined names and recomputed counts, cleared fields, the
// board's single-field changes, collaborators who must be members, notifications, bad input
// at the boundary, and the delete that names its portfolio only in the query.
#include <set>

#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Every test starts a service, signs up one or more businesses and drives projects and tasks over
// HTTP, checking statuses, the fields named in error replies and what a later read shows. signUp
// returns a Business whose token and portfolio the later calls are built from; mixing one
// business's token with another's ids is how separation between them is tested. Memberships are
// written straight into the service's database. Edits to a project or task send back the version
// last read, so their order matters, while collaborator lists go without one.
class WorkTest : public ServiceTest {};

// One signed-up user together with the portfolio that came with the registration. The user id is
// kept for memberships, collaborator lists and the notifications path.
struct Business {
  std::string token, portfolio;
  long long userId = 0;
  std::string base() const { return "/portfolios/" + portfolio; }
};

Business signUp(ServiceProcess& s, const std::string& email, const std::string& company) {
  json data = registerUser(s, email, company);
  return {accessToken(data), data["portfolio"]["id"].dump(), data["user"]["id"].get<long long>()};
}

// Writes to the database that the running service uses, so the membership applies to its next
// request. The role is editor; a test that needs another role changes the row afterwards. The
// portfolio id is parsed into a local because soci::use binds to a variable and reads it when the
// statement runs.
void addMember(ServiceProcess& s, const Business& to, long long userId) {
  Store store(s.database(), 1);
  long long portfolio = std::stoll(to.portfolio);
  store.write([&](soci::session& sql) {
    sql << "INSERT INTO portfolio_members (portfolio_id, user_id, role, created_at) VALUES (:p, :u, 'editor', 'x')",
        soci::use(portfolio), soci::use(userId);
  });
}

// The key names the object inside data, such as "task". A status other than 201 is recorded, but
// the caller still goes on with whatever that key holds, so later failures may follow from this
// one.
json created(ServiceProcess& s, const std::string& path, const json& body, const std::string& token,
             const std::string& key) {
  auto r = s.post(path, body, token);
  EXPECT_EQ(r.status, 201) << r.raw;
  return r.body["data"][key];
}

// Has both a personal name and a company; the project test expects the company as the client's
// name.
json clientOf(ServiceProcess& s, const Business& b) {
  return created(s, b.base() + "/clients", {{"first_name", "Thandi"}, {"last_name", "Mokoena"}, {"company", "Acme"}},
                 b.token, "client");
}

json employeeOf(ServiceProcess& s, const Business& b) {
  return created(s, b.base() + "/employees",
                 {{"first_name", "Sipho"},
                  {"last_name", "Dlamini"},
                  {"email", "sipho@example.co.za"},
                  {"phone", "+27 82 555 0101"},
                  {"position", "Lead"},
                  {"department", "Ops"},
                  {"start_date", "2024-01-15"},
                  {"salary", 20000},
                  {"status", "active"}},
                 b.token, "employee");
}

// The two businesses differ when a member reads notifications in someone else's portfolio: the
// path uses that portfolio, while the id and token are the reader's own.
json notificationsOf(ServiceProcess& s, const Business& in, const Business& user) {
  auto r = s.get(in.base() + "/users/" + std::to_string(user.userId) + "/notifications", user.token);
  EXPECT_EQ(r.status, 200) << r.raw;
  return r.body["data"]["notifications"];
}

TEST_F(WorkTest, ProjectsCarryTheChosenClientAndManagerAndRecomputedCounts) {
  ServiceProcess s;
  Business a = signUp(s, "a@example.com", "A Co");
  Business b = signUp(s, "b@example.com", "B Co");
  json client = clientOf(s, a);
  json manager = employeeOf(s, a);

  // Another business's client or employee is refused, and nothing is created.
  auto foreign = s.post(a.base() + "/projects", {{"name", "X"}, {"client_id", clientOf(s, b)["id"]}}, a.token);
  // The client exists, but in B's portfolio. A reference inside the body gives a 422 that names
  // the field, unlike the 404 given for a record addressed by path.
  EXPECT_EQ(foreign.status, 422) << foreign.raw;
  EXPECT_TRUE(foreign.body["errors"].contains("client_id"));
  EXPECT_EQ(s.get(a.base() + "/projects", a.token).body["data"]["projects"].size(), 0u);

  json project = created(s, a.base() + "/projects",
                         {{"name", "Website"},
                          {"client_id", client["id"]},
                          {"manager_id", manager["id"]},
                          {"deadline", "2020-01-01"},
                          {"budget", 1500.5}},
                         a.token, "project");
  EXPECT_EQ(project["client_name"], "Acme");
  EXPECT_EQ(project["project_manager_name"], "Sipho Dlamini");
  EXPECT_EQ(project["budget"], 1500.5);
  // No status was sent, so this is the default.
  EXPECT_EQ(project["status"], "active");
  std::string path = a.base() + "/projects/" + project["id"].dump();

  // Both tasks are due in 2020, long past, so the overdue count below turns on status alone: the
  // completed one does not count.
  created(s, a.base() + "/tasks", {{"title", "Late"}, {"project_id", project["id"]}, {"due_date", "2020-01-01"}},
          a.token, "task");
  created(s, a.base() + "/tasks",
          {{"title", "Done"}, {"project_id", project["id"]}, {"due_date", "2020-01-01"}, {"status", "completed"}},
          a.token, "task");
  // Read again because the project returned at creation predates its tasks. Of the two, one is
  // completed and one pending, and the pending one is also overdue.
  json read = s.get(path, a.token).body["data"]["project"];
  EXPECT_EQ(read["total_tasks"], 2);
  EXPECT_EQ(read["completed_tasks"], 1);
  EXPECT_EQ(read["pending_tasks"], 1);
  EXPECT_EQ(read["overdue_tasks"], 1);

  // Clearing: null deadline and manager are stored as none.
  auto cleared = s.patch(
      path, {{"deadline", nullptr}, {"manager_id", nullptr}, {"progress_percentage", 40}, {"version", read["version"]}},
      a.token);
  ASSERT_EQ(cleared.status, 200) << cleared.raw;
  EXPECT_TRUE(cleared.body["data"]["project"]["deadline"].is_null());
  EXPECT_TRUE(cleared.body["data"]["project"]["manager_id"].is_null());
  // A field that the patch leaves out keeps its value, whereas one sent as null is cleared.
  EXPECT_EQ(cleared.body["data"]["project"]["client_name"], "Acme");
  // Both refused edits below send this same version, since a refusal does not raise it.
  json version = cleared.body["data"]["project"]["version"];
  // Just past the top of the percentage range; the 40 above was accepted.
  auto tooFar = s.patch(path, {{"progress_percentage", 101}, {"version", version}}, a.token);
  EXPECT_EQ(tooFar.status, 422);
  EXPECT_TRUE(tooFar.body["errors"].contains("progress_percentage")) << tooFar.raw;
  auto nameless = s.patch(path, {{"name", ""}, {"version", version}}, a.token);
  EXPECT_EQ(nameless.status, 422);
  EXPECT_TRUE(nameless.body["errors"].contains("name")) << nameless.raw;
}

TEST_F(WorkTest, DeleteByIdChecksThePortfolioInTheQuery) {
  ServiceProcess s;
  Business a = signUp(s, "a@example.com", "A Co");
  Business b = signUp(s, "b@example.com", "B Co");
  json mine = created(s, a.base() + "/projects", {{"name", "Mine"}}, a.token, "project");
  json theirs = created(s, b.base() + "/projects", {{"name", "Theirs"}}, b.token, "project");
  // This route has no portfolio in its path, so the query has to supply it and the service has to
  // check it against the project.
  std::string theirsPath = "/projects/" + theirs["id"].dump();

  // B's project named with A's portfolio, with B's portfolio, or with none: never deleted by A.
  EXPECT_EQ(s.del(theirsPath + "?portfolio_id=" + a.portfolio, a.token).status, 404);
  // A is not a member of B's portfolio, and naming it correctly gives the same 404 as a wrong or
  // absent one, so the status does not tell A that the project exists.
  EXPECT_EQ(s.del(theirsPath + "?portfolio_id=" + b.portfolio, a.token).status, 404);
  EXPECT_EQ(s.del(theirsPath, a.token).status, 404);
  // Read with B's own token, which shows that the project outlived all three attempts.
  EXPECT_EQ(s.get(b.base() + "/projects/" + theirs["id"].dump(), b.token).status, 200);

  // A viewer of A may not delete; the owner may.
  Business viewer = signUp(s, "v@example.com", "V Co");
  addMember(s, a, viewer.userId);
  {
    // The inner block closes this store before the HTTP calls that follow. addMember inserts an
    // editor, so the role has to be lowered here.
    Store store(s.database(), 1);
    store.write([&](soci::session& sql) {
      // Matches on the user alone, so it would change each membership row of that user, not just
      // the one in A.
      sql << "UPDATE portfolio_members SET role = 'viewer' WHERE user_id = :u", soci::use(viewer.userId);
    });
  }
  // A member without the right gets 403, while an outsider gets 404. The project must survive this
  // call for the owner's delete below to return 200.
  EXPECT_EQ(s.del("/projects/" + mine["id"].dump() + "?portfolio_id=" + a.portfolio, viewer.token).status, 403);
  auto gone = s.del("/projects/" + mine["id"].dump() + "?portfolio_id=" + a.portfolio, a.token);
  EXPECT_EQ(gone.status, 200) << gone.raw;
  EXPECT_EQ(s.get(a.base() + "/projects/" + mine["id"].dump(), a.token).status, 404);
}

TEST_F(WorkTest, BoardChangesCollaboratorsAndNotifications) {
  ServiceProcess s;
  Business a = signUp(s, "a@example.com", "A Co");
  Business member = signUp(s, "m@example.com", "M Co");
  Business stranger = signUp(s, "x@example.com", "X Co");
  addMember(s, a, member.userId);
  json task = created(s, a.base() + "/tasks",
                      {{"title", "Quarterly VAT"},
                       {"due_date", "2025-06-30"},
                       {"tags", json::array({"tax", "tax", "q2"})},
                       {"estimated_hours", 3}},
                      a.token, "task");
  // The repeated tag is dropped and the order of first appearance is kept.
  EXPECT_EQ(task["tags"], json({"tax", "q2"}));
  EXPECT_EQ(task["status"], "todo");
  std::string path = a.base() + "/tasks/" + task["id"].dump();

  // Only members can collaborate; a refused list changes nothing.
  EXPECT_EQ(
      s.patch(path + "/collaborators", {{"user_ids", json::array({member.userId, stranger.userId})}}, a.token).status,
      422);
  // The same member was in the refused list, so a list of one here also shows that the refusal
  // saved neither of its users.
  auto shared = s.patch(path + "/collaborators", {{"user_ids", json::array({member.userId})}}, a.token);
  ASSERT_EQ(shared.status, 200) << shared.raw;
  ASSERT_EQ(shared.body["data"]["task"]["collaborators"].size(), 1u);
  EXPECT_EQ(shared.body["data"]["task"]["collaborators"][0]["id"], member.userId);

  // Sends the version from creation, although collaborators were changed in between: that change
  // does not make the version stale. The status, percentage and hours are saved together in one
  // call.
  auto moved = s.patch(
      path + "/status",
      {{"status", "review"}, {"completion_percentage", 75}, {"actual_hours", 1.5}, {"version", task["version"]}},
      a.token);
  ASSERT_EQ(moved.status, 200) << moved.raw;
  EXPECT_EQ(moved.body["data"]["task"]["status"], "review");
  EXPECT_EQ(moved.body["data"]["task"]["completion_percentage"], 75);

  json inbox = notificationsOf(s, a, member);
  // One notification comes from being added as a collaborator and one from the status change, both
  // made by the owner. The titles are compared as a set, so the order of the inbox does not
  // matter.
  ASSERT_EQ(inbox.size(), 2u) << inbox.dump();
  std::set<std::string> titles = {inbox[0]["title"].get<std::string>(), inbox[1]["title"].get<std::string>()};
  EXPECT_EQ(titles, (std::set<std::string>{"Task assigned", "Task status changed"}));

  // A cleared due date is stored as none.
  json booked = moved.body["data"]["task"];
  // Each board change returns a new version, and the next call has to send it: the move's version
  // goes here, and this reply's version goes into the priority change.
  auto undated = s.patch(path + "/due-date", {{"due_date", nullptr}, {"version", booked["version"]}}, a.token);
  ASSERT_EQ(undated.status, 200) << undated.raw;
  EXPECT_TRUE(undated.body["data"]["task"]["due_date"].is_null());
  EXPECT_EQ(s.patch(path + "/priority", {{"priority", "urgent"}, {"version", undated.body["data"]["task"]["version"]}},
                    a.token)
                .body["data"]["task"]["priority"],
            "urgent");

  // Clearing every collaborator.
  EXPECT_EQ(
      s.patch(path + "/collaborators", {{"user_ids", json::array()}}, a.token).body["data"]["task"]["collaborators"],
      json::array());
}

TEST_F(WorkTest, BadInputIsRefusedAndChangesNothing) {
  ServiceProcess s;
  Business a = signUp(s, "a@example.com", "A Co");
  Business b = signUp(s, "b@example.com", "B Co");
  json task = created(s, a.base() + "/tasks", {{"title", "Keep me"}, {"priority", "low"}}, a.token, "task");
  json foreignProject = created(s, b.base() + "/projects", {{"name", "B's"}}, b.token, "project");
  std::string path = a.base() + "/tasks/" + task["id"].dump();

  // Sent as raw text because the JSON is cut off. Text that cannot be parsed is a 400, while a
  // well-formed body with a bad value is a 422.
  EXPECT_EQ(s.send("PATCH", path, "{\"title\":", a.token).status, 400);
  // The suffix picks the route, empty for the task itself, and the field is the key that the error
  // reply must contain.
  struct Case {
    std::string suffix;
    json body;
    std::string field;
  };
  // Each row breaks one thing: an empty title, text for a number, a negative, a string where a
  // list belongs, another business's project, a status outside the known set ("review" is the
  // accepted word), a number for a priority, a date written day first.
  for (const Case& c : std::vector<Case>{{"", {{"title", ""}}, "title"},
                                         {"", {{"hourly_rate", "abc"}}, "hourly_rate"},
                                         {"", {{"estimated_hours", -1}}, "estimated_hours"},
                                         {"", {{"tags", "tax"}}, "tags"},
                                         {"", {{"project_id", foreignProject["id"]}}, "project_id"},
                                         {"", {{"completion_percentage", "half"}}, "completion_percentage"},
                                         {"/status", {{"status", "in_review"}}, "status"},
                                         {"/priority", {{"priority", 3}}, "priority"},
                                         {"/due-date", {{"due_date", "30/06/2025"}}, "due_date"},
                                         {"/collaborators", {{"user_ids", "1"}}, "user_ids"}}) {
    json body = c.body;
    // Added to each body so that the refusal is about the field under test and not about a missing
    // version. The same version serves all the rows, as none of them is saved.
    body["version"] = task["version"];
    auto r = s.patch(path + c.suffix, body, a.token);
    EXPECT_EQ(r.status, 422) << c.body.dump() << r.raw;
    EXPECT_TRUE(r.body["errors"].contains(c.field)) << c.body.dump() << r.raw;
  }
  // Read once after all the rows, so a change let through by any of them in these fields would
  // show here.
  json after = s.get(path, a.token).body["data"]["task"];
  EXPECT_EQ(after["title"], "Keep me");
  EXPECT_EQ(after["priority"], "low");
  EXPECT_EQ(after["tags"], json::array());

  // Another business's task is not found, whatever the body.
  EXPECT_EQ(s.patch(path + "/status", {{"status", "completed"}}, b.token).status, 404);
  // The id is A's but the path is B's, and the status is invalid as well. A 404 instead of a 422
  // shows that the task is looked up within the portfolio before the body is judged.
  EXPECT_EQ(s.patch(b.base() + "/tasks/" + task["id"].dump() + "/status", {{"status", "x"}}, b.token).status, 404);
  EXPECT_EQ(s.post(a.base() + "/tasks", {{"description", "no title"}}, a.token).status, 422);
}

}  // namespace
}  // namespace vessra::test
