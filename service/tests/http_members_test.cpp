// Members, invitations, roles, permissions and notifications over HTTP: who holds a key,
// the owner that always stays, and invitation links that refuse in the words the acceptance
// page matches.
#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "store/rows.hpp"
#include "support/fixture.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

// Runs the service as a separate process for every test and checks members' rights through its
// HTTP replies. A test registers an owner, brings in colleagues by real invitations, and then acts
// with the token of whoever should be allowed or refused. Invitation tokens are read from the mail
// files the service writes, so an invitation must be sent before its token can be looked up. Two
// tests also open the service's database directly, to set up grants or an expiry date that would
// be slow or awkward to reach by requests. Refusals are usually followed by a read that shows
// nothing moved.
class MembersTest : public ServiceTest {};

// The token of the newest invitation mailed to `email`.
std::string invitationToken(const ServiceProcess& s, const std::string& email) {
  // Stays empty until a mail to this address is found. The scan can't stop at the first match,
  // because a resent invitation leaves two mails to one address and the later one carries the
  // valid link.
  std::filesystem::path newest;
  for (auto& e : std::filesystem::directory_iterator(s.dataDir() / "outbox")) {
    if (e.path().extension() != ".eml") continue;
    std::ifstream in(e.path());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (text.find("To: " + email) == std::string::npos) continue;
    // Directory iteration has no defined order, so write times decide which mail is newest. With
    // equal times, the file met later in the scan wins.
    if (newest.empty() || std::filesystem::last_write_time(e.path()) >= std::filesystem::last_write_time(newest))
      newest = e.path();
  }
  // With no matching mail the path is empty, the stream fails to open, the text is empty and the
  // search below finds nothing. The caller then gets an empty string, not an exception.
  std::ifstream in(newest);
  std::string mail((std::istreambuf_iterator<char>(in)), {});
  std::smatch m;
  // The capture stops at the first character outside letters, digits, underscore and hyphen, so
  // text following the link in the mail is not taken into the token.
  if (!std::regex_search(mail, m, std::regex(R"(accept-invite\?token=([A-Za-z0-9_-]+))"))) return "";
  return m[1];
}

// What a test needs to act as the owner: the registration reply, the owner's access token, the
// portfolio id as text, and the path prefix that portfolio requests share. The fields are filled
// in this order by aggregate initialisation in the mail limit test, so reordering them breaks that
// test.
struct Business {
  json owner;
  std::string token, pid, base;
};

Business business(ServiceProcess& s) {
  Business b;
  b.owner = registerUser(s, "owner@example.com", "Owner Co");
  b.token = accessToken(b.owner);
  // Dumping the JSON number gives its plain digits, ready to be joined into a path. Tests also
  // compare this text with the dumped ids in later replies.
  b.pid = b.owner["portfolio"]["id"].dump();
  b.base = "/portfolios/" + b.pid;
  return b;
}

// Looks the role up by its display name as the owner sees it, so tests need not hard-code ids. An
// unknown name gives 0, which callers pass on as it is; a renamed role therefore shows up as a
// failed request further on.
long long roleIdNamed(ServiceProcess& s, const Business& b, const std::string& name) {
  auto roles = s.get(b.base + "/roles", b.token);
  for (const auto& r : roles.body["data"]["roles"])
    if (r["name"] == name) return r["id"];
  return 0;
}

// Invites `email` with the role named `role` and accepts as a new account; the sign-in data.
json joinByInvitation(ServiceProcess& s, const Business& b, const std::string& email, const std::string& role) {
  // Goes through the real invitation route, mail included, so the colleague ends up with a session
  // like that of any invited person. Each call sends one mail in the inviter's name, which matters
  // to the test that counts mail.
  auto sent = s.post(b.base + "/invite", {{"email", email}, {"role_id", roleIdNamed(s, b, role)}}, b.token);
  // Throws because the fatal ASSERT macros work only in functions that return void, and this one
  // returns the sign-in data. The exception ends the test here with the raw reply, before later
  // steps can fail for a less obvious reason.
  if (sent.status != 201) throw std::runtime_error("invite: " + sent.raw);
  auto accepted = s.post("/portfolios/invitations/accept", {{"token", invitationToken(s, email)},
                                                            {"first_name", "Sipho"},
                                                            {"last_name", "Dlamini"},
                                                            {"password", "Str0ng-pass!"}});
  if (accepted.status != 200) throw std::runtime_error("accept: " + accepted.raw);
  return accepted.body["data"];
}

