// The account's own security: two-factor sign-in with an authenticator app (codes taken once,
// recovery codes, a challenge with a few attempts), changing the password, and open sessions.
#include <ctime>

#include "security/totp.hpp"
#include "support/fixture.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

class AccountSecurityTest : public ServiceTest {};

const std::string kPassword = "Str0ng-pass!";

std::string codeAt(const std::string& base32Key, int stepsFromNow) {
  const std::int64_t step = static_cast<std::int64_t>(std::time(nullptr)) / totp::kStepSeconds + stepsFromNow;
  return totp::code(*totp::base32Decode(base32Key), step);
}

json login(ServiceProcess& s, const std::string& email, const std::string& password = kPassword) {
  return s.post("/auth/login", {{"email", email}, {"password", password}}).body;
}

TEST_F(AccountSecurityTest, TwoFactorSignInAsksForTheCodeAndTakesEachCodeOnce) {
  ServiceProcess s;
  std::string token = accessToken(registerUser(s, "ann@example.com", "Lee Traders"));
  auto setup = s.post("/auth/two-factor/setup", json::object(), token);
  ASSERT_EQ(setup.status, 200) << setup.raw;
  const std::string key = setup.body["data"]["secret"];
  EXPECT_EQ(setup.body["data"]["otpauth_uri"].get<std::string>().rfind("otpauth://totp/Vessra:ann@example.com?", 0),
            0u);

  // Not on until a code proves the app has the key: a password sign-in still gives tokens.
  EXPECT_TRUE(login(s, "ann@example.com")["data"].contains("tokens"));
  EXPECT_EQ(s.post("/auth/two-factor/enable", {{"code", "000000"}}, token).status, 422);
  auto enabled = s.post("/auth/two-factor/enable", {{"code", codeAt(key, 0)}}, token);
  ASSERT_EQ(enabled.status, 200) << enabled.raw;
  json recovery = enabled.body["data"]["recovery_codes"];
  ASSERT_EQ(recovery.size(), 10u);
  EXPECT_EQ(s.get("/auth/two-factor", token).body["data"]["enabled"], true);

  // The right password now opens a challenge and no session.
  json first = login(s, "ann@example.com")["data"];
  EXPECT_EQ(first["two_factor_required"], true);
  EXPECT_FALSE(first.contains("tokens"));
  const std::string challenge = first["challenge"];
  auto verify = [&](const std::string& c, const std::string& code) {
    return s.post("/auth/two-factor/verify", {{"challenge", c}, {"code", code}});
  };
  EXPECT_EQ(verify(challenge, "123456").status, 422);
  EXPECT_EQ(verify(challenge, codeAt(key, 0)).status, 422);  // taken by the set-up already
  auto in = verify(challenge, codeAt(key, 1));
  ASSERT_EQ(in.status, 200) << in.raw;
  EXPECT_TRUE(in.body["data"]["tokens"].contains("access_token"));
  EXPECT_EQ(verify(challenge, codeAt(key, 1)).status, 401);  // a challenge finishes once

  // A recovery code works once.
  const std::string again = login(s, "ann@example.com")["data"]["challenge"];
  ASSERT_EQ(verify(again, recovery[0].get<std::string>()).status, 200);
  const std::string third = login(s, "ann@example.com")["data"]["challenge"];
  EXPECT_EQ(verify(third, recovery[0].get<std::string>()).status, 422);
  EXPECT_EQ(s.get("/auth/two-factor", token).body["data"]["recovery_codes_left"], 9);

  // Five wrong codes (the reused recovery code was the first) end the challenge, even for the
  // right code after them.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(verify(third, "999999").status, 422);
  EXPECT_EQ(verify(third, recovery[1].get<std::string>()).status, 401);

  // Turning it off needs a code; then the password alone signs in again.
  EXPECT_EQ(s.post("/auth/two-factor/disable", {{"code", "111111"}}, token).status, 422);
  ASSERT_EQ(s.post("/auth/two-factor/disable", {{"code", recovery[2]}}, token).status, 200);
  EXPECT_TRUE(login(s, "ann@example.com")["data"].contains("tokens"));
}

TEST_F(AccountSecurityTest, ChangingThePasswordEndsTheOtherSessionsAndSaysSo) {
  ServiceProcess s;
  json mine = registerUser(s, "ben@example.com", "Ben Builds");
  std::string token = accessToken(mine);
  json other = login(s, "ben@example.com")["data"];
  std::string otherToken = other["tokens"]["access_token"];
  auto sessions = s.get("/auth/sessions", token);
  ASSERT_EQ(sessions.status, 200) << sessions.raw;
  ASSERT_EQ(sessions.body["data"]["sessions"].size(), 2u);

  auto wrong = s.post("/auth/change-password", {{"current_password", "nope"}, {"password", "N3w-passw0rd!"}}, token);
  EXPECT_EQ(wrong.status, 422);
  EXPECT_TRUE(wrong.body["errors"].contains("current_password"));
  EXPECT_EQ(s.post("/auth/change-password", {{"current_password", kPassword}, {"password", "short"}}, token).status,
            422);
  auto changed =
      s.post("/auth/change-password", {{"current_password", kPassword}, {"password", "N3w-passw0rd!"}}, token);
  ASSERT_EQ(changed.status, 200) << changed.raw;

  EXPECT_EQ(s.get("/auth/profile", token).status, 200);  // this session goes on
  EXPECT_EQ(s.get("/auth/profile", otherToken).status, 401);
  EXPECT_EQ(s.post("/auth/refresh", {{"refresh_token", other["tokens"]["refresh_token"]}}).status, 401);
  EXPECT_EQ(s.post("/auth/login", {{"email", "ben@example.com"}, {"password", kPassword}}).status, 401);
  bool told = false;
  for (const auto& m : outboxMessagesTo(s, "ben@example.com"))
    told |= m.find("password was changed") != std::string::npos;
  EXPECT_TRUE(told);

  // "Sign out everywhere else", and one session by its id.
  json third = login(s, "ben@example.com", "N3w-passw0rd!")["data"];
  json list = s.get("/auth/sessions", token).body["data"]["sessions"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(s.post("/auth/sessions/end-others", json::object(), token).body["data"]["ended"], 1);
  EXPECT_EQ(s.get("/auth/profile", std::string(third["tokens"]["access_token"])).status, 401);
  list = s.get("/auth/sessions", token).body["data"]["sessions"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["current"], true);
  EXPECT_EQ(s.del("/auth/sessions/unknown", token).status, 404);
}

TEST_F(AccountSecurityTest, SignUpAsksWhetherTheAddressIsFree) {
  ServiceProcess s;
  registerUser(s, "taken@example.com", "Taken Co");
  EXPECT_EQ(s.post("/auth/check-email", {{"email", "free@example.com"}}).status, 200);
  auto taken = s.post("/auth/check-email", {{"email", "Taken@Example.com"}});
  EXPECT_EQ(taken.status, 422);
  EXPECT_TRUE(taken.body["errors"].contains("email")) << taken.raw;
  EXPECT_EQ(s.post("/auth/check-email", {{"email", "not an address"}}).status, 422);
}

}  // namespace
}  // namespace vessra::test
