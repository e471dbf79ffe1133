// Sign-in under attack: failed attempts are limited per client address and per account,
// reset mails are not resent at will, refresh tokens rotate exactly once, and an access
// token stops working when its session ends.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "security/jwt.hpp"
#include "support/fixture.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

// Checks the sign-in limits, reset mails, refresh token rotation and session ends against real
// service processes over HTTP. Limits are provoked by repeating failures, with postFrom choosing
// the client address so that the per-address and per-account counts can be filled separately.
// Tests that need short windows or small limits set them through the environment when the service
// starts. Reset links are read from the mail files in the service's outbox directory. This
// password has to equal the one registerUser sets, because sign-ins that expect 200 use it by
// default.
const std::string kPassword = "Str0ng-pass!";

// A POST whose connection comes from `sourceIp` (any 127.x.y.z reaches the loopback
// service), so one test can act as many client addresses.
Reply postFrom(const ServiceProcess& s, const std::string& sourceIp, const std::string& path, const json& body) {
  // The body is serialised once, so that Content-Length and the bytes sent agree; size() counts
  // bytes, which is what the header needs.
  std::string text = body.dump();
  return s.rawExchange("POST /business-api" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                           "Content-Type: application/json\r\nContent-Length: " + std::to_string(text.size()) +
                           "\r\n\r\n" + text,
                       sourceIp);
}

json credentials(const std::string& email, const std::string& password = kPassword) {
  return {{"email", email}, {"password", password}};
}

// Retry-After in seconds, or -1 when absent.
long long retryAfter(const Reply& r) {
  auto it = r.headers.find("Retry-After");
  // Only the form in seconds is understood; a date in this header would make stoll throw and fail
  // the test.
  return it == r.headers.end() ? -1 : std::stoll(it->second);
}

// Checks the whole refusal: status, wait and message. maxWait is the length of the window in
// seconds, since no wait should exceed it. A missing header reads as -1 and fails the lower bound
// of 1.
void expectThrottled(const Reply& r, long long maxWait, const std::string& what) {
  EXPECT_EQ(r.status, 429) << what << ": " << r.raw;
  EXPECT_GE(retryAfter(r), 1) << what;
  EXPECT_LE(retryAfter(r), maxWait) << what;
  EXPECT_EQ(r.body["success"], false) << what;
  EXPECT_NE(r.body.value("message", "").find("Too many attempts. Please try again in"), std::string::npos) << what;
}

int mailCount(const ServiceProcess& s) { return static_cast<int>(outboxMessages(s).size()); }

// The token of the newest reset link in the outbox.
std::string newestResetToken(const ServiceProcess& s) {
  // The newest mail is the one with the latest modification time; on a tie the first one met is
  // kept. Unlike mailCount, this throws when the outbox does not exist, so a mail must have been
  // requested first.
  std::filesystem::path newest;
  for (auto& e : std::filesystem::directory_iterator(s.dataDir() / "outbox"))
    if (e.path().extension() == ".eml" &&
        (newest.empty() || std::filesystem::last_write_time(e.path()) > std::filesystem::last_write_time(newest)))
      newest = e.path();
  std::ifstream in(newest);
  std::string mail((std::istreambuf_iterator<char>(in)), {});
  std::smatch m;
  // The token is the run of URL-safe characters after the equals sign. Without a match the result
  // is empty, and the reset that uses it then fails its status check.
  if (!std::regex_search(mail, m, std::regex(R"(reset-password\?token=([A-Za-z0-9_-]+))"))) return "";
  return m[1];
}

class AuthHardeningTest : public ServiceTest {};

TEST_F(AuthHardeningTest, TheTwentyFirstFailureOfOneAddressIsRefusedWithRetryAfter) {
  ServiceProcess s;
  registerUser(s, "amahle@example.com");
  // Twenty failures spread over accounts, so no account reaches its own limit of ten.
  for (int i = 0; i < 20; ++i) {
    auto r = s.post("/auth/login", credentials("guess" + std::to_string(i % 4) + "@example.com"));
    ASSERT_EQ(r.status, 401) << "attempt " << i + 1 << ": " << r.raw;
  }
  auto r = s.post("/auth/login", credentials("guess0@example.com"));
  expectThrottled(r, 900, "21st failure");
  EXPECT_EQ(r.body["message"], "Too many attempts. Please try again in 15 minutes.");
  // The owner who registered from this address still signs in from it; an account that was
  // never used from it does not, until the window passes, but does from its own address.
  EXPECT_EQ(s.post("/auth/login", credentials("amahle@example.com")).status, 200);
  json zodwa = {
      {"first_name", "Zodwa"}, {"last_name", "Dube"}, {"email", "zodwa@example.com"}, {"password", kPassword}};
  ASSERT_EQ(postFrom(s, "127.0.0.2", "/auth/register", zodwa).status, 201);
  expectThrottled(s.post("/auth/login", credentials("zodwa@example.com")), 900, "an account new to the address");
  EXPECT_EQ(postFrom(s, "127.0.0.2", "/auth/login", credentials("zodwa@example.com")).status, 200);
}

