// The main road through the sign-in family and portfolios, as the front end walks it.
#include <fstream>
#include <regex>

#include "support/fixture.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

// Walks through registration, sign-in, token renewal, profile, portfolios, password reset, the
// desktop handshake and permissions over HTTP. Each test starts its own service and registers the
// users it needs, then feeds values from one reply into the next request. The order of calls
// within a test matters, because many checks depend on a token, code or file that an earlier step
// used up or removed. Where HTTP alone is not enough, the tests read the mail outbox or write rows
// directly to the database.
class FlowTest : public ServiceTest {};

TEST_F(FlowTest, RegisterSignInRefreshProfileAndPortfolios) {
  // No grace for parallel renewals: an old refresh token is refused at once.
  ServiceProcess s({.env = {{"VESSRA_REFRESH_GRACE", "0"}}, .args = {}});
  // The health check needs no sign-in.
  ASSERT_EQ(s.get("/health").status, 200);

  // Register: the sign-in reply in the shape acceptSignIn reads first.
  json reg = registerUser(s, "Thandi@Example.com", "Mokoena Plumbing");
  // The address was registered with capitals and comes back in lower case. The later sign-ins with
  // other capitalisation rely on this.
  EXPECT_EQ(reg["user"]["email"], "thandi@example.com");
  EXPECT_EQ(reg["user"]["name"], "Thandi Mokoena");
  EXPECT_EQ(reg["portfolio"]["name"], "Mokoena Plumbing");
  EXPECT_EQ(reg["portfolio"]["role"], "owner");
  // The flag is the number 1 and not true, and the comparison would fail on a boolean.
  EXPECT_EQ(reg["portfolio"]["is_default"], 1);
  EXPECT_EQ(reg["tokens"]["token_type"], "Bearer");
  EXPECT_TRUE(reg["tokens"]["expires_in"].is_number());
  ASSERT_EQ(reg["available_portfolios"].size(), 1u);
  auto noCompany = s.post(
      "/auth/register",
      {{"first_name", "Sipho"}, {"last_name", "Dube"}, {"email", "sipho@example.com"}, {"password", "Str0ng-pass!"}});
  ASSERT_EQ(noCompany.status, 201);
  // Without a company name, the portfolio is named after the first name.
  EXPECT_EQ(noCompany.body["data"]["portfolio"]["name"], "Sipho's business");
  // The address differs from the registered one only in its capitals, so it must count as taken.
  auto again =
      s.post("/auth/register",
             {{"first_name", "X"}, {"last_name", "Y"}, {"email", "thandi@example.com"}, {"password", "Str0ng-pass!"}});
  EXPECT_EQ(again.status, 422);
  // Errors are grouped by field, each with an array of messages, so a form can show them beside
  // the right input.
  EXPECT_TRUE(again.body["errors"]["email"].is_array());

  // Sign in.
  auto bad = s.post("/auth/login", {{"email", "thandi@example.com"}, {"password", "wrong"}});
  EXPECT_EQ(bad.status, 401);
  EXPECT_EQ(bad.body["message"], "Invalid email or password");
  // An unknown address gets the same status and message as a wrong password, so the reply does not
  // reveal which addresses have an account.
  auto unknown = s.post("/auth/login", {{"email", "nobody@example.com"}, {"password", "Str0ng-pass!"}});
  EXPECT_EQ(unknown.status, 401);
  EXPECT_EQ(unknown.body["message"], "Invalid email or password");
  auto login = s.post("/auth/login", {{"email", "THANDI@example.com"}, {"password", "Str0ng-pass!"}});
  ASSERT_EQ(login.status, 200) << login.raw;
  json tokens = login.body["data"]["tokens"];
  std::string token = tokens["access_token"];

  // Refresh rotates; the old refresh token is then refused, and its reuse ends the family.
  auto refreshed = s.post("/auth/refresh", {{"refresh_token", tokens["refresh_token"]}});
  ASSERT_EQ(refreshed.status, 200) << refreshed.raw;
  EXPECT_TRUE(refreshed.body["message"].contains("access_token"));  // the API client's renewal reads here
  json next = refreshed.body["data"]["tokens"];                     // the session restore reads here
  EXPECT_NE(next["refresh_token"], tokens["refresh_token"]);
  // Presenting the used token again is refused and also ends the whole family. That is why the
  // next line expects even the newer token, never used before, to fail. Swapping the two lines
  // would change the outcome.
  EXPECT_EQ(s.post("/auth/refresh", {{"refresh_token", tokens["refresh_token"]}}).status, 401);
  EXPECT_EQ(s.post("/auth/refresh", {{"refresh_token", next["refresh_token"]}}).status, 401);
  EXPECT_EQ(s.post("/auth/refresh", {{"refresh_token", "made-up"}}).status, 401);
  // That ended the session, access token included: sign in again.
  EXPECT_EQ(s.get("/auth/profile", next["access_token"]).status, 401);
  auto relogin = s.post("/auth/login", {{"email", "thandi@example.com"}, {"password", "Str0ng-pass!"}});
  ASSERT_EQ(relogin.status, 200) << relogin.raw;
  // The earlier sessions are gone, so the rest of the test continues with this token.
  token = relogin.body["data"]["tokens"]["access_token"];

  // Profile.
  auto profile = s.get("/auth/profile", token);
  ASSERT_EQ(profile.status, 200);
  EXPECT_EQ(profile.body["data"]["user"]["first_name"], "Thandi");
  EXPECT_EQ(s.get("/auth/profile").status, 401);
  // One added character must make the token invalid.
  EXPECT_EQ(s.get("/auth/profile", token + "x").status, 401);
  // Only the first name and phone are sent. The full name is built from the new first name and the
  // unchanged last name.
  auto updated = s.multipart("PATCH", "/auth/profile",
                             {{"first_name", "Thandeka", "", ""}, {"phone", "+27821234567", "", ""}}, token);
  ASSERT_EQ(updated.status, 200) << updated.raw;
  EXPECT_EQ(updated.body["data"]["user"]["name"], "Thandeka Mokoena");
  EXPECT_EQ(updated.body["data"]["user"]["phone"], "+27821234567");
  // The picture travels as a file part with its own name and content type, while the plain fields
  // above leave those two empty.
  auto avatar = s.multipart("POST", "/auth/profile/avatar", {{"avatar", pngBytes(), "me.png", "image/png"}}, token);
  ASSERT_EQ(avatar.status, 200) << avatar.raw;
  std::string avatarPath = avatar.body["message"]["avatar_url"];
  // The stored name is 32 hex digits and not the uploaded me.png, so neither the client's file
  // name nor a clash between two uploads affects the path.
  ASSERT_TRUE(std::regex_match(avatarPath, std::regex("/uploads/avatars/[0-9a-f]{32}\\.png")));
  // The file is fetched without a token, and the bytes must come back exactly as uploaded.
  auto file = s.get("/public" + avatarPath);
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.contentType, "image/png");
  EXPECT_EQ(file.raw, pngBytes());
  EXPECT_EQ(s.del("/auth/profile/avatar", token).status, 200);
  // Removing the avatar must remove the file as well, not just the reference in the profile.
  EXPECT_EQ(s.get("/public" + avatarPath).status, 404);
  EXPECT_TRUE(s.get("/auth/profile", token).body["data"]["user"]["profile_image"].is_null());

  // A second portfolio (JSON) and a third (multipart with a logo).
  auto created = s.post("/portfolios",
                        {{"name", "Side Hustle"},
                         {"trading_name", "SH"},
                         {"industry", "Retail"},
                         {"currency", "ZAR"},
                         {"registration_date", "2024-02-29"}},
                        token);
  ASSERT_EQ(created.status, 201) << created.raw;
  json second = created.body["data"]["portfolio"];
  EXPECT_EQ(second["role"], "owner");
  // 2024 is a leap year, so 29 February is a valid date and must come back unchanged.
  EXPECT_EQ(second["registration_date"], "2024-02-29");
  auto withLogo = s.multipart(
      "POST", "/portfolios",
      {{"name", "Logo Co", "", ""}, {"status", "active", "", ""}, {"logo", pngBytes(64, 32), "logo.png", "image/png"}},
      token);
  ASSERT_EQ(withLogo.status, 201) << withLogo.raw;
  std::string logoPath = withLogo.body["data"]["portfolio"]["logo_url"];
  EXPECT_EQ(s.get("/public" + logoPath).status, 200);

  // List: the same array under data.portfolios and message.
  auto list = s.get("/portfolios", token);
  ASSERT_EQ(list.status, 200);
  // The three are the one from registration and the two just created.
  ASSERT_EQ(list.body["data"]["portfolios"].size(), 3u);
  EXPECT_EQ(list.body["message"], list.body["data"]["portfolios"]);
  EXPECT_EQ(list.body["data"]["portfolios"][1]["users"].size(), 1u);

  // Get with role, user_role, stats and users.
  std::string path = "/portfolios/" + std::to_string(second["id"].get<long long>());
  auto got = s.get(path, token);
  ASSERT_EQ(got.status, 200);
  json p = got.body["data"]["portfolio"];
  EXPECT_EQ(p["user_role"], "owner");
  // A portfolio without income reports its revenue as the text 0.00, not as null or a number.
  EXPECT_EQ(p["stats"]["total_revenue"], "0.00");
  EXPECT_TRUE(p["stats"]["recent_activity"].is_array());
  EXPECT_EQ(p["users"][0]["email"], "thandi@example.com");

  // Update only what is sent.
  auto patched = s.patch(path, {{"trading_name", "Side Hustle Trading"}, {"registration_date", ""}}, token);
  ASSERT_EQ(patched.status, 200) << patched.raw;
  EXPECT_EQ(patched.body["data"]["portfolio"]["trading_name"], "Side Hustle Trading");
  // The name and industry were not sent, so they must keep their values from creation.
  EXPECT_EQ(patched.body["data"]["portfolio"]["name"], "Side Hustle");
  EXPECT_EQ(patched.body["data"]["portfolio"]["industry"], "Retail");

  // Logo upload and removal through the edit dialog's null.
  auto logo = s.multipart("POST", path + "/logo/avatar", {{"avatar", pngBytes(), "l.png", "image/png"}}, token);
  ASSERT_EQ(logo.status, 200) << logo.raw;
  std::string newLogo = logo.body["data"]["logo_url"];
  // The reply gives both the stored path and the same path with the public prefix that the
  // download needs.
  EXPECT_EQ(logo.body["data"]["public_logo_url"], "/public" + newLogo);
  EXPECT_EQ(s.get("/public" + newLogo).status, 200);
  // The same null is sent under both spellings of the key. It clears the reference, and the check
  // below shows that the file is gone too.
  auto removed = s.patch(path, {{"logo_url", nullptr}, {"logoUrl", nullptr}}, token);
  ASSERT_EQ(removed.status, 200);
  EXPECT_TRUE(removed.body["data"]["portfolio"]["logo_url"].is_null());
  EXPECT_EQ(s.get("/public" + newLogo).status, 404);

  // Delete.
  auto deleted = s.del(path, token);
  ASSERT_EQ(deleted.status, 200);
  EXPECT_EQ(deleted.body["success"], true);
  // Once deleted, the portfolio is not found even for its former owner.
  EXPECT_EQ(s.get(path, token).status, 404);
  EXPECT_EQ(s.get("/portfolios", token).body["data"]["portfolios"].size(), 2u);

  // Logout ends the refresh family even with only the access token.
  auto third = s.post("/auth/login", {{"email", "thandi@example.com"}, {"password", "Str0ng-pass!"}});
  // The refresh token is kept aside, because the logout below sends only the access token.
  std::string refresh3 = third.body["data"]["tokens"]["refresh_token"];
  EXPECT_EQ(s.post("/auth/logout", json::object(), third.body["data"]["tokens"]["access_token"]).status, 200);
  EXPECT_EQ(s.post("/auth/refresh", {{"refresh_token", refresh3}}).status, 401);
}

