// The referral programme over HTTP: links, clicks and registrations through them, charges
// recorded by the operator command, the balance and payouts, and who sees what.
#include <sys/wait.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <regex>
#include <set>
#include <thread>

#include "support/fixture.hpp"

namespace vessra::test {
namespace {

class AffiliatesTest : public ServiceTest {};

// A registered user as the tests need it: the registration reply's data and the access token taken
// from it, which is passed along to act as that user.
struct Affiliate {
  json data;
  std::string token;
};

// Registers over HTTP and throws on any status but 201, because gtest's ASSERT macros cannot be
// used in a function that returns a value. A broken set-up then stops the test at once.
Affiliate signUp(ServiceProcess& s, const std::string& email, const std::string& code = "") {
  json body = {{"first_name", "Ayanda"}, {"last_name", "Zulu"}, {"email", email}, {"password", "Str0ng-pass!"}};
  // One code goes out under both keys. With an empty code neither key is sent, so the account is
  // an ordinary registration without a referrer.
  if (!code.empty()) body["affiliate_code"] = body["aff"] = code;
  auto r = s.post("/auth/register", body);
  if (r.status != 201) throw std::runtime_error("register: " + r.raw);
  return {r.body["data"], accessToken(r.body["data"])};
}

// Runs `vessra-service ARGS` on the service's own database; exit code and output.
std::pair<int, std::string> operatorCommand(const ServiceProcess& s, const std::string& args) {
  // A shell runs this line: args stays unquoted so it splits into separate words, while the two
  // paths are quoted so spaces survive. Error output is merged into the same pipe, which lets a
  // failed assertion print it.
  std::string command = std::string(VESSRA_SERVICE_EXE) + " " + args + " --db '" + s.database() + "' --data '" +
                        s.dataDir().string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[512];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // The pipe is read to its end before closing, and pclose then waits for the command and returns
  // its wait status, not its exit code.
  int status = pipe ? pclose(pipe) : -1;
  // A command killed by a signal gives -1, which matches none of the exit codes 0, 1 and 2 the
  // tests expect.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::int64_t balanceOf(ServiceProcess& s, const std::string& token) {
  return s.get("/affiliates/balance", token).body["data"]["balance_cents"];
}

// Each call creates one more link for the user, so a test that needs the same code twice has to
// keep the returned value.
std::string newCode(ServiceProcess& s, const std::string& token) {
  auto r = s.post("/affiliates/links", json::object(), token);
  if (r.status != 201) throw std::runtime_error("link: " + r.raw);
  return r.body["data"]["code"];
}

TEST_F(AffiliatesTest, AReferralEarnsCommissionThatIsPaidOut) {
  ServiceProcess s;
  auto a = signUp(s, "ayanda@example.com");
  std::string code = newCode(s, a.token);

  EXPECT_EQ(s.get("/aff/" + code).status, 200);
  EXPECT_EQ(s.get("/aff/" + code).status, 200);  // the same visitor again
  // Registering with the code counts as a conversion and adds no click, so both figures below are
  // 1.
  signUp(s, "bongani@example.com", code);

  auto links = s.get("/affiliates/links", a.token).body["data"]["links"];
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0]["clicks"], 1);
  EXPECT_EQ(links[0]["conversions"], 1);
  EXPECT_EQ(links[0]["public_url"], "http://127.0.0.1:" + std::to_string(s.port()) + "/signup?aff=" + code);

