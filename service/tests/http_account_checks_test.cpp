// Proving e-mail addresses (after sign-up and when moving to a new one), a business requiring
// two-factor sign-in of its owners, the log of account events administrators review, and the
// dates a payment may carry.
#include <ctime>
#include <regex>

#include "core/calendar.hpp"
#include "security/totp.hpp"
#include "support/fixture.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

// Adds nothing to ServiceTest beyond a suite name. Each test starts its own ServiceProcess and
// hands it to the helpers, which keep no state between calls.
class AccountChecksTest : public ServiceTest {};

// Must equal the password registerUser gives its accounts, since tests sign in with it as users
// registered that way. join also sets it for invited members.
const std::string kPassword = "Str0ng-pass!";

// The tokens of the confirmation links mailed to `to`.
std::vector<std::string> linkTokensTo(const ServiceProcess& s, const std::string& to) {
  std::vector<std::string> tokens;
  for (const auto& m : outboxMessagesTo(s, to, true)) {
    std::smatch found;
    // The group captures the token alone and stops at the first character outside the class, such
    // as a quote or a space. A message without a link adds nothing, and one with several adds its
    // first.
    if (std::regex_search(m, found, std::regex(R"(verify-email\?token=([A-Za-z0-9_-]+))"))) tokens.push_back(found[1]);
  }
  return tokens;
}

// The token of the one confirmation link mailed to `to`; "" unless there is exactly one.
std::string linkTokenTo(const ServiceProcess& s, const std::string& to) {
  auto tokens = linkTokensTo(s, to);
  // Two links give "" just as none does, so a test asserting a non-empty token also fails when a
  // mail goes out twice.
  return tokens.size() == 1 ? tokens.front() : "";
}