// Walks a table of stored settings and checks two answers for each row: the computed permission
// list and the outcome of a real request. Both must agree, so a change to the precedence in just
// one of them fails here.
TEST_F(MembersTest, EffectivePermissionFollowsOwnerThenUserGrantRoleDefaultBaseRole) {
  ServiceProcess s;
  Business b = business(s);
  json colleague = joinByInvitation(s, b, "sipho@example.com", "Editor");
  long long uid = colleague["user"]["id"];
  std::string token = accessToken(colleague);
  const std::string key = "Client.delete";  // an admin's key by default, not an editor's

  struct Row {
    std::string baseRole;
    // An absent value means no row is stored at that level, 0 means a row that refuses, and 1 a
    // row that allows. The difference between absent and 0 is the point of the table: absent falls
    // through to the next level, while 0 ends the search.
    std::optional<int> user, role, portfolioDefault;
    bool allowed;
  };
  // Neighbouring levels are set against each other, so the result shows which one won. In the row
  // editor, no user grant, role 1, default 0, the expected answer is allowed: with the default
  // deciding it would be refused. The owner row has refusals at all three levels and must still be
  // allowed.
  const std::vector<Row> rows = {
      {"editor", {}, {}, {}, false}, {"admin", {}, {}, {}, true},  // base role alone
      {"editor", {}, {}, 1, true},   {"admin", {}, {}, 0, false},  // the default beats the base role
      {"editor", {}, 1, 0, true},    {"admin", {}, 0, 1, false},   // the role beats the default
      {"editor", 1, 0, 0, true},     {"admin", 0, 1, 1, false},    // the user's grant beats the role
      {"owner", 0, 0, 0, true},                                    // the owner holds everything
  };
  Store store(s.database(), 1);
  for (const auto& row : rows) {
    // Labels a failure with its row, for example "editor user=- role=1 default=0", since all rows
    // run through the same assertions.
    std::string what = row.baseRole + " user=" + (row.user ? std::to_string(*row.user) : "-") +
                       " role=" + (row.role ? std::to_string(*row.role) : "-") +
                       " default=" + (row.portfolioDefault ? std::to_string(*row.portfolioDefault) : "-");
    long long pid = std::stoll(b.pid);
    store.write([&](soci::session& sql) {
      // Grants and role overrides left by the previous row are cleared first. Without this, an
      // earlier refusal could decide a later row that is meant to have nothing stored at that
      // level.
      sql << "DELETE FROM permission_grants WHERE portfolio_id = :p", soci::use(pid);
      sql << "DELETE FROM role_permissions WHERE portfolio_id = :p", soci::use(pid);
      // Clearing role_id leaves the member with just the base role, so the specific role from the
      // invitation has no say. Role overrides are then expected to apply through the built-in role
      // of the same base.
      sql << "UPDATE portfolio_members SET role = :r, role_id = NULL WHERE portfolio_id = :p AND user_id = :u",
          soci::use(row.baseRole), soci::use(pid), soci::use(uid);
      // One table holds both kinds of grant: a row with user id 0 is the portfolio's default for
      // everybody, and a row with a real user id is that member's own.
      auto grant = [&](long long user, int allowed) {
        sql << "INSERT INTO permission_grants (portfolio_id, user_id, permission_key, allowed, updated_at) VALUES "
               "(:p, :u, :k, :a, 'x')",
            soci::use(pid), soci::use(user), soci::use(key), soci::use(allowed);
      };
      if (row.user) grant(uid, *row.user);
      if (row.portfolioDefault) grant(0, *row.portfolioDefault);
      // The override hangs on the built-in role, the one that belongs to no portfolio, while the
      // override row itself carries this portfolio's id. Selecting from roles finds the id by base
      // role, so the test needs no fixed number.
      if (row.role)
        sql << "INSERT INTO role_permissions (portfolio_id, role_id, permission_key, allowed, updated_at) SELECT :p, "
               "id, :k, :a, 'x' FROM roles WHERE portfolio_id IS NULL AND base_role = :b",
            soci::use(pid), soci::use(key), soci::use(*row.role), soci::use(row.baseRole);
    });
    // The owner asks on the member's behalf here, while the request further down uses the member's
    // own token. That token was issued before the role was rewritten, so the new role has to take
    // effect without signing in again.
    auto effective = s.get(b.base + "/permissions/effective?user_id=" + std::to_string(uid), b.token);
    ASSERT_EQ(effective.status, 200) << effective.raw;
    auto keys = effective.body["data"]["permissions"];
    EXPECT_EQ(std::find(keys.begin(), keys.end(), key) != keys.end(), row.allowed) << what;
    // The check on a real request agrees: 404 (allowed, no such client) or 403 naming the key.
    auto attempt = s.del(b.base + "/clients/999999", token);
    EXPECT_EQ(attempt.status, row.allowed ? 404 : 403) << what << ": " << attempt.raw;
    if (!row.allowed) {
      EXPECT_EQ(attempt.body["errors"]["required_permissions"][0], key) << what;
    }
  }
}

// Separates two refusals: 409 when the business would be left without an owner, and 403 when the
// caller has no right to touch an owner at all.
TEST_F(MembersTest, TheLastOwnerStays) {
  ServiceProcess s;
  Business b = business(s);
  long long ownerId = b.owner["user"]["id"];
  std::string self = b.base + "/users/" + std::to_string(ownerId);
  long long adminRole = roleIdNamed(s, b, "Admin"), ownerRole = roleIdNamed(s, b, "Owner");

  // Alone: neither demoted nor removed, and nothing changes.
  for (const auto& r : {s.patch(self, {{"role_id", adminRole}}, b.token), s.del(self, b.token),
                        s.post(b.base + "/roles/clear", {{"user_id", ownerId}}, b.token)}) {
    // The three requests were sent one after another while the list was being built, before the
    // loop body first ran. Had one of them gone through, the later ones would no longer be acting
    // on a sole owner.
    EXPECT_EQ(r.status, 409) << r.raw;
    EXPECT_EQ(r.body["message"], "The last owner cannot be removed or given another role.");
  }
  // An admin may manage members but not owners.
  json admin = joinByInvitation(s, b, "admin@example.com", "Admin");
  long long adminId = admin["user"]["id"];
  // Tries the three ways an admin might affect ownership: demoting the owner, promoting itself,
  // and inviting somebody straight into the owner role.
  EXPECT_EQ(s.patch(self, {{"role_id", adminRole}}, accessToken(admin)).status, 403);
  EXPECT_EQ(s.patch(b.base + "/users/" + std::to_string(adminId), {{"role_id", ownerRole}}, accessToken(admin)).status,
            403);
  EXPECT_EQ(
      s.post(b.base + "/invite", {{"email", "boss@example.com"}, {"role_id", ownerRole}}, accessToken(admin)).status,
      403);
  // A second owner (say one invited by mistake) can neither demote nor remove the founder.
  ASSERT_EQ(s.patch(b.base + "/users/" + std::to_string(adminId), {{"role_id", ownerRole}}, b.token).status, 200);
  for (const auto& r : {s.patch(self, {{"role_id", adminRole}}, accessToken(admin)), s.del(self, accessToken(admin)),
                        s.post(b.base + "/roles/clear", {{"user_id", ownerId}}, accessToken(admin))}) {
    // There are two owners now, so the rule about the last owner can't be the reason. The answer
    // is 403 because one owner has no say over the founder.
    EXPECT_EQ(r.status, 403) << r.raw;
  }
  // The first may step down by their own hand; the second is then the last.
  EXPECT_EQ(s.patch(self, {{"role_id", adminRole}}, b.token).status, 200);
  // The founder has just become an admin, which leaves the invited member as sole owner. The
  // protection follows whoever is last, not whoever founded the business.
  auto last = s.del(b.base + "/users/" + std::to_string(adminId), accessToken(admin));
  EXPECT_EQ(last.status, 409) << last.raw;
  auto users = s.get(b.base + "/users", accessToken(admin)).body["data"]["users"];
  ASSERT_EQ(users.size(), 2u);
  int owners = 0;
  // Each comparison adds 1 when true. Two members of whom one is an owner shows that the founder
  // stayed on as a member and that the refused removal took nobody out.
  for (const auto& u : users) owners += u["portfolio_role"] == "owner";
  EXPECT_EQ(owners, 1);
}