TEST_F(FlowTest, ParallelRenewalsOfOneClientBothSucceed) {
  // The front end renews once per failed request, so requests that failed together
  // present the same refresh token at nearly the same moment.
  ServiceProcess s;
  json reg = registerUser(s, "palesa@example.com");
  std::string refresh = reg["tokens"]["refresh_token"];
  auto first = s.post("/auth/refresh", {{"refresh_token", refresh}});
  // The calls run one after the other, but the second presents a token that the first has already
  // used, which is what a parallel renewal looks like to the service.
  auto second = s.post("/auth/refresh", {{"refresh_token", refresh}});
  ASSERT_EQ(first.status, 200) << first.raw;
  ASSERT_EQ(second.status, 200) << second.raw;
  // Each renewal gets its own refresh token. The tokens are read from the top level of the reply
  // here, a further place next to data and message.
  EXPECT_NE(first.body["tokens"]["refresh_token"], second.body["tokens"]["refresh_token"]);
  EXPECT_EQ(s.get("/auth/profile", second.body["tokens"]["access_token"]).status, 200);
  // Signing out ends the grace too.
  EXPECT_EQ(s.post("/auth/logout", {{"refresh_token", first.body["tokens"]["refresh_token"]}}).status, 200);
  // The original token would still be within its grace period, so a refusal here shows that logout
  // overrides it. The next line does the same for the other renewal, since both belong to one
  // family.
  EXPECT_EQ(s.post("/auth/refresh", {{"refresh_token", refresh}}).status, 401);
  EXPECT_EQ(s.post("/auth/refresh", {{"refresh_token", second.body["tokens"]["refresh_token"]}}).status, 401);
}

