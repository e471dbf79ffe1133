// The ledger over HTTP: accounts and their rules, transactions posted, listed, replaced and
// converted, refusals at the boundary that leave the books as they were, and a service killed
// in the middle of a stream of postings that comes back with whole transactions only.
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>

#include "store/bound_query.hpp"
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Posts double-entry transactions to a running service and checks that the books stay balanced,
// that refusals change nothing, and that a sudden kill leaves no half-written posting. The Books
// helper ties a service to a token and a path, so tests can open accounts, post lines and read
// balances in one call each. Each test opens its own accounts first, because transaction lines
// refer to account ids. The crash test goes on to read the database directly, then starts a second
// service on the same files.
class LedgerTest : public ServiceTest {};

// Holds the service by reference, so it must not outlive it. Because it is a plain aggregate, the
// crash test can pair the old token and path with a restarted service.
struct Books {
  ServiceProcess& s;
  std::string token, base;

  // Opens an active account and returns its id for use in lines. A refusal is reported as a
  // failure here, so tests that expect one post to /accounts themselves.
  std::int64_t account(const std::string& code, const std::string& name, const std::string& type) {
    auto r = s.post(base + "/accounts",
                    {{"account_code", code},
                     {"account_name", name},
                     {"account_type", type},
                     {"parent_account_id", nullptr},
                     {"description", ""},
                     {"is_active", true}},
                    token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["account"]["id"].get<std::int64_t>();
  }
  // The amounts are taken as JSON so that a test can pass a number, text such as "150.00" or
  // something invalid like an object, and have it reach the service as given.
  static json line(std::int64_t account, const json& debit, const json& credit) {
    return {{"account_id", account}, {"description", "line"}, {"debit_amount", debit}, {"credit_amount", credit}};
  }
  // Returns the reply without judging it, so the same helper serves accepted and refused postings.
  // The reference number is derived from the description.
  Reply post(const json& entries, const std::string& description = "Stationery",
             const std::string& date = "2026-03-02") {
    return s.post(base + "/transactions",
                  {{"transaction_date", date},
                   {"description", description},
                   {"reference_number", "R-" + description},
                   {"status", "allocated"},
                   {"entries", entries}},
                  token);
  }
  // Both readers ask the service anew on each call, so a value read before a posting is not a
  // stand for the state after it.
  json balances() { return s.get(base + "/balances", token).body["data"]; }
  json accounts() { return s.get(base + "/accounts", token).body["data"]["accounts"]; }
};

Books openBooks(ServiceProcess& s, const std::string& email) {
  json user = registerUser(s, email, "Books Co");
  return Books{s, accessToken(user), "/portfolios/" + user["portfolio"]["id"].dump() + "/bookkeeping"};
}

TEST_F(LedgerTest, AccountsKeepUniqueCodesAndRefuseDeletionWithPostings) {
  ServiceProcess s;
  Books b = openBooks(s, "accounts@example.com");
  auto bank = b.account("1100", "Bank Account", "asset");
  auto rent = b.account("6118", "Rent Expense", "expense");

  auto duplicate = s.post(b.base + "/accounts",
                          {{"account_code", "1100"}, {"account_name", "Other"}, {"account_type", "asset"}}, b.token);
  EXPECT_EQ(duplicate.status, 409);
  EXPECT_TRUE(duplicate.body["errors"].contains("account_code"));
  // In order: an account type that is not recognised, a name of blanks, a missing code and a code
  // sent as a number. The code 1200 is otherwise free, so a duplicate cannot be the reason.
  for (const json& bad : {json{{"account_code", "1200"}, {"account_name", "X"}, {"account_type", "income"}},
                          json{{"account_code", "1200"}, {"account_name", "   "}, {"account_type", "asset"}},
                          json{{"account_name", "No code"}, {"account_type", "asset"}},
                          json{{"account_code", 1200}, {"account_name", "X"}, {"account_type", "asset"}}}) {
    auto r = s.post(b.base + "/accounts", bad, b.token);
    EXPECT_EQ(r.status, 422) << bad.dump() << r.raw;
  }
  EXPECT_EQ(b.accounts().size(), 2u);

  // The debit is a number and the credit is text; the two must count as equal for the transaction
  // to balance.
  ASSERT_EQ(b.post(json::array({Books::line(rent, 150, 0), Books::line(bank, 0, "150.00")})).status, 201);
  auto accounts = b.accounts();
  // The list is in code order, so the bank at 1100 comes before rent at 6118. Crediting an asset
  // lowers it to -150.00, and debiting an expense raises it to 150.00.
  EXPECT_EQ(accounts[0]["current_balance"], "-150.00");
  EXPECT_EQ(accounts[1]["current_balance"], "150.00");
  EXPECT_EQ(s.get(b.base + "/accounts", b.token).body["data"]["grouped_accounts"]["expense"].size(), 1u);

  // The bank account now has a posting, so deleting it is refused. The spare account opened below
  // has none and can go.
  auto refused = s.del(b.base + "/accounts/" + std::to_string(bank), b.token);
  EXPECT_EQ(refused.status, 409) << refused.raw;
  EXPECT_EQ(b.accounts().size(), 2u);
  auto spare = b.account("3112", "Owner Capital", "equity");
  EXPECT_EQ(s.del(b.base + "/accounts/" + std::to_string(spare), b.token).status, 200);

  // Renaming keeps the code; taking another account's code is refused.
  auto renamed =
      s.patch(b.base + "/accounts/" + std::to_string(rent), {{"account_name", "Rent"}, {"version", 1}}, b.token);
  EXPECT_EQ(renamed.body["data"]["account"]["account_code"], "6118");
  // The rename moved the account from version 1 to 2. Sending 2 here means the 409 comes from the
  // code already in use and not from a stale version.
  EXPECT_EQ(
      s.patch(b.base + "/accounts/" + std::to_string(rent), {{"account_code", "1100"}, {"version", 2}}, b.token).status,
      409);

  json totals = b.balances();
  EXPECT_EQ(totals["balances"]["asset"], "-150.00");
  EXPECT_EQ(totals["balances"]["expense"], "150.00");
  // Debits and credits are equal over the whole ledger, even though the asset total is negative.
  EXPECT_EQ(totals["trial_balance"]["difference"], "0.00");
}

TEST_F(LedgerTest, TransactionsPostListReplaceAndConvert) {
  ServiceProcess s;
  Books b = openBooks(s, "post@example.com");
  auto bank = b.account("1100", "Bank Account", "asset");
  auto sales = b.account("4114", "Sales Revenue", "revenue");
  auto fees = b.account("6127", "Bank Charges Expense", "expense");

  auto created = b.post(json::array({Books::line(fees, 150, 0), Books::line(bank, 0, 150)}), "Bank fees");
  ASSERT_EQ(created.status, 201) << created.raw;
  // The create reply carries its result under "message", whereas the replies to updates below use
  // "data".
  EXPECT_EQ(created.body["message"]["posted_lines"], 2);
  auto id = created.body["message"]["transaction_id"].get<std::int64_t>();
  // Posts four sales dated 10 to 13 March. 19.99 is sent as text on one side and as a
  // floating-point number on the other, and both must come to the same number of cents.
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(b.post(json::array({Books::line(bank, "19.99", 0), Books::line(sales, 0, 19.99)}),
                     "Sale " + std::to_string(i), "2026-03-1" + std::to_string(i))
                  .status,
              201);

  // Five transactions at two a page make three pages, newest first: Sale 3 and 2, then Sale 1 and
  // 0, then the bank fees. The second page therefore opens with Sale 1.
  auto page = s.get(b.base + "/transactions?page=2&per_page=2&mode=header", b.token).body["data"];
  EXPECT_EQ(page["pagination"]["total"], 5);
  EXPECT_EQ(page["pagination"]["total_pages"], 3);
  EXPECT_EQ(page["transactions"][0]["description"], "Sale 1");
  json fee = s.get(b.base + "/transactions?search=fees", b.token).body["data"]["transactions"];
  ASSERT_EQ(fee.size(), 1u);
  EXPECT_EQ(fee[0]["total_debits"], "150.00");
  EXPECT_EQ(fee[0]["is_balanced"], true);
  EXPECT_EQ(fee[0]["lines"][0]["account_code"], "6127");
  // Both ends of the range are included, so 11 to 12 March finds Sale 1 and Sale 2.
  EXPECT_EQ(s.get(b.base + "/transactions?start_date=2026-03-11&end_date=2026-03-12", b.token)
                .body["data"]["transactions"]
                .size(),
            2u);
  EXPECT_EQ(s.get(b.base + "/transactions?status=unallocated", b.token).body["data"]["total"], 0);
  EXPECT_EQ(s.get(b.base + "/journal-entries?per_page=3", b.token).body["data"]["entries"].size(), 3u);

  // An update replaces the lines as a whole.
  auto updated =
      s.patch(b.base + "/transactions/" + std::to_string(id),
              {{"description", "Bank fees March"},
               {"version", 1},
               {"entries",
                json::array({Books::line(fees, 100, 0), Books::line(fees, 25.5, 0), Books::line(bank, 0, "125.50")})}},
              b.token);
  ASSERT_EQ(updated.status, 200) << updated.raw;
  EXPECT_EQ(updated.body["data"]["transaction"]["posted_lines"], 3);
  // 100 + 25.50 from the new lines. If the old line of 150 had been kept beside them, this would
  // read 275.50.
  EXPECT_EQ(b.balances()["balances"]["expense"], "125.50");

  // A bank line waiting for its category posts nothing until it is converted.
  auto waiting = s.post(b.base + "/transactions",
                        {{"transaction_date", "2026-03-20"},
                         {"description", "EFT in"},
                         {"status", "unallocated"},
                         {"entries", json::array()}},
                        b.token);
  // An empty list of entries is accepted with the status "unallocated"; the same empty list is
  // refused elsewhere when the date is missing.
  ASSERT_EQ(waiting.status, 201) << waiting.raw;
  auto waitingId = std::to_string(waiting.body["message"]["id"].get<std::int64_t>());
  auto converted = s.patch(b.base + "/transactions/by-id/" + waitingId,
                           {{"transaction_date", "2026-03-20"},
                            {"description", "EFT in"},
                            {"new_reference_number", "EFT-9"},
                            {"version", 1},
                            {"entries", json::array({Books::line(bank, 300, 0), Books::line(sales, 0, 300)})}},
                           b.token);
  ASSERT_EQ(converted.status, 200) << converted.raw;
  // The conversion request names no status; supplying balanced lines is what makes the transaction
  // allocated.
  EXPECT_EQ(converted.body["data"]["transaction"]["status"], "allocated");
  EXPECT_EQ(converted.body["data"]["transaction"]["reference_number"], "EFT-9");

  auto audit = s.get(b.base + "/transactions/" + std::to_string(id) + "/audit", b.token).body["data"]["audit"];
  // One entry for the posting and one for the update, oldest first. The second keeps both sides of
  // the change, 150.00 before and 125.50 after.
  ASSERT_EQ(audit.size(), 2u);
  EXPECT_EQ(audit[1]["before"]["total_debits"], "150.00");
  EXPECT_EQ(audit[1]["after"]["total_debits"], "125.50");
  EXPECT_EQ(b.balances()["trial_balance"]["difference"], "0.00");
}

// Tries each bad set of lines both as a new transaction and as a replacement for a good one, then
// checks that totals, version history and the other business's books are as before.
TEST_F(LedgerTest, RefusedPostingsChangeNothing) {
  ServiceProcess s;
  Books b = openBooks(s, "refused@example.com");
  Books other = openBooks(s, "other@example.com");
  auto bank = b.account("1100", "Bank Account", "asset");
  auto rent = b.account("6118", "Rent Expense", "expense");
  // The same code, 1100, in another portfolio: codes may repeat between businesses, but ids must
  // not cross over.
  auto theirs = other.account("1100", "Their Bank", "asset");
  // Opened as active and then switched off, since the helper creates active accounts.
  auto closed = b.account("1101", "Closed", "asset");
  ASSERT_EQ(
      s.patch(b.base + "/accounts/" + std::to_string(closed), {{"is_active", false}, {"version", 1}}, b.token).status,
      200);
  // The one good transaction, 10.00 on each side. Every figure at the end of the test must still
  // come from it.
  auto kept = b.post(json::array({Books::line(rent, 10, 0), Books::line(bank, 0, 10)}));
  ASSERT_EQ(kept.status, 201);
  auto keptPath = b.base + "/transactions/" + kept.body["message"]["id"].dump();

  struct Case {
    const char* why;
    json entries;
    int status;
  };
  // Most cases break one rule of a posting. In "one cent out" 100 stands against 99.99, and in
  // "three decimals" the two sides are equal, so only the precision of 99.995 can be at fault.
  const std::vector<Case> cases = {
      {"one cent out", json::array({Books::line(rent, 100, 0), Books::line(bank, 0, 99.99)}), 422},
      {"a single line", json::array({Books::line(rent, 0, 0)}), 422},
      {"both sides", json::array({Books::line(rent, 5, 5), Books::line(bank, 0, 0)}), 422},
      {"below zero", json::array({Books::line(rent, -5, 0), Books::line(bank, 0, -5)}), 422},
      {"three decimals", json::array({Books::line(rent, 99.995, 0), Books::line(bank, 0, 99.995)}), 422},
      {"another portfolio's account", json::array({Books::line(rent, 5, 0), Books::line(theirs, 0, 5)}), 422},
      {"inactive account", json::array({Books::line(rent, 5, 0), Books::line(closed, 0, 5)}), 422},
      {"amount as an object", json::array({Books::line(rent, json::object(), 0), Books::line(bank, 0, 5)}), 422},
      {"entries not a list", "lines", 422},
      {"a line description too long",
       json::array({{{"account_id", rent}, {"description", std::string(600, 'e')}, {"debit_amount", 5}},
                    Books::line(bank, 0, 5)}),
       422},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b.post(c.entries).status, c.status) << c.why;
    // The version stays 1 through the whole loop, because a refused update must not raise it.
    EXPECT_EQ(s.patch(keptPath, {{"entries", c.entries}, {"version", 1}}, b.token).status, c.status) << c.why;
  }
  EXPECT_EQ(s.send("POST", b.base + "/transactions", "{\"entries\": [", b.token).status, 400);
  EXPECT_EQ(s.post(b.base + "/transactions", {{"description", "No date"}, {"entries", json::array()}}, b.token).status,
            422);