std::size_t mailsWith(const ServiceProcess& s, const std::string& to, const std::string& text) {
  std::size_t n = 0;
  // Counts messages, not occurrences: a mail holding the text twice still adds one.
  for (const auto& m : outboxMessagesTo(s, to, true)) n += m.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// Asks the service anew on each call, so tests call it before and after a change to compare the
// two states.
json profile(ServiceProcess& s, const std::string& token) { return s.get("/auth/profile", token).body["data"]["user"]; }

std::string totpNow(const std::string& key, int steps = 0) {
  // Integer division numbers the time steps since the epoch: with steps of 30 seconds, second 95
  // falls in step 3. The steps argument moves that forward or, when negative, back.
  const std::int64_t step = static_cast<std::int64_t>(std::time(nullptr)) / totp::kStepSeconds + steps;
  // The key has to be valid base32, because the decoded result is dereferenced without a check.
  return totp::code(*totp::base32Decode(key), step);
}

// Turns two-factor sign-in on for the account; returns its key.
std::string enableTwoFactor(ServiceProcess& s, const std::string& token) {
  // Set-up hands out the key but does not finish the job: enabling needs a current code worked out
  // from that same key.
  std::string key = s.post("/auth/two-factor/setup", json::object(), token).body["data"]["secret"];
  auto on = s.post("/auth/two-factor/enable", {{"code", totpNow(key)}}, token);
  // Throws because gtest's ASSERT macros work only in functions returning void. The exception
  // fails the test at once instead of letting it go on with a half-set-up account.
  if (on.status != 200) throw std::runtime_error("two-factor: " + on.raw);
  return key;
}

TEST_F(AccountChecksTest, SignUpMailsALinkThatConfirmsTheAddressOnce) {
  ServiceProcess s;
  std::string token = accessToken(registerUser(s, "ann@example.com", "Lee Traders"));
  EXPECT_EQ(profile(s, token)["email_verified"], false);
  const std::string link = linkTokenTo(s, "ann@example.com");
  ASSERT_FALSE(link.empty());

  // A wrong token comes first, which also shows that a failed attempt does not use up the real
  // link.
  EXPECT_EQ(s.post("/auth/verify-email", {{"token", "not-a-link"}}).status, 422);
  auto confirmed = s.post("/auth/verify-email", {{"token", link}});
  ASSERT_EQ(confirmed.status, 200) << confirmed.raw;
  // The access token is the one from before the confirmation, so the change shows without a new
  // sign-in.
  EXPECT_EQ(profile(s, token)["email_verified"], true);
  EXPECT_EQ(s.post("/auth/verify-email", {{"token", link}}).status, 422);  // one use
  // With the address confirmed there is nothing left to send: 409, unlike the 429 of the hourly
  // limit.
  EXPECT_EQ(s.post("/auth/verify-email/resend", json::object(), token).status, 409);
}

TEST_F(AccountChecksTest, ResendingIsLimitedAndOnlyTheNewestLinkWorks) {
  ServiceProcess s;
  std::string token = accessToken(registerUser(s, "ben@example.com"));
  // Read before any resend: once a second link is in the outbox, linkTokenTo returns "".
  const std::string first = linkTokenTo(s, "ben@example.com");
  // Without an access token there is no account to resend for.
  EXPECT_EQ(s.post("/auth/verify-email/resend", json::object()).status, 401);
  ASSERT_EQ(s.post("/auth/verify-email/resend", json::object(), token).status, 200);
  ASSERT_EQ(s.post("/auth/verify-email/resend", json::object(), token).status, 200);
  // Three links an hour, the sign-up's included; past that nothing is sent.
  auto refused = s.post("/auth/verify-email/resend", json::object(), token);
  EXPECT_EQ(refused.status, 429);
  // One mail from sign-up and two from the resends. A fourth would mean the refused request had
  // still sent one.
  EXPECT_EQ(mailsWith(s, "ben@example.com", "verify-email?token="), 3u);
  // Only the newest link works: of the three, exactly one.
  int worked = 0;
  // Tries every link instead of assuming the outbox lists them in the order they were sent.
  for (const auto& link : linkTokensTo(s, "ben@example.com"))
    worked += s.post("/auth/verify-email", {{"token", link}}).status == 200 ? 1 : 0;
  EXPECT_EQ(worked, 1);
  EXPECT_EQ(s.post("/auth/verify-email", {{"token", first}}).status, 422);
}

TEST_F(AccountChecksTest, ANewAddressCountsOnlyOnceConfirmedAndTheOldOneIsTold) {
  ServiceProcess s;
  std::string token = accessToken(registerUser(s, "cara@example.com"));
  registerUser(s, "taken@example.com");
  auto change = [&](const std::string& email, const std::string& password) {
    return s.post("/auth/change-email", {{"email", email}, {"current_password", password}}, token);
  };
  // Three refusals before the valid request: a wrong password, another account's address, and the
  // address the account already has.
  EXPECT_EQ(change("new@example.com", "wrong-Pass1!").status, 422);
  EXPECT_EQ(change("taken@example.com", kPassword).status, 422);
  EXPECT_EQ(change("cara@example.com", kPassword).status, 422);
  // Sent in mixed case on purpose: the checks below expect the address in lower case in the
  // notice, the profile and the sign-in.
  auto asked = change("New@Example.com", kPassword);
  ASSERT_EQ(asked.status, 200) << asked.raw;
  EXPECT_EQ(mailsWith(s, "cara@example.com", "new@example.com"), 1u);  // the notice
  const std::string link = linkTokenTo(s, "new@example.com");
  ASSERT_FALSE(link.empty());

  // Until the link is opened the account keeps its address.
  json before = profile(s, token);
  EXPECT_EQ(before["email"], "cara@example.com");
  EXPECT_EQ(before["pending_email"], "new@example.com");
  EXPECT_EQ(s.post("/auth/login", {{"email", "new@example.com"}, {"password", kPassword}}).status, 401);

  // The same endpoint confirms sign-ups and moves. No access token goes with it; the link's token
  // alone finds the account.
  ASSERT_EQ(s.post("/auth/verify-email", {{"token", link}}).status, 200);
  json after = profile(s, token);
  EXPECT_EQ(after["email"], "new@example.com");
  EXPECT_TRUE(after["pending_email"].is_null());
  EXPECT_EQ(s.post("/auth/login", {{"email", "new@example.com"}, {"password", kPassword}}).status, 200);
  EXPECT_EQ(s.post("/auth/login", {{"email", "cara@example.com"}, {"password", kPassword}}).status, 401);
}

struct Business {
  std::string ownerToken, pid, base;
};

Business business(ServiceProcess& s, const std::string& email) {
  json owner = registerUser(s, email, "Owner Co");
  // dump() turns the numeric id into path text, so id 7 gives "7" and base becomes
  // "/portfolios/7". base is filled in afterwards because it is built from pid.
  Business b{accessToken(owner), owner["portfolio"]["id"].dump(), ""};
  b.base = "/portfolios/" + b.pid;
  return b;
}

// Matches the name exactly, case included. 0 means the business has no such role, and callers pass
// it on unchecked.
long long roleIdNamed(ServiceProcess& s, const Business& b, const std::string& name) {
  auto roles = s.get(b.base + "/roles", b.ownerToken);
  for (const auto& r : roles.body["data"]["roles"])
    if (r["name"] == name) return r["id"];
  return 0;
}

// Invites `email` with the role named `role`; the new member's sign-in data.
json join(ServiceProcess& s, const Business& b, const std::string& email, const std::string& role) {
  auto sent = s.post(b.base + "/invite", {{"email", email}, {"role_id", roleIdNamed(s, b, role)}}, b.ownerToken);
  if (sent.status != 201) throw std::runtime_error("invite: " + sent.raw);
  std::string token;
  // There is no break, so the last matching message wins when an address was invited more than
  // once. With no match the token stays empty and goes to the accept call as it is.
  for (const auto& m : outboxMessagesTo(s, email)) {
    std::smatch found;
    if (std::regex_search(m, found, std::regex(R"(accept-invite\?token=([A-Za-z0-9_-]+))"))) token = found[1];
  }
  auto accepted =
      s.post("/portfolios/invitations/accept",
             {{"token", token}, {"first_name", "Sipho"}, {"last_name", "Dlamini"}, {"password", kPassword}});
  if (accepted.status != 200) throw std::runtime_error("accept: " + accepted.raw);
  // Holds both the access token and the user, so callers can act as the member and also learn
  // their id.
  return accepted.body["data"];
}

TEST_F(AccountChecksTest, OwnersWithoutTwoFactorAreRefusedWhenTheBusinessRequiresIt) {
  ServiceProcess s;
  Business b = business(s, "owner@example.com");
  // A second owner is needed because the first must have two-factor on before the rule can be set,
  // and so can never be the one it holds up.
  std::string second = accessToken(join(s, b, "second@example.com", "Owner"));
  std::string admin = accessToken(join(s, b, "admin@example.com", "Admin"));
  const std::string rule = b.base + "/security-settings";
  auto put = [&](bool on, const std::string& token) {
    return s.send("PUT", rule, json{{"owners_need_two_factor", on}}.dump(), token);
  };

  // Nobody turns it on without having it, and only an owner may.
  EXPECT_EQ(put(true, b.ownerToken).status, 422);
  enableTwoFactor(s, b.ownerToken);
  EXPECT_EQ(put(true, admin).status, 403);
  ASSERT_EQ(put(true, b.ownerToken).status, 200);

  // The other owner may use nothing of the business until they set it up; the set-up itself
  // and other members are not held up.
  auto refused = s.get(b.base + "/clients", second);
  EXPECT_EQ(refused.status, 403);
  // The named error tells this 403 from an ordinary lack of permission, like the admin's above.
  EXPECT_TRUE(refused.body["errors"].contains("two_factor_setup_required")) << refused.raw;
  EXPECT_EQ(s.get(b.base + "/clients", admin).status, 200);
  EXPECT_EQ(s.get(b.base + "/clients", b.ownerToken).status, 200);
  // Also proves the set-up stays open to a refused owner, since enableTwoFactor throws if either
  // step fails. The same access token then works straight away.
  enableTwoFactor(s, second);
  EXPECT_EQ(s.get(b.base + "/clients", second).status, 200);
}

std::vector<std::string> kinds(const json& reply) {
  std::vector<std::string> out;
  for (const auto& e : reply["data"]["events"]) out.push_back(e["kind"]);
  return out;
}

TEST_F(AccountChecksTest, TheAuditLogShowsAccountEventsToOwnersAndAdminsOnly) {
  ServiceProcess s;
  Business b = business(s, "boss@example.com");
  json member = join(s, b, "staff@example.com", "Viewer");
  const auto memberId = member["user"]["id"].get<long long>();
  std::string viewer = accessToken(member);
  business(s, "stranger@example.com");  // another business's events stay out

  // One failed and one good sign-in, then a role change, give the log known events. The role
  // change has to stay last, because the test expects it at the head of the list.
  ASSERT_EQ(s.post("/auth/login", {{"email", "staff@example.com"}, {"password", "Wrong-pass1!"}}).status, 401);
  ASSERT_EQ(s.post("/auth/login", {{"email", "staff@example.com"}, {"password", kPassword}}).status, 200);
  auto changed =
      s.patch(b.base + "/users/" + std::to_string(memberId), {{"role_id", roleIdNamed(s, b, "Editor")}}, b.ownerToken);
  ASSERT_EQ(changed.status, 200) << changed.raw;

  const std::string log = b.base + "/audit-log";
  EXPECT_EQ(s.get(log, viewer).status, 403);
  auto all = s.get(log, b.ownerToken);
  ASSERT_EQ(all.status, 200) << all.raw;
  auto list = kinds(all.body);
  // Newest first: the role change was the last action before the log was read.
  EXPECT_EQ(list.front(), "member_role_changed");
  for (const char* kind : {"sign_in_failed", "signed_in", "member_invited", "member_joined"})
    EXPECT_NE(std::find(list.begin(), list.end(), kind), list.end()) << kind;
  for (const auto& e : all.body["data"]["events"]) EXPECT_NE(e["user_email"], "stranger@example.com");

  auto roleChange = s.get(log + "?kind=member_role_changed", b.ownerToken).body["data"]["events"];
  ASSERT_EQ(roleChange.size(), 1u);
  EXPECT_EQ(roleChange[0]["detail"]["to"], "Editor");
  EXPECT_EQ(roleChange[0]["user_email"], "boss@example.com");  // who did it

  // A member's events: their own and those done to their membership.
  auto ofMember = s.get(log + "?member_id=" + std::to_string(memberId), b.ownerToken);
  // Without this an empty reply would pass the loop below unchecked.
  ASSERT_FALSE(ofMember.body["data"]["events"].empty());
  // user_id is compared as a number but record_id as text, hence to_string.
  for (const auto& e : ofMember.body["data"]["events"])
    EXPECT_TRUE(e["user_id"] == memberId || e["record_id"] == std::to_string(memberId)) << e.dump();
  const std::string today = calendar::today();
  // Everything here happened today, so a range ending yesterday is empty.
  EXPECT_EQ(s.get(log + "?to=" + calendar::daysBefore(today, 1), b.ownerToken).body["data"]["events"].size(), 0u);
  // The five kinds found above guarantee at least five events, so page 2 at two a page is full.
  // total counts all matches, not just the page's, and so equals the length of the unpaged list.
  auto page = s.get(log + "?per_page=2&page=2&from=" + today, b.ownerToken).body["data"];
  EXPECT_EQ(page["events"].size(), 2u);
  EXPECT_EQ(page["total"].get<long long>(), static_cast<long long>(list.size()));
  EXPECT_EQ(s.get(log + "?from=yesterday", b.ownerToken).status, 422);
}

TEST_F(AccountChecksTest, PaymentsCannotBeDatedAheadAndBeforeTheInvoiceOnlyWhenConfirmed) {
  ServiceProcess s;
  Business b = business(s, "shop@example.com");
  const std::string today = calendar::today();
  auto client = s.post(b.base + "/clients",
                       {{"first_name", "Thandi"}, {"company", "Mokoena"}, {"email", "t@example.com"}}, b.ownerToken);
  // Issued five days ago, so a payment dated six days ago falls one day before the invoice and one
  // dated today falls after it.
  auto invoice = s.post(b.base + "/invoices",
                        {{"client_id", client.body["data"]["client"]["id"]},
                         {"invoice_number", "A-1"},
                         {"status", "sent"},
                         {"issue_date", calendar::daysBefore(today, 5)},
                         {"due_date", today},
                         {"items", {{{"description", "Work"}, {"quantity", 1}, {"unit_price", "100.00"}}}}},
                        b.ownerToken);
  ASSERT_EQ(invoice.status, 201) << invoice.raw;
  const std::string pay = b.base + "/invoices/" + invoice.body["data"]["invoice"]["id"].dump() + "/record-payment";
  auto attempt = [&](const std::string& date, bool confirmed) {
    json body = {{"amount", "10.00"}, {"payment_date", date}, {"payment_method", "eft"}};
    // Left out rather than sent as false, so the unconfirmed attempts show what happens when the
    // field is missing.
    if (confirmed) body["confirm_before_invoice_date"] = true;
    return s.post(pay, body, b.ownerToken);
  };
  // A negative count goes forward: minus one day before today is tomorrow.
  const std::string tomorrow = calendar::daysBefore(today, -1);
  // Sent with the confirmation, to show that it lifts only the rule about the invoice date and not
  // the one about future dates.
  auto ahead = attempt(tomorrow, true);
  EXPECT_EQ(ahead.status, 422);
  EXPECT_NE(ahead.raw.find(tomorrow), std::string::npos) << ahead.raw;
  auto early = attempt(calendar::daysBefore(today, 6), false);
  EXPECT_EQ(early.status, 422);
  // The error is keyed by the very field that, sent as true, lets the same date through on the
  // next line.
  EXPECT_TRUE(early.body["errors"].contains("confirm_before_invoice_date")) << early.raw;
  EXPECT_EQ(attempt(calendar::daysBefore(today, 6), true).status, 200);
  // An ordinary date needs no confirmation. The two accepted payments come to 20.00 of the 100.00
  // invoiced, so neither exceeds what is owed.
  EXPECT_EQ(attempt(today, false).status, 200);
}

}  // namespace
}  // namespace vessra::test