  // The command works on the database of the running service, and the HTTP reads below must see
  // its result. Commission is 20 percent: 199.00 gives 39.80, or 3980 cents.
  auto [status, out] = operatorCommand(s, "charge --account bongani@example.com --amount 199.00 --description March");
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("39.80 ZAR credited to ayanda@example.com"), std::string::npos) << out;
  // Two cents earn no commission: nothing of R 0,00 is listed.
  ASSERT_EQ(operatorCommand(s, "charge --account bongani@example.com --amount 0.02").first, 0);

  auto earnings = s.get("/affiliates/earnings?limit=25&offset=0", a.token).body["data"];
  // The second charge succeeded but left no row: 20 percent of 2 cents is 0.4, less than a whole
  // cent.
  ASSERT_EQ(earnings["earnings"].size(), 1u);
  EXPECT_EQ(earnings["earnings"][0]["amount_cents"], 3980);
  EXPECT_EQ(earnings["earnings"][0]["user_email"], "bongani@example.com");
  EXPECT_EQ(earnings["earnings"][0]["link_code"], code);
  // total_cents is a sum of money, while total below is the number of earnings.
  EXPECT_EQ(earnings["total_cents"], 3980);
  EXPECT_EQ(earnings["total"], 1);
  auto stats = s.get("/affiliates/stats", a.token).body["data"];
  EXPECT_EQ(stats["clicks"], 1);
  EXPECT_EQ(stats["conversions"], 1);
  EXPECT_EQ(stats["balance_cents"], 3980);
  EXPECT_EQ(stats["commission_percent"], 20.0);

  // One cent above the 3980 available, the smallest amount that must be refused.
  auto tooMuch = s.post("/affiliates/payouts/request", {{"amount_cents", 3981}, {"method", "eft"}}, a.token);
  EXPECT_EQ(tooMuch.status, 422);
  EXPECT_NE(tooMuch.raw.find("more than your available balance of 39.80 ZAR"), std::string::npos) << tooMuch.raw;
  auto asked = s.post("/affiliates/payouts/request",
                      {{"amount_cents", 2500}, {"method", "paypal"}, {"destination", "ayanda@pay.example"}}, a.token);
  ASSERT_EQ(asked.status, 201) << asked.raw;
  // The amount leaves the balance when it is requested, not when it is paid: 3980 - 2500 = 1480.
  EXPECT_EQ(balanceOf(s, a.token), 1480);
  // 100 cents would fit in the remaining 1480, so the 409 comes from the payout still pending, not
  // from the amount.
  EXPECT_EQ(s.post("/affiliates/payouts/request", {{"amount_cents", 100}, {"method", "eft"}}, a.token).status, 409);

  std::string id = asked.body["data"]["id"].dump();
  auto listed = operatorCommand(s, "payouts --list --status pending");
  EXPECT_NE(listed.second.find(id + "\tpending\t25.00 ZAR\tpaypal"), std::string::npos) << listed.second;
  EXPECT_EQ(operatorCommand(s, "payouts --pay " + id).first, 0);
  EXPECT_EQ(operatorCommand(s, "payouts --reject " + id).first, 1);  // already paid
  auto payouts = s.get("/affiliates/payouts", a.token).body["data"]["payouts"];
  ASSERT_EQ(payouts.size(), 1u);
  EXPECT_EQ(payouts[0]["status"], "paid");
  EXPECT_TRUE(payouts[0]["processed_at"].is_string());
  // Paying must not deduct the 2500 a second time, and the refused rejection must not give it
  // back.
  EXPECT_EQ(balanceOf(s, a.token), 1480);
}

TEST_F(AffiliatesTest, CodesAreRandomAndUnique) {
  ServiceProcess s;
  auto a = signUp(s, "ayanda@example.com");
  std::set<std::string> codes;
  for (int i = 0; i < 20; ++i) {
    std::string code = newCode(s, a.token);
    // 16 URL-safe characters (96 random bits), which the sign-up page accepts as a code.
    EXPECT_TRUE(std::regex_match(code, std::regex("[A-Za-z0-9_-]{16}"))) << code;
    // The set drops duplicates, so it reaches 20 only if no code was repeated.
    codes.insert(code);
  }
  EXPECT_EQ(codes.size(), 20u);
  EXPECT_EQ(s.get("/affiliates/stats", a.token).body["data"]["links"], 20);
}

TEST_F(AffiliatesTest, ParallelPayoutRequestsNeverOverdraw) {
  ServiceProcess s;
  auto a = signUp(s, "ayanda@example.com");
  signUp(s, "bongani@example.com", newCode(s, a.token));
  ASSERT_EQ(operatorCommand(s, "charge --account bongani@example.com --amount 100").first, 0);  // 20.00 earned

  for (int round = 0; round < 3; ++round) {
    // Round 0 asks four times for all 2000 cents and exactly one request may succeed. Later rounds
    // find a balance of 0, and a request for zero cents is refused, so none succeeds.
    std::int64_t available = balanceOf(s, a.token);
    std::atomic<int> ready{0};
    // Sized before the threads start, so each one writes only its own element and no lock is
    // needed.
    std::vector<int> statuses(4);
    std::vector<std::thread> racers;
    for (int i = 0; i < 4; ++i)
      racers.emplace_back([&, i] {
        // Each thread reports in and spins until all four have, so the requests go out as close
        // together as possible.
        ++ready;
        while (ready.load() < 4) std::this_thread::yield();
        statuses[i] =
            s.post("/affiliates/payouts/request", {{"amount_cents", available}, {"method", "eft"}}, a.token).status;
      });
    // Joining comes before the statuses are read, and before the locals the threads hold by
    // reference go away.
    for (auto& t : racers) t.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201), round == 0 ? 1 : 0) << "round " << round;
    EXPECT_EQ(balanceOf(s, a.token), 0);
  }
}