TEST_F(FlowTest, PasswordResetThroughTheOutbox) {
  // The public address set here is the start of the link in the mail, which the pattern below
  // looks for.
  ServiceProcess s({.env = {{"VESSRA_PUBLIC_URL", "https://app.example.test"}}, .args = {}});
  registerUser(s, "lerato@example.com");
  // The cast makes the count an int, so comparing it with a plain literal does not mix signed and
  // unsigned numbers.
  auto emlCount = [&] { return static_cast<int>(outboxMessages(s).size()); };

  // The answer for an unknown address is the same, and no mail is written.
  auto unknown = s.post("/auth/forgot-password", {{"email", "ghost@example.com"}});
  auto known = s.post("/auth/forgot-password", {{"email", "lerato@example.com"}});
  ASSERT_EQ(unknown.status, 200);
  // The raw replies are compared, so any difference in wording would also show whether an address
  // is registered.
  EXPECT_EQ(unknown.raw, known.raw);
  // Two requests but one message: only the registered address was written to.
  ASSERT_EQ(emlCount(), 1);

  // The match results below point into this string, so it must be a named variable that outlives
  // them.
  std::string mail = outboxMessages(s).front();
  EXPECT_NE(mail.find("Message-ID: <"), std::string::npos);
  EXPECT_NE(mail.find("Date: "), std::string::npos);
  std::smatch m;
  // The token is the captured group, limited to letters, digits, hyphen and underscore, so it
  // needs no escaping in a link.
  ASSERT_TRUE(
      std::regex_search(mail, m, std::regex(R"(https://app\.example\.test/reset-password\?token=([A-Za-z0-9_-]+))")));
  std::string token = m[1];

  // A weak password is refused without using up the token, which is why the same token still
  // succeeds two steps later.
  EXPECT_EQ(s.post("/auth/reset-password", {{"token", token}, {"password", "weak"}}).status, 422);
  EXPECT_EQ(s.post("/auth/reset-password", {{"token", "wrong"}, {"password", "N3w-password!"}}).status, 422);
  auto reset = s.post("/auth/reset-password", {{"token", token}, {"password", "N3w-password!"}});
  ASSERT_EQ(reset.status, 200) << reset.raw;
  EXPECT_TRUE(reset.body["message"]["message"].is_string());
  // Single use.
  EXPECT_EQ(s.post("/auth/reset-password", {{"token", token}, {"password", "Other-pass1!"}}).status, 422);
  // The old password must stop working as soon as the new one is set.
  EXPECT_EQ(s.post("/auth/login", {{"email", "lerato@example.com"}, {"password", "Str0ng-pass!"}}).status, 401);
  EXPECT_EQ(s.post("/auth/login", {{"email", "lerato@example.com"}, {"password", "N3w-password!"}}).status, 200);
}