  json list = s.get(b.base + "/transactions", b.token).body["data"];
  EXPECT_EQ(list["total"], 1);
  EXPECT_EQ(list["transactions"][0]["total_debits"], "10.00");
  // The single audit entry is the original posting; refused updates are not recorded as changes.
  EXPECT_EQ(s.get(keptPath + "/audit", b.token).body["data"]["audit"].size(), 1u);
  EXPECT_EQ(b.balances()["trial_balance"]["total_debits"], "10.00");
  EXPECT_EQ(other.balances()["trial_balance"]["total_debits"], "0.00");
}

// Waits for the killed service to be gone without reaping it (the fixture reaps it).
void waitUntilDead(int pid) {
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
}

// Three threads post without pause until the service is killed, then the database is read
// directly. A transaction may be there or not, but if it is, it must have its four lines, equal
// sides and an audit entry.
TEST_F(LedgerTest, KilledMidStreamEveryPostingIsWholeOrAbsent) {
  ServiceProcess s;
  Books b = openBooks(s, "crash@example.com");
  std::vector<std::int64_t> ids = {b.account("1100", "Bank", "asset"), b.account("4114", "Sales", "revenue"),
                                   b.account("6118", "Rent", "expense")};
  // Both are shared between the threads and the test body, hence atomic: one ends the loops and
  // the other counts the postings confirmed with 201.
  std::atomic<bool> stop{false};
  std::atomic<int> accepted{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; ++w) {
    writers.emplace_back([&, w] {
      // n grows without limit and w tells the writers apart. Debits and credits both come to n + w
      // + 1: writer 2 at n = 5 posts 5 + 3 on each side.
      for (int n = 1; !stop; ++n) {
        // Four lines each, so a half-written transaction would show.
        json entries = json::array({Books::line(ids[0], n, 0), Books::line(ids[2], w + 1, 0), Books::line(ids[1], 0, n),
                                    Books::line(ids[0], 0, w + 1)});
        // Once the service dies, requests may throw. An exception that left the thread function
        // would end the whole test program, so it is swallowed and the loop waits for stop.
        try {
          if (b.post(entries, "Stream " + std::to_string(w) + "-" + std::to_string(n)).status == 201) ++accepted;
        } catch (...) {
        }
      }
    });
  }
  // Waits for 30 confirmed postings so the kill lands in a busy stream, but gives up after a
  // minute so that a stuck service cannot hang the run.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (accepted < 30 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(s.pid(), SIGKILL);
  waitUntilDead(s.pid());
  // The writers are stopped only after the service is dead, so they are still posting at the
  // moment of the kill.
  stop = true;
  // Joined before any assertion can leave the function, because destroying a thread that is still
  // joinable ends the program. It also makes the accepted count final.
  for (auto& t : writers) t.join();
  ASSERT_GE(accepted.load(), 30) << "the stream never got going:\n" << s.log();

  {
    Store store(s.database(), 1);
    store.read([&](soci::session& sql) {
      // At least, not exactly: a posting may have been committed while its reply was lost in the
      // kill. Fewer rows than confirmations would mean that a confirmed posting had vanished.
      EXPECT_GE(selectNumber(sql, "SELECT COUNT(*) FROM ledger_transactions", {}), accepted.load());
      EXPECT_EQ(selectNumber(sql,
                             "SELECT COUNT(*) FROM ledger_transactions t WHERE (SELECT COUNT(*) FROM ledger_lines l "
                             "WHERE l.transaction_id = t.id) <> 4",
                             {}),
                0);
      // Compares whole cents per transaction, so rounding cannot hide or create a difference.
      EXPECT_EQ(selectNumber(sql,
                             "SELECT COUNT(*) FROM (SELECT transaction_id FROM ledger_lines GROUP BY transaction_id "
                             "HAVING SUM(debit_cents) <> SUM(credit_cents)) x",
                             {}),
                0);
      EXPECT_EQ(selectNumber(sql,
                             "SELECT COUNT(*) FROM ledger_transactions t WHERE NOT EXISTS (SELECT 1 FROM "
                             "ledger_audit a WHERE a.transaction_id = t.id)",
                             {}),
                0);
    });
  }

  // The restarted service reads the same books and keeps posting.
  ServiceProcess::Options sameBooks;
  // Points the new process at the database and data directory the killed one left behind.
  sameBooks.args = {"--db", s.database(), "--data", s.dataDir().string()};
  ServiceProcess again(sameBooks);
  // The token issued by the killed process is used again, so the owner's session has to survive
  // the restart as well.
  Books after{again, b.token, b.base};
  json totals = after.balances();
  EXPECT_EQ(totals["trial_balance"]["difference"], "0.00");
  // The stream only ever debits the rent account, so a minus sign in the expense total would mean
  // damaged books.
  EXPECT_EQ(totals["balances"]["expense"].get<std::string>().find('-'), std::string::npos);
  EXPECT_EQ(after.post(json::array({Books::line(ids[2], 1, 0), Books::line(ids[0], 0, 1)})).status, 201);
}

}  // namespace
}  // namespace vessra::test