TEST_F(AffiliatesTest, EachUserSeesOnlyTheirOwnProgramme) {
  ServiceProcess s;
  auto a = signUp(s, "ayanda@example.com");
  signUp(s, "bongani@example.com", newCode(s, a.token));
  ASSERT_EQ(operatorCommand(s, "charge --account bongani@example.com --amount 50").first, 0);
  // The first user now has a link, a conversion, an earning and a payout, so the empty answers for
  // the next user prove separation and not just an empty database.
  ASSERT_EQ(s.post("/affiliates/payouts/request", {{"amount_cents", 500}, {"method", "eft"}}, a.token).status, 201);

  auto c = signUp(s, "chloe@example.com");
  EXPECT_TRUE(s.get("/affiliates/links", c.token).body["data"]["links"].empty());
  EXPECT_TRUE(s.get("/affiliates/earnings", c.token).body["data"]["earnings"].empty());
  EXPECT_TRUE(s.get("/affiliates/payouts", c.token).body["data"]["payouts"].empty());
  auto stats = s.get("/affiliates/stats", c.token).body["data"];
  EXPECT_EQ(stats["clicks"], 0);
  EXPECT_EQ(stats["conversions"], 0);
  EXPECT_EQ(stats["balance_cents"], 0);
  EXPECT_EQ(s.post("/affiliates/payouts/request", {{"amount_cents", 1}, {"method", "eft"}}, c.token).status, 422);
  for (const char* path : {"/affiliates/stats", "/affiliates/links", "/affiliates/earnings", "/affiliates/payouts"})
    EXPECT_EQ(s.get(path).status, 401) << path;
}

TEST_F(AffiliatesTest, BadInputIsRefusedAndChangesNothing) {
  ServiceProcess s;
  auto a = signUp(s, "ayanda@example.com");
  struct Case {
    // Kept as raw text because the first case is cut-off JSON, which a json value could not
    // express.
    std::string body;
    // 400 is for a body that does not parse or is not an object, 422 for an object with a missing
    // or unacceptable field.
    int status;
  } cases[] = {
      {"{\"amount_cents\": 10,", 400},
      {"[1]", 400},
      {R"({"amount_cents": "ten", "method": "eft"})", 422},
      {R"({"amount_cents": 10.5, "method": "eft"})", 422},
      {R"({"amount_cents": 0, "method": "eft"})", 422},
      {R"({"amount_cents": -5, "method": "eft"})", 422},
      {R"({"amount_cents": 10, "method": "cash"})", 422},
      {R"({"method": "eft"})", 422},
  };
  for (const auto& c : cases)
    EXPECT_EQ(s.send("POST", "/affiliates/payouts/request", c.body, a.token).status, c.status) << c.body;
  EXPECT_TRUE(s.get("/affiliates/payouts", a.token).body["data"]["payouts"].empty());
  for (const char* query : {"limit=0", "limit=abc", "limit=201", "offset=-1"})
    EXPECT_EQ(s.get(std::string("/affiliates/earnings?") + query, a.token).status, 422) << query;

  // Exit code 1 means a well-formed command that could not be carried out, such as an unknown
  // account or payout. Code 2 means an argument that is itself unacceptable, such as an amount
  // with three decimals.
  EXPECT_EQ(operatorCommand(s, "charge --account nobody@example.com --amount 10").first, 1);
  EXPECT_EQ(operatorCommand(s, "charge --account ayanda@example.com --amount 1.999").first, 2);
  EXPECT_EQ(operatorCommand(s, "payouts --pay 999").first, 1);
  EXPECT_EQ(operatorCommand(s, "payouts --pay x").first, 2);
}

TEST_F(AffiliatesTest, ClicksCountOncePerVisitorAndBoundedPerAddress) {
  ServiceProcess s;
  auto a = signUp(s, "ayanda@example.com");
  std::string code = newCode(s, a.token);
  // Written as a raw request so that the test can choose both the User-Agent and the source
  // address.
  auto click = [&](const std::string& agent, const std::string& from) {
    return s.rawExchange("GET /business-api/aff/" + code + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: " + agent +
                             "\r\nConnection: close\r\n\r\n",
                         from);
  };
  EXPECT_EQ(click("browser-1", "127.0.0.2").status, 200);
  EXPECT_EQ(click("browser-1", "127.0.0.2").status, 200);
  EXPECT_EQ(click("browser-1", "127.0.0.3").status, 200);
  EXPECT_EQ(click("browser-2", "127.0.0.3").status, 200);
  // A visitor is the address together with the agent. Of the four clicks only the second repeats a
  // pair, which leaves three.
  EXPECT_EQ(s.get("/affiliates/stats", a.token).body["data"]["clicks"], 3);

  // Forty different agents would be forty visitors, but they share one address, of which only 30
  // are counted. The address is a new one, so the earlier clicks use up none of its allowance.
  for (int i = 0; i < 40; ++i) click("bot-" + std::to_string(i), "127.0.0.4");
  EXPECT_EQ(s.get("/affiliates/stats", a.token).body["data"]["clicks"], 3 + 30);
  EXPECT_EQ(s.get("/aff/unknown-code").status, 200);  // answers alike, counts nothing
}

}  // namespace
}  // namespace vessra::test