TEST_F(FlowTest, DesktopHandshakeCodesAreSingleUse) {
  ServiceProcess s;
  json reg = registerUser(s, "naledi@example.com");
  std::string token = accessToken(reg);
  // A second portfolio lets the test tell the chosen one from the one made at registration.
  auto second = s.post("/portfolios", {{"name", "Second"}}, token);
  auto secondId = second.body["data"]["portfolio"]["id"];

  // The signed-in user asks for a code tied to one portfolio, which another device can then trade
  // for its own tokens.
  auto made = s.post("/auth/desktop/handshake", {{"portfolio_id", secondId}, {"device_name", "Laptop"}}, token);
  ASSERT_EQ(made.status, 201) << made.raw;
  std::string code = made.body["data"]["code"];
  // Without an access token no code is handed out.
  EXPECT_EQ(s.post("/auth/desktop/handshake", json::object()).status, 401);

  // The exchange sends no access token, as the code alone identifies the user.
  auto exchanged = s.post("/auth/desktop/exchange", {{"code", code}, {"device_os", "Linux"}, {"app_version", "1.0.0"}});
  ASSERT_EQ(exchanged.status, 200) << exchanged.raw;
  // The desktop session opens in the portfolio named when the code was made, not in the default
  // one.
  EXPECT_EQ(exchanged.body["data"]["portfolio"]["id"], secondId);
  EXPECT_TRUE(exchanged.body["data"]["tokens"].contains("refresh_token"));
  EXPECT_EQ(s.post("/auth/desktop/exchange", {{"code", code}}).status, 422);
}