TEST_F(AuthHardeningTest, FailuresFromEverywhereDelayStrangersButNotTheOwnersAddress) {
  ServiceProcess s;
  registerUser(s, "bongani@example.com");  // from 127.0.0.1, which becomes a known address
  for (int i = 0; i < 10; ++i) {
    auto r = postFrom(s, "127.0.1." + std::to_string(i + 1), "/auth/login",
                      credentials("Bongani@example.com", "Wrong-pass" + std::to_string(i)));
    ASSERT_EQ(r.status, 401) << "attempt " << i + 1 << ": " << r.raw;
  }
  // Past the account's limit a stranger waits, progressively, not for the whole window.
  auto delayed = postFrom(s, "127.0.2.1", "/auth/login", credentials("bongani@example.com", "Wrong-pass!"));
  expectThrottled(delayed, 30, "11th failure, fresh address");
  EXPECT_EQ(delayed.body["message"], "Too many attempts. Please try again in 30 seconds.");
  expectThrottled(postFrom(s, "127.0.2.2", "/auth/login", credentials("bongani@example.com")), 30,
                  "right password, fresh address");
  // The owner's own address is not held up by anyone else's failures.
  EXPECT_EQ(postFrom(s, "127.0.0.1", "/auth/login", credentials("bongani@example.com")).status, 200);
  // Other accounts are not held up by it.
  registerUser(s, "carmen@example.com");
  EXPECT_EQ(postFrom(s, "127.0.2.3", "/auth/login", credentials("carmen@example.com")).status, 200);
}

TEST_F(AuthHardeningTest, AForwardedAddressCountsOnlyFromTheConfiguredProxy) {
  ServiceProcess s({.env = {{"VESSRA_SIGNIN_ADDRESS_LIMIT", "2"}, {"VESSRA_TRUSTED_PROXY", "127.0.0.5"}}, .args = {}});
  auto loginAs = [&](const std::string& via, const std::string& forwarded) {
    std::string text = credentials("nobody@example.com").dump();
    return s.rawExchange(
        "POST /business-api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "X-Forwarded-For: " +
            forwarded + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(text.size()) +
            "\r\n\r\n" + text,
        via);
  };
  // Through the proxy, the last hop is the client: two clients behind it have two counts,
  // and what a client writes in front of the proxy's hop is not believed.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(loginAs("127.0.0.5", "10.0.0.1").status, 401);
    ASSERT_EQ(loginAs("127.0.0.5", std::to_string(i) + ".2.3.4, 10.0.0.2").status, 401);
  }
  EXPECT_EQ(loginAs("127.0.0.5", "10.0.0.1").status, 429);
  EXPECT_EQ(loginAs("127.0.0.5", "10.0.0.2").status, 429);
  EXPECT_EQ(loginAs("127.0.0.5", "10.0.0.3").status, 401);
  // From anywhere else the header changes nothing.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(loginAs("127.0.0.6", "10.0.0." + std::to_string(10 + i)).status, 401);
  EXPECT_EQ(loginAs("127.0.0.6", "10.0.0.99").status, 429);
}

TEST_F(AuthHardeningTest, EveryKindOfFailureCountsAgainstTheAddressForItsOwnPurpose) {
  ServiceProcess s({.env = {{"VESSRA_SIGNIN_ADDRESS_LIMIT", "3"}}, .args = {}});
  registerUser(s, "dumisani@example.com");
  struct Case {
    const char* what;
    const char* path;
    json body;
    int failureStatus;
  };
  json taken = {
      {"first_name", "Dumi"}, {"last_name", "Ndlovu"}, {"email", "dumisani@example.com"}, {"password", kPassword}};
  std::vector<Case> cases = {
      {"wrong password", "/auth/login", credentials("dumisani@example.com", "Wrong-pass1!"), 401},
      {"unknown account", "/auth/login", credentials("nobody@example.com"), 401},
      {"invalid reset link", "/auth/reset-password", {{"token", "made-up"}, {"password", "N3w-password!"}}, 422},
      {"address taken at registration", "/auth/register", taken, 422},
      {"reset mail requests", "/auth/forgot-password", {{"email", "nobody@example.com"}}, 200},
  };
  int host = 10;
  for (const auto& c : cases) {
    std::string ip = "127.0.3." + std::to_string(++host);
    for (int i = 0; i < 3; ++i) {
      auto r = postFrom(s, ip, c.path, c.body);
      ASSERT_EQ(r.status, c.failureStatus) << c.what << " " << i + 1 << ": " << r.raw;
    }
    expectThrottled(postFrom(s, ip, c.path, c.body), 900, c.what);
    // Each purpose has its own count: reset mails or registrations asked for from an
    // address do not keep its owner from signing in.
    auto signIn = postFrom(s, ip, "/auth/login", credentials("dumisani@example.com"));
    if (std::string(c.path) == "/auth/login") expectThrottled(signIn, 900, std::string(c.what) + ", then sign-in");
    else EXPECT_EQ(signIn.status, 200) << c.what << ", then sign-in: " << signIn.raw;
  }
  // Successful sign-ins are not failures: the test's own address still has all three.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(s.post("/auth/login", credentials("dumisani@example.com")).status, 200);
}