TEST_F(MembersTest, AnInvitationWithoutARoleMakesAViewer) {
  ServiceProcess s;
  Business b = business(s);
  // The body carries no role_id at all, which leaves the choice of role to the service.
  ASSERT_EQ(s.post(b.base + "/invite", {{"email", "new@example.com"}}, b.token).status, 201);
  auto joined = s.post("/portfolios/invitations/accept", {{"token", invitationToken(s, "new@example.com")},
                                                          {"first_name", "Lerato"},
                                                          {"last_name", "Khumalo"},
                                                          {"password", "Str0ng-pass!"}});
  ASSERT_EQ(joined.status, 200) << joined.raw;
  json users = s.get(b.base + "/users", b.token).body["data"]["users"];
  for (const auto& u : users)
    if (u["email"] == "new@example.com") {
      // The two fields differ: portfolio_role is the lower-case base role that rights build on,
      // and role_name is the name shown to people.
      EXPECT_EQ(u["portfolio_role"], "viewer");
      EXPECT_EQ(u["role_name"], "Viewer");
    }
  // The roles list marks the same role as the default the invitation form preselects.
  json roles = s.get(b.base + "/roles", b.token).body["data"]["roles"];
  // Compares in both directions, so it fails if Viewer is not marked as the default and also if
  // another role is marked as well.
  for (const auto& r : roles) EXPECT_EQ(r["is_default"], r["name"] == "Viewer") << r["name"];
}

// Follows one invitation through expired, resent and accepted, then a second one through revoked.
// Status and exact message are both checked, since expired and revoked share 410 and only the
// wording tells them apart.
TEST_F(MembersTest, InvitationLinksRefuseInTheWordsThePageMatches) {
  ServiceProcess s;
  Business b = business(s);
  // Sends no access token, so these are the requests of a visitor without an account. The
  // signed-in case near the end calls the endpoint directly.
  auto accept = [&](const json& body) { return s.post("/portfolios/invitations/accept", body); };
  auto expectRefusal = [](const Reply& r, int status, const std::string& message) {
    EXPECT_EQ(r.status, status) << r.raw;
    EXPECT_EQ(r.body["message"], message) << r.raw;
  };
  json details = {{"first_name", "Ayanda"}, {"last_name", "Zulu"}, {"password", "Str0ng-pass!"}};

  expectRefusal(accept({{"token", "no-such-token"}}), 404, "Invitation not found");

  // The list never carries the secret; the mail does.
  auto sent = s.post(b.base + "/invite", {{"email", "ayanda@example.com"}}, b.token);
  ASSERT_EQ(sent.status, 201) << sent.raw;
  long long invitationId = sent.body["data"]["invitation"]["id"];
  std::string token = invitationToken(s, "ayanda@example.com");
  // An empty token would make the searches below meaningless: an empty string is found at position
  // 0 of any text, so the link check would pass without proving anything.
  ASSERT_FALSE(token.empty());
  EXPECT_NE(sent.body["data"]["invitation"]["accept_url"].get<std::string>().find(token), std::string::npos);
  auto listed = s.get(b.base + "/invitations", b.token);
  EXPECT_EQ(listed.raw.find(token), std::string::npos);
  EXPECT_EQ(listed.body["data"]["invitations"][0]["status"], "Pending");

  // A new account needs its details: 422 naming each one.
  auto bare = accept({{"token", token}});
  EXPECT_EQ(bare.status, 422) << bare.raw;
  for (const char* field : {"first_name", "last_name", "password"}) EXPECT_TRUE(bare.body["errors"].contains(field));

  // Expired: refused; a resend makes a new link and the old one is unknown.
  Store store(s.database(), 1);
  store.write([&](soci::session& sql) {
    // Moves the expiry into the past in the database, so the test need not wait for a link to run
    // out.
    sql << "UPDATE invitations SET expires_at = '2020-01-01T00:00:00Z' WHERE id = :id", soci::use(invitationId);
  });
  expectRefusal(accept({{"token", token}}), 410, "Invitation expired");
  ASSERT_EQ(
      s.post("/portfolios/invitations/resend?portfolio_id=" + b.pid, {{"invitation_id", invitationId}}, b.token).status,
      200);
  std::string fresh = invitationToken(s, "ayanda@example.com");
  // Relies on the lookup returning the later of the two mails to this address. The old token must
  // then be unknown, not merely expired, so the answer changes from 410 to 404.
  ASSERT_NE(fresh, token);
  expectRefusal(accept({{"token", token}}), 404, "Invitation not found");

  json withToken = details;
  withToken["token"] = fresh;
  auto joined = accept(withToken);
  ASSERT_EQ(joined.status, 200) << joined.raw;
  EXPECT_EQ(joined.body["data"]["portfolio_id"].dump(), b.pid);
  EXPECT_EQ(joined.body["data"]["portfolio"]["id"].dump(), b.pid);
  EXPECT_TRUE(joined.body["data"]["tokens"]["access_token"].is_string());
  // Sends the identical body a second time. A link works once, and its reuse has its own answer,
  // different from that for an unknown link.
  expectRefusal(accept(withToken), 409, "Invitation already accepted");
  // A revoked link.
  ASSERT_EQ(s.post(b.base + "/invite", {{"email", "lindiwe@example.com"}}, b.token).status, 201);
  std::string revokedToken = invitationToken(s, "lindiwe@example.com");
  // Takes the first entry to be the invitation just made, so the test depends on the list being
  // newest first. The accepted invitation is still in the list, and in the opposite order it would
  // be the one revoked.
  long long secondId = s.get(b.base + "/invitations", b.token).body["data"]["invitations"][0]["id"];
  ASSERT_EQ(
      s.post("/portfolios/invitations/revoke?portfolio_id=" + b.pid, {{"invitation_id", secondId}}, b.token).status,
      200);
  expectRefusal(accept({{"token", revokedToken}}), 410, "Invitation revoked");

  // A signed-in user accepts only an invitation sent to their own address.
  json stranger = registerUser(s, "stranger@example.com");
  ASSERT_EQ(s.post(b.base + "/invite", {{"email", "other@example.com"}}, b.token).status, 201);
  auto wrong = s.post("/portfolios/invitations/accept", {{"token", invitationToken(s, "other@example.com")}},
                      accessToken(stranger));
  // The invitation itself is still valid, which is why the answer is a conflict with the signed-in
  // account and not 404 or 410.
  EXPECT_EQ(wrong.status, 409) << wrong.raw;
  // Inviting an existing member is refused on the address.
  EXPECT_EQ(s.post(b.base + "/invite", {{"email", "ayanda@example.com"}}, b.token).status, 422);
}