TEST_F(FlowTest, RolesAndGrantsDecidePortfolioOperations) {
  ServiceProcess s;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  json member = registerUser(s, "member@example.com");
  long long portfolioId = owner["portfolio"]["id"];
  long long memberId = member["user"]["id"];
  std::string path = "/portfolios/" + std::to_string(portfolioId);
  std::string memberToken = accessToken(member);
  // Members are managed elsewhere; put one in directly.
  {
    // The store lives only in this block, so it is closed before the next requests reach the
    // service.
    Store store(s.database(), 1);
    store.write([&](soci::session& sql) {
      // The creation time is just a filler text, as the test does not read it.
      sql << "INSERT INTO portfolio_members (portfolio_id, user_id, role, created_at) VALUES (:p, :u, 'viewer', 'x')",
          soci::use(portfolioId), soci::use(memberId);
    });
  }
  auto view = s.get(path, memberToken);
  ASSERT_EQ(view.status, 200);
  EXPECT_EQ(view.body["data"]["portfolio"]["user_role"], "viewer");
  // A viewer may read the portfolio but not change it, and the refusal names the missing
  // permission so that the front end can show it.
  auto refused = s.patch(path, {{"name", "Mine now"}}, memberToken);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body["message"], "Insufficient permissions");
  EXPECT_EQ(refused.body["errors"]["required_permissions"], json::array({"Portfolio.update"}));
  EXPECT_EQ(s.del(path, memberToken).status, 403);

  // A per-user grant overrides the role; the portfolio default is overridden by it in turn.
  {
    Store store(s.database(), 1);
    store.write([&](soci::session& sql) {
      // User id 0 marks the default for the whole portfolio, and it denies the update here. The
      // second row allows it for this one member.
      sql << "INSERT INTO permission_grants (portfolio_id, user_id, permission_key, allowed, updated_at) VALUES "
             "(:p, 0, 'Portfolio.update', 0, 'x')",
          soci::use(portfolioId);
      sql << "INSERT INTO permission_grants (portfolio_id, user_id, permission_key, allowed, updated_at) VALUES "
             "(:p, :u, 'Portfolio.update', 1, 'x')",
          soci::use(portfolioId), soci::use(memberId);
    });
  }
  // The same kind of update was refused above. It succeeds now only if the member's own grant wins
  // over both the viewer role and the portfolio's denial.
  EXPECT_EQ(s.patch(path, {{"trading_name", "Granted"}}, memberToken).status, 200);
  // The owner reads the change back, which shows that it was stored and not merely answered with
  // success.
  EXPECT_EQ(s.get(path, accessToken(owner)).body["data"]["portfolio"]["trading_name"], "Granted");
}

}  // namespace
}  // namespace vessra::test