TEST_F(AuthHardeningTest, ALockedAccountStaysLockedUntilTheWindowPasses) {
  // Two failures lock the account, and the window is cut to 3 seconds so that the test can wait it
  // out.
  ServiceProcess s({.env = {{"VESSRA_SIGNIN_WINDOW", "3"}, {"VESSRA_SIGNIN_ACCOUNT_LIMIT", "2"}}, .args = {}});
  registerUser(s, "elna@example.com");
  for (int i = 0; i < 2; ++i) ASSERT_EQ(s.post("/auth/login", credentials("elna@example.com", "Wrong-1!")).status, 401);
  auto locked = s.post("/auth/login", credentials("elna@example.com"));
  expectThrottled(locked, 3, "right password while locked");
  // The wait comes from the reply's own Retry-After, so the test also proves that the announced
  // time is enough; the extra 300 ms absorbs timing differences.
  std::this_thread::sleep_for(std::chrono::seconds(retryAfter(locked)) + std::chrono::milliseconds(300));
  auto after = s.post("/auth/login", credentials("elna@example.com"));
  EXPECT_EQ(after.status, 200) << after.raw;
}

TEST_F(AuthHardeningTest, ASecondResetMailWithinTheCooldownIsNotSentAndTheFirstLinkStaysValid) {
  ServiceProcess s;
  registerUser(s, "fikile@example.com");
  auto first = s.post("/auth/forgot-password", {{"email", "fikile@example.com"}});
  ASSERT_EQ(first.status, 200);
  ASSERT_EQ(mailCount(s), 1);
  std::string token = newestResetToken(s);
  auto second = s.post("/auth/forgot-password", {{"email", "fikile@example.com"}});
  // The two replies must be identical, so the caller cannot tell that the second mail was held
  // back.
  EXPECT_EQ(second.raw, first.raw);
  EXPECT_EQ(mailCount(s), 1);
  // The token from the first mail still works, so the second request neither replaced nor
  // cancelled it.
  auto reset = s.post("/auth/reset-password", {{"token", token}, {"password", "N3w-password!"}});
  EXPECT_EQ(reset.status, 200) << reset.raw;
  EXPECT_EQ(s.post("/auth/login", credentials("fikile@example.com", "N3w-password!")).status, 200);
}

TEST_F(AuthHardeningTest, ParallelUsesOfOneRefreshTokenWithoutGraceRotateItOnce) {
  // With a grace of 0 a second use of the same refresh token is refused at once, even when both
  // arrive together.
  ServiceProcess s({.env = {{"VESSRA_REFRESH_GRACE", "0"}}, .args = {}});
  registerUser(s, "gugu@example.com");
  for (int round = 0; round < 6; ++round) {
    // Each round signs in again because the previous round used up its refresh token.
    auto login = s.post("/auth/login", credentials("gugu@example.com"));
    ASSERT_EQ(login.status, 200) << login.raw;
    std::string refresh = login.body["data"]["tokens"]["refresh_token"];
    std::atomic<int> ready{0};
    int statuses[2] = {0, 0};
    std::vector<std::thread> racers;
    for (int i = 0; i < 2; ++i)
      racers.emplace_back([&, i] {
        // Both threads wait here until the other is ready, which makes the two refreshes overlap.
        ++ready;
        while (ready.load() < 2) std::this_thread::yield();
        statuses[i] = s.post("/auth/refresh", {{"refresh_token", refresh}}).status;
      });
    for (auto& t : racers) t.join();
    std::vector<int> got(statuses, statuses + 2);
    // Either thread may win, so the statuses are sorted before comparing: one 200 and one 401 in
    // either order.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{200, 401})) << "round " << round;
  }
}