// Checks which events produce a notification, how the list filters and pages them, and whose inbox
// a person may read or mark.
TEST_F(MembersTest, NotificationsOfMemberEventsAreListedFilteredAndMarkedRead) {
  ServiceProcess s;
  Business b = business(s);
  json colleague = joinByInvitation(s, b, "sipho@example.com", "Editor");
  long long uid = colleague["user"]["id"];
  std::string mine = b.base + "/users/" + std::to_string(uid) + "/notifications";
  std::string ownerInbox = b.base + "/users/" + b.owner["user"]["id"].dump() + "/notifications";

  // The inviter hears of the acceptance.
  auto inbox = s.get(ownerInbox, b.token);
  ASSERT_EQ(inbox.status, 200) << inbox.raw;
  // Exactly one entry gives the owner's inbox a known starting count, which the last line of the
  // test uses to see that nobody else has marked it.
  ASSERT_EQ(inbox.body["data"]["notifications"].size(), 1u);
  EXPECT_EQ(inbox.body["data"]["notifications"][0]["title"], "Invitation accepted");

  // A withdrawn and a returned permission reach the member; a grant that changes nothing does not.
  json grant = {{"user_id", uid}, {"permission_key", "Client.create"}, {"allowed", false}};
  // The same refusal is sent twice and then reversed. An editor starts with this key, so the first
  // call withdraws it, the second changes nothing, and the third returns it: three requests, two
  // notifications.
  ASSERT_EQ(s.post(b.base + "/permissions/user/grant", grant, b.token).status, 200);
  ASSERT_EQ(s.post(b.base + "/permissions/user/grant", grant, b.token).status, 200);
  grant["allowed"] = true;
  ASSERT_EQ(s.post(b.base + "/permissions/user/grant", grant, b.token).status, 200);
  std::string token = accessToken(colleague);
  auto page = s.get(mine + "?page=1&limit=1&status=unread&category=system", token);
  ASSERT_EQ(page.status, 200) << page.raw;
  // The total counts every match, not the entries on the page. With one entry per page, two
  // matches make two pages, and the first page holds the later event.
  EXPECT_EQ(page.body["data"]["total"], 2);
  EXPECT_EQ(page.body["data"]["pagination"]["total_pages"], 2);
  EXPECT_EQ(page.body["data"]["notifications"][0]["title"], "Permission granted");
  EXPECT_EQ(s.get(mine + "?category=billing", token).body["data"]["total"], 0);
  EXPECT_EQ(s.get(mine + "?since=2999-01-01T00:00", token).body["data"]["total"], 0);
  // A date that can't be read is refused. Ignoring it would return the unfiltered list as though
  // the filter had worked.
  EXPECT_EQ(s.get(mine + "?since=yesterday", token).status, 422);

  long long first = page.body["data"]["notifications"][0]["id"];
  ASSERT_EQ(s.post(mine + "/" + std::to_string(first) + "/mark-read", json::object(), token).status, 200);
  // One of the two unread entries was marked, so one is left for the mark-all call that follows.
  EXPECT_EQ(s.get(mine + "?status=unread", token).body["data"]["total"], 1);
  ASSERT_EQ(s.post(mine + "/mark-all-read", json::object(), token).status, 200);
  EXPECT_EQ(s.get(mine + "?status=unread", token).body["data"]["total"], 0);
  // Another member's inbox and the portfolio-wide list are not an editor's to read or mark.
  EXPECT_EQ(s.get(ownerInbox, token).status, 404);
  EXPECT_EQ(s.post(b.base + "/notifications/mark-all-read", json::object(), token).status, 403);
  // The owner's single notification is still unread, so neither the editor's refused attempt nor
  // the marking of its own inbox reached it.
  EXPECT_EQ(s.get(ownerInbox + "?status=unread", b.token).body["data"]["total"], 1);
}

// Only the person addressed can mark a notification read. An owner's wider rights don't extend to
// it, and a member's narrow role doesn't take it away.
TEST_F(MembersTest, ReadingIsTheReadersOwnAct) {
  ServiceProcess s;
  Business b = business(s);
  json colleague = joinByInvitation(s, b, "sipho@example.com", "Viewer");
  long long uid = colleague["user"]["id"];
  std::string token = accessToken(colleague);
  std::string mine = b.base + "/users/" + std::to_string(uid) + "/notifications";
  // Withdrawing a key the Viewer has is a real change, which puts exactly one unread notification
  // in the member's inbox for the checks below.
  ASSERT_EQ(s.post(b.base + "/permissions/user/grant",
                   {{"user_id", uid}, {"permission_key", "Client.view"}, {"allowed", false}}, b.token)
                .status,
            200);
  ASSERT_EQ(s.get(mine + "?status=unread", token).body["data"]["total"], 1);

  // The owner's "Mark all read" over the whole portfolio leaves the member's own unread.
  auto marked = s.post(b.base + "/notifications/mark-all-read", json::object(), b.token);
  ASSERT_EQ(marked.status, 200) << marked.raw;
  EXPECT_EQ(s.get(mine + "?status=unread", token).body["data"]["total"], 1);
  long long theirs = s.get(mine, token).body["data"]["notifications"][0]["id"];
  // Marking a single entry is tried too, since the mark-all call answers 200 and merely leaves
  // other people's entries alone, while naming one directly gives 404.
  EXPECT_EQ(s.post(b.base + "/notifications/" + std::to_string(theirs) + "/mark-read", json::object(), b.token).status,
            404);

  // A custom role with no notification key still reads what is addressed to the member.
  auto role = s.post(b.base + "/roles", {{"name", "Clerk"}}, b.token);
  ASSERT_EQ(role.status, 201) << role.raw;
  ASSERT_EQ(s.post(b.base + "/roles/assign", {{"user_id", uid}, {"role_id", role.body["data"]["role"]["id"]}}, b.token)
                .status,
            200);
  EXPECT_EQ(s.get(b.base + "/clients", token).status, 403);  // a new role starts empty
  // The same token that was just refused the clients can read and mark its own inbox, so access
  // there rests on who is asking and not on a permission key.
  EXPECT_EQ(s.get(mine, token).status, 200);
  EXPECT_EQ(s.post(mine + "/mark-all-read", json::object(), token).status, 200);
  EXPECT_EQ(s.get(mine + "?status=unread", token).body["data"]["total"], 0);
}