TEST_F(AuthHardeningTest, AReplayWithinTheGraceIsStillReuseAfterIt) {
  ServiceProcess s({.env = {{"VESSRA_REFRESH_GRACE", "2"}}, .args = {}});
  json reg = registerUser(s, "hlengiwe@example.com");
  std::string stolen = reg["tokens"]["refresh_token"];
  // Both uses fall within the 2 second grace, so each gets a token pair of its own.
  auto owner = s.post("/auth/refresh", {{"refresh_token", stolen}});
  auto thief = s.post("/auth/refresh", {{"refresh_token", stolen}});
  ASSERT_EQ(owner.status, 200) << owner.raw;
  ASSERT_EQ(thief.status, 200) << thief.raw;
  // 3.5 seconds is well past the grace of 2, so the next use counts as reuse. It has to come
  // before the loop below, because it is what ends the renewed pairs.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  EXPECT_EQ(s.post("/auth/refresh", {{"refresh_token", stolen}}).status, 401);
  // The replay ended the whole family: both renewed pairs, refresh and access tokens alike.
  for (const auto* pair : {&owner, &thief}) {
    // A refresh reply carries tokens at the top level, whereas the login reply nests them under
    // data.
    const json& tokens = pair->body["tokens"];
    EXPECT_EQ(s.post("/auth/refresh", {{"refresh_token", tokens["refresh_token"]}}).status, 401);
    EXPECT_EQ(s.get("/portfolios", tokens["access_token"]).status, 401);
  }
}

TEST_F(AuthHardeningTest, AnAccessTokenIsRefusedOnceItsSessionEnds) {
  struct Case {
    const char* what;
    // Ends the session in the way under test. The callbacks return void, as the ASSERT macros
    // require, and a failed ASSERT leaves only the callback.
    std::function<void(ServiceProcess&, const json& tokens)> end;
    bool otherSessionSurvives;
  };
  std::vector<Case> cases = {
      {"logout with the refresh token",
       [](ServiceProcess& s, const json& t) {
         ASSERT_EQ(s.post("/auth/logout", {{"refresh_token", t["refresh_token"]}}).status, 200);
       },
       true},
      {"logout with the access token",
       [](ServiceProcess& s, const json& t) {
         // The body is empty here, so the session to end is known from the access token alone.
         ASSERT_EQ(s.post("/auth/logout", json::object(), t["access_token"]).status, 200);
       },
       true},
      {"password reset",
       [](ServiceProcess& s, const json&) {
         // A reset ends every session of the account, including the second sign-in, hence false
         // for this case.
         ASSERT_EQ(s.post("/auth/forgot-password", {{"email", "iris@example.com"}}).status, 200);
         auto r = s.post("/auth/reset-password", {{"token", newestResetToken(s)}, {"password", "N3w-password!"}});
         ASSERT_EQ(r.status, 200) << r.raw;
       },
       false},
  };
  for (const auto& c : cases) {
    // A new service for each case lets the same email be registered again and undoes the password
    // change of the reset.
    ServiceProcess s;
    json tokens = registerUser(s, "iris@example.com")["tokens"];
    // Registration already opened one session; this sign-in opens a second, which shows whether
    // ending the first affects the other.
    auto other = s.post("/auth/login", credentials("iris@example.com"));
    ASSERT_EQ(other.status, 200);
    std::string otherAccess = other.body["data"]["tokens"]["access_token"];
    // Used first, so a remembered check would be in place.
    ASSERT_EQ(s.get("/portfolios", tokens["access_token"]).status, 200) << c.what;
    ASSERT_EQ(s.get("/portfolios", otherAccess).status, 200) << c.what;
    c.end(s, tokens);
    EXPECT_EQ(s.get("/portfolios", tokens["access_token"]).status, 401) << c.what;
    EXPECT_EQ(s.get("/portfolios", otherAccess).status, c.otherSessionSurvives ? 200 : 401) << c.what;
  }
}

TEST_F(AuthHardeningTest, AnAccessTokenWithoutExpiryIsRefused) {
  // The test gives the service a secret it knows, so that it can sign tokens the service will
  // accept.
  const std::string secret = "test-secret-of-at-least-thirty-two-characters";
  ServiceProcess s({.env = {{"VESSRA_JWT_SECRET", secret}}, .args = {}});
  std::string issued = accessToken(registerUser(s, "jabu@example.com"));
  json header, claims;
  std::string input, signature;
  // Starting from the claims of an issued token keeps the session valid; the header, input and
  // signature are not used further.
  ASSERT_TRUE(jwt::decodeParts(issued, header, claims, input, signature));
  // The same claims signed again are accepted: only the missing expiry differs below.
  EXPECT_EQ(s.get("/portfolios", jwt::signHs256(claims, secret)).status, 200);
  // Only the expiry is removed and the token is signed again, so the 401 cannot come from a bad
  // signature or an ended session.
  claims.erase("exp");
  auto r = s.get("/portfolios", jwt::signHs256(claims, secret));
  EXPECT_EQ(r.status, 401) << r.raw;
}

}  // namespace
}  // namespace vessra::test