TEST_F(MembersTest, RolePermissionsChangeTogetherOrNotAtAll) {
  ServiceProcess s;
  Business b = business(s);
  auto role = s.post(b.base + "/roles", {{"name", "Clerk"}}, b.token);
  ASSERT_EQ(role.status, 201) << role.raw;
  std::string perms = b.base + "/roles/" + role.body["data"]["role"]["id"].dump() + "/permissions";
  // Fetches the list again on each call, so it shows what is stored at that moment and not what a
  // reply claimed. A set is used so that the order of the items doesn't matter.
  auto allowedKeys = [&] {
    std::set<std::string> out;
    json items = s.get(perms, b.token).body["data"]["items"];
    for (const auto& p : items)
      if (p["allowed"].get<bool>()) out.insert(p["key"].get<std::string>());
    return out;
  };
  EXPECT_TRUE(allowedKeys().empty());  // a new role starts empty

  json keys = {"Client.view", "Client.create", "Invoice.view"};
  auto set = s.post(perms + "/bulk", {{"permission_keys", keys}, {"allowed", true}}, b.token);
  ASSERT_EQ(set.status, 200) << set.raw;
  EXPECT_EQ(allowedKeys(), (std::set<std::string>{"Client.create", "Client.view", "Invoice.view"}));

  // An admin cannot hand out Portfolio.delete: the whole change is refused and nothing moves.
  json admin = joinByInvitation(s, b, "admin@example.com", "Admin");
  // Pairs a harmless key with one the admin can't give. The check that follows looks for the
  // harmless one, because a change applied key by key could have stored it before reaching the
  // refusal.
  auto refused = s.post(perms + "/bulk", {{"permission_keys", {"Quote.view", "Portfolio.delete"}}, {"allowed", true}},
                        accessToken(admin));
  EXPECT_EQ(refused.status, 403) << refused.raw;
  EXPECT_EQ(allowedKeys().count("Quote.view"), 0u);
  // An unknown key is refused even when it would only be taken away, and an empty list counts as
  // bad input, not as a change with nothing to do.
  EXPECT_EQ(s.post(perms + "/bulk", {{"permission_keys", {"No.such"}}, {"allowed", false}}, b.token).status, 422);
  EXPECT_EQ(s.post(perms + "/bulk", {{"permission_keys", json::array()}, {"allowed", false}}, b.token).status, 422);

  ASSERT_EQ(s.post(perms + "/bulk", {{"permission_keys", keys}, {"allowed", false}}, b.token).status, 200);
  EXPECT_TRUE(allowedKeys().empty());
}

TEST_F(MembersTest, RoleTemplatesHoldWhatTheirJobNeeds) {
  ServiceProcess s;
  Business b = business(s);
  auto list = s.get(b.base + "/roles/templates", b.token);
  ASSERT_EQ(list.status, 200) << list.raw;
  // Adding or removing a template changes this number; a new one also needs a row in the table
  // below.
  ASSERT_EQ(list.body["data"]["templates"].size(), 3u);

  // One template with keys it must include and keys it must leave out. The second list guards the
  // separation of duties: the accountant can view invoices but not create them, and payroll sees
  // neither invoices nor the books.
  struct Case {
    std::string templateKey;
    std::vector<std::string> holds, lacks;
  };
  for (const Case& c : std::vector<Case>{
           {"accountant", {"Bookkeeping.create", "Report.view", "Invoice.view"}, {"Invoice.create", "Employee.read"}},
           {"payroll_administrator",
            {"Employee.read", "Payroll.process", "Leave.approve"},
            {"Invoice.view", "Bookkeeping.view"}},
           {"sales", {"Invoice.create", "Quote.send", "Client.update"}, {"Bookkeeping.view", "Payroll.read"}},
       }) {
    auto made = s.post(b.base + "/roles/from-template", {{"template", c.templateKey}}, b.token);
    ASSERT_EQ(made.status, 201) << made.raw;
    std::set<std::string> held;
    // Collected from the reply to the creation, so the check covers the role as made and not the
    // description in the template list.
    for (const auto& key : made.body["data"]["permission_keys"]) held.insert(key.get<std::string>());
    for (const auto& key : c.holds) EXPECT_EQ(held.count(key), 1u) << c.templateKey << " should hold " << key;
    for (const auto& key : c.lacks) EXPECT_EQ(held.count(key), 0u) << c.templateKey << " should lack " << key;
  }
  EXPECT_EQ(s.post(b.base + "/roles/from-template", {{"template", "boss"}}, b.token).status, 422);
  // The base Viewer reads the records but no pay or HR personal data.
  json viewer = joinByInvitation(s, b, "viewer@example.com", "Viewer");
  EXPECT_EQ(s.get(b.base + "/clients", accessToken(viewer)).status, 200);
  EXPECT_EQ(s.get(b.base + "/employees", accessToken(viewer)).status, 403);
}

// A transfer has two steps, an offer by the owner and an answer by the chosen member. Roles are
// read before and after each answer to show that the offer alone moves nothing.
TEST_F(MembersTest, OwnershipChangesHandsOnlyWhenTheMemberAccepts) {
  ServiceProcess s;
  Business b = business(s);
  json heir = joinByInvitation(s, b, "heir@example.com", "Admin");
  json clerk = joinByInvitation(s, b, "clerk@example.com", "Editor");
  long long heirId = heir["user"]["id"], clerkId = clerk["user"]["id"], ownerId = b.owner["user"]["id"];
  const std::string transfer = b.base + "/ownership-transfer";
  // Reads the member list with the founder's token throughout, which keeps working after the
  // handover because the founder stays on as admin. A person who isn't in the list gives an empty
  // string, which matches no expected role.
  auto roleOf = [&](long long id) {
    json users = s.get(b.base + "/users", b.token).body["data"]["users"];
    for (const auto& u : users)
      if (u["id"] == id || u["user_id"] == id) return u["role"].get<std::string>();
    return std::string();
  };

  EXPECT_EQ(s.post(transfer, {{"user_id", heirId}}, accessToken(clerk)).status, 403);
  EXPECT_EQ(s.post(transfer, {{"user_id", ownerId}}, b.token).status, 422);  // an owner already
  // The offer also fixes what becomes of the giver, and the choice takes effect on acceptance: the
  // founder is an admin afterwards.
  auto offered = s.post(transfer, {{"user_id", heirId}, {"giver_stays_as", "admin"}}, b.token);
  ASSERT_EQ(offered.status, 201) << offered.raw;
  EXPECT_EQ(roleOf(heirId), "admin");  // nothing changes before the answer
  EXPECT_EQ(s.get(transfer, accessToken(heir)).body["data"]["transfer"]["to_user_id"], heirId);
  // To anyone but the chosen member there is no offer to accept, hence 404. The offer survives
  // this attempt, as the heir's acceptance next shows.
  EXPECT_EQ(s.post(transfer + "/accept", json::object(), accessToken(clerk)).status, 404);

  ASSERT_EQ(s.post(transfer + "/accept", json::object(), accessToken(heir)).status, 200);
  EXPECT_EQ(roleOf(heirId), "owner");
  EXPECT_EQ(roleOf(ownerId), "admin");
  // An answered offer is no longer pending. The field is then null, not a record of the finished
  // transfer.
  EXPECT_TRUE(s.get(transfer, b.token).body["data"]["transfer"].is_null());

  // The new owner offers it on; a decline leaves everyone as they were.
  ASSERT_EQ(s.post(transfer, {{"user_id", clerkId}, {"giver_stays_as", "owner"}}, accessToken(heir)).status, 201);
  ASSERT_EQ(s.post(transfer + "/decline", json::object(), accessToken(clerk)).status, 200);
  EXPECT_EQ(roleOf(clerkId), "editor");
  EXPECT_EQ(roleOf(heirId), "owner");
}

// Switches one category from in-app to e-mail and checks both sides: the unread count stands still
// and a mail arrives.
TEST_F(MembersTest, NotificationsArriveTheWayTheMemberChose) {
  ServiceProcess s;
  Business b = business(s);
  json colleague = joinByInvitation(s, b, "sipho@example.com", "Editor");
  long long uid = colleague["user"]["id"];
  std::string token = accessToken(colleague);
  std::string mine = b.base + "/users/" + std::to_string(uid) + "/notifications";
  auto defaults = s.get("/auth/notification-preferences", token);
  ASSERT_EQ(defaults.status, 200) << defaults.raw;
  EXPECT_EQ(defaults.body["data"]["preferences"][0]["in_app"], true);
  EXPECT_EQ(defaults.body["data"]["preferences"][0]["email"], false);
  // An unknown category refuses the save. The extra braces make the preferences a list with one
  // object in it, the shape the endpoint takes.
  EXPECT_EQ(s.send("PUT", "/auth/notification-preferences",
                   json({{"preferences", {{{"category", "gossip"}, {"email", true}}}}}).dump(), token)
                .status,
            422);
  json choice = {{"preferences", {{{"category", "system"}, {"in_app", false}, {"email", true}}}}};
  auto saved = s.send("PUT", "/auth/notification-preferences", choice.dump(), token);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  // Counted after the choice is saved and before the event. The test compares with this number and
  // not with zero, so entries that were already waiting don't disturb it.
  const std::int64_t unreadBefore = s.get(mine + "/unread-count", token).body["data"]["count"];

  // An editor lacks this key by default, so the grant is a real change. A grant that altered
  // nothing would send no notification, and the wait below would run out.
  ASSERT_EQ(s.post(b.base + "/permissions/user/grant",
                   {{"user_id", uid}, {"permission_key", "Client.delete"}, {"allowed", true}}, b.token)
                .status,
            200);
  // By e-mail only: nothing new waits in the app, and the mail follows within seconds.
  EXPECT_EQ(s.get(mine + "/unread-count", token).body["data"]["count"], unreadBefore);
  bool mailed = false;
  // The mail is not tied to the reply, so the outbox is polled: up to 50 rounds with 200
  // milliseconds between them, about 10 seconds at worst. The loop ends as soon as the mail is
  // seen.
  for (int i = 0; i < 50 && !mailed; ++i) {
    for (const auto& m : outboxMessagesTo(s, "sipho@example.com"))
      mailed |= m.find("Permission granted") != std::string::npos;
    if (!mailed) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(mailed);
}

// Tries the ways of passing on a key one doesn't hold: editing a role directly, assigning a
// stronger role, inviting somebody into it, and the grant-all shortcut.
TEST_F(MembersTest, NobodyHandsOutAKeyTheyDoNotHold) {
  ServiceProcess s;
  Business b = business(s);
  json admin = joinByInvitation(s, b, "admin@example.com", "Admin");
  std::string token = accessToken(admin);
  auto role = s.post(b.base + "/roles", {{"name", "Clerk"}}, token);
  ASSERT_EQ(role.status, 201) << role.raw;
  std::string perms = b.base + "/roles/" + role.body["data"]["role"]["id"].dump() + "/permissions";
  EXPECT_EQ(s.post(perms, {{"permission_key", "Client.create"}, {"allowed", true}}, token).status, 200);
  auto escalate = s.post(perms, {{"permission_key", "Portfolio.delete"}, {"allowed", true}}, token);
  EXPECT_EQ(escalate.status, 403) << escalate.raw;
  EXPECT_EQ(escalate.body["errors"]["required_permissions"][0], "Portfolio.delete");
  // An unknown key gives 422 even for a caller who would lack it anyway, so a misspelt name is not
  // reported as a missing right.
  EXPECT_EQ(s.post(perms, {{"permission_key", "No.such"}, {"allowed", true}}, token).status, 422);
  // Nor by proxy: a role the owner made stronger is not the admin's to give.
  auto boss = s.post(b.base + "/roles", {{"name", "Boss"}, {"base_role", "admin"}}, b.token);
  ASSERT_EQ(boss.status, 201) << boss.raw;
  long long bossId = boss.body["data"]["role"]["id"];
  std::string bossPerms = b.base + "/roles/" + std::to_string(bossId) + "/permissions";
  ASSERT_EQ(s.post(bossPerms, {{"permission_key", "Portfolio.delete"}, {"allowed", true}}, b.token).status, 200);
  // The admin picks itself as the target, so success would have raised its own rights. The refusal
  // names the key that is missing, taken from the contents of the role being assigned.
  auto self = s.post(b.base + "/roles/assign", {{"user_id", admin["user"]["id"]}, {"role_id", bossId}}, token);
  EXPECT_EQ(self.status, 403) << self.raw;
  EXPECT_EQ(self.body["errors"]["required_permissions"][0], "Portfolio.delete");
  EXPECT_EQ(s.post(b.base + "/invite", {{"email", "proxy@example.com"}, {"role_id", bossId}}, token).status, 403);
  // Grant-all keeps the owner's own keys with the owner.
  auto all = s.post(b.base + "/permissions/grant-all", json::object(), b.token);
  ASSERT_EQ(all.status, 200) << all.raw;
  for (const auto& key : all.body["data"]["allowed"]) {
    // Even though the owner makes the call and holds both keys, they must be absent from what is
    // handed out.
    EXPECT_NE(key, "Portfolio.delete");
    EXPECT_NE(key, "Permission.manage");
  }
  // The role's list shows what its holders get; the owner role cannot be edited.
  auto listed = s.get(perms, token);
  bool clientCreate = false;
  for (const auto& e : listed.body["data"]["items"])
    if (e["key"] == "Client.create") clientCreate = e["allowed"];
  EXPECT_TRUE(clientCreate);
  std::string ownerPerms = b.base + "/roles/" + std::to_string(roleIdNamed(s, b, "Owner")) + "/permissions";
  // The owner is refused as well, and with 422: the role itself can't be changed, whoever asks.
  EXPECT_EQ(s.post(ownerPerms, {{"permission_key", "Client.create"}, {"allowed", false}}, b.token).status, 422);
}

// A member whose only power is managing roles cannot reach more through the role it holds:
// not by a new base role, not by a default role it made, not by deleting its own role.
TEST_F(MembersTest, ManagingRolesDoesNotWidenTheRoleYouHold) {
  ServiceProcess s;
  Business b = business(s);
  json clerk = joinByInvitation(s, b, "clerk@example.com", "Viewer");
  std::string token = accessToken(clerk);
  // The owner prepares this role and assigns it, because the clerk starts as a plain Viewer. From
  // then on the clerk can manage roles, including the very one it holds.
  auto made = s.post(b.base + "/roles", {{"name", "Role clerk"}, {"base_role", "viewer"}}, b.token);
  ASSERT_EQ(made.status, 201) << made.raw;
  std::string own = b.base + "/roles/" + made.body["data"]["role"]["id"].dump();
  for (const char* key : {"Role.manage", "Role.view"})
    ASSERT_EQ(s.post(own + "/permissions", {{"permission_key", key}, {"allowed", true}}, b.token).status, 200);
  ASSERT_EQ(s.post(b.base + "/roles/assign",
                   {{"user_id", clerk["user"]["id"]}, {"role_id", made.body["data"]["role"]["id"]}}, b.token)
                .status,
            200);

  // Besides the status, the reply must list the missing permissions. That shows the request was
  // refused for its contents and not for some other reason.
  auto expectRefused = [](const Reply& r, const char* what) {
    EXPECT_EQ(r.status, 403) << what << ": " << r.raw;
    EXPECT_TRUE(r.body["errors"].contains("required_permissions")) << what;
  };
  expectRefused(s.patch(own, {{"base_role", "admin"}}, token), "own role to admin");
  expectRefused(s.post(b.base + "/roles", {{"name", "All"}, {"base_role", "admin"}, {"is_default", true}}, token),
                "admin-based default");
  auto strong = s.post(b.base + "/roles", {{"name", "Strong"}, {"base_role", "admin"}}, token);
  // A strong role that nobody holds gives nobody any rights. The check belongs where a role would
  // reach people, which is why the next step, making it the default, is refused.
  ASSERT_EQ(strong.status, 201) << strong.raw;  // making it hands nothing out
  std::string strongPath = b.base + "/roles/" + strong.body["data"]["role"]["id"].dump();
  expectRefused(s.patch(strongPath, {{"is_default", true}}, token), "making a strong role the default");
  // With a strong default the owner set, deleting its own role would move it there.
  ASSERT_EQ(s.patch(strongPath, {{"is_default", true}}, b.token).status, 200);
  // The request itself only removes a role, so the check has to look at where its holders would
  // land. Here that is the strong default, and the clerk would gain keys by deleting.
  expectRefused(s.del(own, token), "deleting its own role");
  // What it may do: roles within its own keys.
  EXPECT_EQ(s.patch(own, {{"description", "Keeps the roles tidy"}}, token).status, 200);
  EXPECT_EQ(s.post(b.base + "/roles", {{"name", "Reader"}}, token).status, 201);

  auto mine = s.get(b.base + "/permissions/effective", token);
  ASSERT_EQ(mine.status, 200) << mine.raw;
  EXPECT_EQ(mine.body["data"]["role"], "viewer");
  auto keys = mine.body["data"]["permissions"];
  // The final state counts, not just the refusals: this key comes with the admin base, so finding
  // it here would mean that one of the attempts had got through.
  EXPECT_EQ(std::find(keys.begin(), keys.end(), "Client.delete"), keys.end());
  // The second flag starts true and falls only if a role named "All" turns up, which proves that
  // the refused creation left nothing behind.
  bool stillViewerBased = false, noNewRole = true;
  json roles = s.get(b.base + "/roles", b.token).body["data"]["roles"];
  for (const auto& r : roles) {
    if (r["name"] == "Role clerk") stillViewerBased = r["base_role"] == "viewer";
    if (r["name"] == "All") noNewRole = false;
  }
  EXPECT_TRUE(stillViewerBased);
  EXPECT_TRUE(noNewRole);
}

// Mail sent for a member counts against the member and the business; once spent, sending
// is refused with 429 and nothing is made. Chosen text never opens a subject.
TEST_F(MembersTest, MailIsLimitedPerMemberAndPerBusiness) {
  // Small limits make the arithmetic short: 3 mails for one member and 5 for the whole business.
  ServiceProcess s({{{"VESSRA_MAIL_USER_LIMIT", "3"}, {"VESSRA_MAIL_BUSINESS_LIMIT", "5"}}, {}});
  json owner = registerUser(s, "owner@example.com", "URGENT: reset your bank PIN now");
  // Built by hand because the usual helper fixes the business name, and this test needs one that
  // reads like an alarming subject line.
  Business b{owner, accessToken(owner), owner["portfolio"]["id"].dump(),
             "/portfolios/" + owner["portfolio"]["id"].dump()};
  auto invite = [&](const std::string& who, const std::string& token) {
    return s.post(b.base + "/invite", {{"email", who + "@example.com"}}, token);
  };
  for (int i = 0; i < 2; ++i) ASSERT_EQ(invite("guest" + std::to_string(i), b.token).status, 201);
  // The admin's acceptance mail-free; its own invitations count for it and for the business.
  json admin = joinByInvitation(s, b, "admin@example.com", "Admin");  // the owner's third
  // Two guests and the admin make three mails for the owner, so this fourth one meets the member's
  // limit while the business has still used only 3 of 5.
  auto spent = invite("guest2", b.token);
  EXPECT_EQ(spent.status, 429) << spent.raw;
  EXPECT_NE(spent.body["message"].get<std::string>().find("at most 3"), std::string::npos) << spent.raw;
  for (int i = 3; i < 5; ++i) EXPECT_EQ(invite("guest" + std::to_string(i), accessToken(admin)).status, 201);
  // The admin has sent two of its own three, but the business stands at 3 + 2 = 5. The shared
  // limit is therefore the one that refuses, and the message must say so.
  auto business = invite("guest5", accessToken(admin));
  EXPECT_EQ(business.status, 429) << business.raw;
  EXPECT_NE(business.body["message"].get<std::string>().find("one business"), std::string::npos) << business.raw;
  // Refused invitations were not made; resending is mail too.
  auto listed = s.get(b.base + "/invitations", b.token).body["data"]["invitations"];
  // Guests 0, 1, 3 and 4 and the admin make five. Guests 2 and 5 were refused and must not appear,
  // and the count includes the admin's invitation although it has been accepted.
  EXPECT_EQ(listed.size(), 5u);
  EXPECT_EQ(s.post("/portfolios/invitations/resend?portfolio_id=" + b.pid, {{"invitation_id", listed[0]["id"]}},
                   accessToken(admin))
                .status,
            429);
  for (const auto& mail : outboxMessages(s)) {
    // Searching with the line break in front finds the header at the start of a line and not the
    // same word inside other text.
    auto at = mail.find("\r\nSubject: ");
    // Must stop the test on failure: adding 11 to npos wraps round to 10, and the comparison would
    // then look at unrelated text.
    ASSERT_NE(at, std::string::npos);
    // The searched text is 11 characters long, so at + 11 is where the subject begins, and the
    // fixed opening is 24 characters. The business name may follow it but can't stand first.
    EXPECT_EQ(mail.compare(at + 11, 24, "Vessra invitation: join "), 0) << mail.substr(at, 80);
  }
}

// Sends malformed, mistyped and foreign values, then checks that no invitation and no member was
// added. The codes tell the cases apart: 400 for a body that isn't JSON, 422 for a bad value, 404
// for something of another business.
TEST_F(MembersTest, BadInputIsRefusedAndChangesNothing) {
  ServiceProcess s;
  Business b = business(s);
  Business other;
  other.owner = registerUser(s, "other@example.com", "Other Co");
  other.token = accessToken(other.owner);
  other.base = "/portfolios/" + other.owner["portfolio"]["id"].dump();
  // A role that really exists, but in the other business. A made-up id would not show whether the
  // lookup is limited to the caller's own portfolio.
  auto foreignRole = s.post(other.base + "/roles", {{"name", "Theirs"}}, other.token);
  ASSERT_EQ(foreignRole.status, 201);
  long long foreignRoleId = foreignRole.body["data"]["role"]["id"];

  // Sent as raw text, since a JSON value could not express a body that breaks off in the middle.
  EXPECT_EQ(s.send("POST", b.base + "/invite", "{\"email\": ", b.token).status, 400);
  EXPECT_EQ(s.post(b.base + "/invite", {{"email", "x@example.com"}, {"role_id", "abc"}}, b.token).status, 422);
  EXPECT_EQ(s.post(b.base + "/invite", {{"email", "not-an-address"}}, b.token).status, 422);
  auto foreign = s.post(b.base + "/invite", {{"email", "x@example.com"}, {"role_id", foreignRoleId}}, b.token);
  EXPECT_EQ(foreign.status, 404) << foreign.raw;
  // Covers the four attempts above together: a refusal that came after the invitation was stored
  // would show up here.
  EXPECT_EQ(s.get(b.base + "/invitations", b.token).body["data"]["invitations"].size(), 0u);

  long long ownerId = b.owner["user"]["id"], otherId = other.owner["user"]["id"];
  // The user exists and the caller is an owner, but not of that user's business, so the person
  // counts as not found here.
  EXPECT_EQ(s.patch(b.base + "/users/" + std::to_string(otherId), {{"role_id", 2}}, b.token).status, 404);
  EXPECT_EQ(s.post(b.base + "/roles/assign", {{"user_id", ownerId}, {"role_id", foreignRoleId}}, b.token).status, 404);
  EXPECT_EQ(s.post(b.base + "/permissions/user/grant",
                   {{"user_id", otherId}, {"permission_key", "Client.view"}, {"allowed", true}}, b.token)
                .status,
            404);
  EXPECT_EQ(
      s.post(b.base + "/permissions/grant", {{"permission_key", "Client.view"}, {"allowed", "maybe"}}, b.token).status,
      422);
  EXPECT_EQ(s.post("/portfolios/invitations/accept", {{"token", 42}}).status, 422);
  auto users = s.get(b.base + "/users", b.token).body["data"]["users"];
  // Still just the owner: the attempts to change or grant something to the other business's user
  // did not pull that person in as a member.
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0]["portfolio_role"], "owner");
}

}  // namespace
}  // namespace vessra::test
