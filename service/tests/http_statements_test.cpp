// Financial statements over HTTP: figures from posted transactions, the PDFs, a statement
// e-mailed with its PDF attached, financial periods set up and updated in place, and
// refusals of bad input that change nothing.
#include <unistd.h>
#include <fstream>
#include <sstream>

#include "store/bound_query.hpp"
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

class StatementsTest : public ServiceTest {};

// Holds a reference to the service, which must outlive it. The base path ends in /bookkeeping; the
// portfolio id is also kept alone for requests that take it as a query parameter.
struct Books {
  ServiceProcess& s;
  std::string token, base, portfolio;

  std::int64_t account(const std::string& code, const std::string& name, const std::string& type) {
    auto r =
        s.post(base + "/accounts", {{"account_code", code}, {"account_name", name}, {"account_type", type}}, token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["account"]["id"].get<std::int64_t>();
  }
  // Posts one balanced entry: the same amount as a debit on the first account and a credit on the
  // second. A failed ASSERT leaves this method but not the test that called it, so later figures
  // may then fail as well.
  void post(const std::string& date, std::int64_t debit, std::int64_t credit, const std::string& amount) {
    auto r = s.post(base + "/transactions",
                    {{"transaction_date", date},
                     {"description", "entry"},
                     {"status", "allocated"},
                     {"entries",
                      {{{"account_id", debit}, {"debit_amount", amount}, {"credit_amount", 0}},
                       {{"account_id", credit}, {"debit_amount", 0}, {"credit_amount", amount}}}}},
                    token);
    ASSERT_EQ(r.status, 201) << r.raw;
  }
};

// The values follow the order of the members in Books, because the braces fill them by position.
Books openBooks(ServiceProcess& s, const std::string& email) {
  json user = registerUser(s, email, "Statement Co");
  std::string id = user["portfolio"]["id"].dump();
  return Books{s, accessToken(user), "/portfolios/" + id + "/bookkeeping", id};
}

// Reads every .eml file in the service's outbox. Directory order is unspecified, so callers search
// or count the messages and don't rely on their position. The iterator throws if the folder
// doesn't exist.
std::vector<std::string> outboxMessages(ServiceProcess& s) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(s.dataDir() / "outbox"))
    if (e.path().extension() == ".eml") {
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      out.push_back(text.str());
    }
  return out;
}

TEST_F(StatementsTest, StatementsPdfsAndMailFollowThePostings) {
  ServiceProcess s;
  Books b = openBooks(s, "statements@example.com");
  auto bank = b.account("1100", "Bank Account", "asset");
  auto capital = b.account("3000", "Owner Capital", "equity");
  auto sales = b.account("4000", "Sales", "revenue");
  auto rent = b.account("6100", "Rent Expense", "expense");
  // The three postings leave the bank at 1000.00 + 1234.50 - 400 = 1834.50. On the credit side,
  // capital 1000.00 and sales 1234.50 make 2234.50, equal to the debits.
  b.post("2025-01-02", bank, capital, "1000.00");
  b.post("2025-01-15", bank, sales, "1234.50");
  b.post("2025-02-01", rent, bank, "400");

  auto tb = s.get(b.base + "/trial-balance?as_of_date=2025-02-28", b.token);
  ASSERT_EQ(tb.status, 200) << tb.raw;
  EXPECT_EQ(tb.body["data"]["totals"]["total_debits"], 2234.5);  // bank 1834.50 + rent 400
  EXPECT_EQ(tb.body["data"]["totals"]["difference"], 0);

  // Profit not yet closed is shown apart from equity: 1234.50 - 400 = 834.50 net income, which
  // with the 1000 of capital balances the 1834.50 of assets.
  auto bs = s.get(b.base + "/balance-sheet?as_of_date=2025-02-28", b.token).body["data"];
  EXPECT_EQ(bs["assets"]["total"], 1834.5);
  EXPECT_EQ(bs["equity"]["total"], 1000);
  EXPECT_EQ(bs["net_income"], 834.5);
  EXPECT_EQ(bs["total_liabilities_and_equity"], 1834.5);

  auto pl = s.get(b.base + "/profit-loss?start_date=2025-01-01&end_date=2025-02-28", b.token).body["data"];
  // One entry for each calendar month in the range, in order: index 0 is January with the sale,
  // index 1 is February with the rent.
  ASSERT_EQ(pl["months"].size(), 2u);
  EXPECT_EQ(pl["months"][0]["revenue"]["accounts"][0]["account_name"], "Sales");
  EXPECT_EQ(pl["months"][1]["expenses"]["total"], 400);
  EXPECT_EQ(pl["net_income"], 834.5);

  // Each path already has a query, so the portfolio id can be joined with "&". The balance sheet
  // is asked for without a date and must still be produced.
  for (const std::string path : {"/trial-balance/pdf?as_of_date=2025-02-28", "/balance-sheet/pdf?inline=1",
                                 "/profit-loss/pdf?start_date=2025-01-01&end_date=2025-02-28&breakdown=monthly"}) {
    auto pdf = s.get(b.base + path + "&portfolio_id=" + b.portfolio, b.token);
    ASSERT_EQ(pdf.status, 200) << path << pdf.raw.substr(0, 200);
    EXPECT_EQ(pdf.contentType, "application/pdf");
    // Searching backwards from position 0 can match just at the start, so this tests that the body
    // begins with the PDF signature.
    EXPECT_EQ(pdf.raw.rfind("%PDF-", 0), 0u);
  }

  auto mail = s.post(b.base + "/balance-sheet/email?portfolio_id=" + b.portfolio,
                     {{"to_email", "cfo@example.com"}, {"to_name", "CFO"}, {"as_of_date", "2025-02-28"}}, b.token);
  ASSERT_EQ(mail.status, 200) << mail.raw;
  EXPECT_TRUE(mail.body["success"].get<bool>());
  auto messages = outboxMessages(s);
  auto sent = std::find_if(messages.begin(), messages.end(),
                           [](const std::string& m) { return m.find("To: cfo@example.com") != std::string::npos; });
  ASSERT_NE(sent, messages.end());
  EXPECT_NE(sent->find("Content-Type: multipart/mixed"), std::string::npos);
  EXPECT_NE(sent->find("filename=\"balance-sheet_2025-02-28.pdf\""), std::string::npos);
  EXPECT_NE(sent->find("JVBERi0"), std::string::npos);  // "%PDF-" in base64
}

// Books written before lines were bounded may sum beyond 64 bits: every statement still answers.
TEST_F(StatementsTest, BooksSummingBeyondSixtyFourBitsStillGiveEveryStatement) {
  ServiceProcess s;
  Books b = openBooks(s, "huge@example.com");
  auto bank = b.account("1100", "Bank Account", "asset");
  auto sales = b.account("4000", "Sales", "revenue");
  // One ordinary posting through the API gives the lines written below a transaction to belong to.
  b.post("2025-01-15", bank, sales, "100.00");
  {
    // 200 postings of R 900 000 000 000 000 a side: 1.8 x 10^19 cents, beyond the 64-bit range.
    Store store(s.database(), 1);
    // Written directly to the database, since the amounts stand for books older than the limit on
    // a line. Each pass adds a bank debit and an equal sales credit, so the books still balance.
    store.write([&](soci::session& sql) {
      // The single transaction posted above has the highest id, and its row supplies the portfolio
      // id as a number for the inserts.
      auto tx = selectNumber(sql, "SELECT MAX(id) FROM ledger_transactions", {});
      auto portfolio = selectNumber(sql, "SELECT portfolio_id FROM ledger_transactions WHERE id = :t", {tx});
      for (int i = 0; i < 200; ++i)
        for (auto [account, debit, credit] :
             {std::tuple{bank, 90'000'000'000'000'000LL, 0LL}, std::tuple{sales, 0LL, 90'000'000'000'000'000LL}})
          execute(sql,
                  "INSERT INTO ledger_lines (portfolio_id, transaction_id, account_id, line_no, debit_cents, "
                  "credit_cents, created_at, updated_at) VALUES (:p, :t, :a, :n, :d, :c, 'x', 'x')",
                  {portfolio, tx, account, 10 + i, debit, credit});
    });
  }
  const std::string q = "portfolio_id=" + b.portfolio;
  for (const std::string path : {"/trial-balance?as_of_date=2025-02-28", "/balance-sheet?as_of_date=2025-02-28",
                                 "/profit-loss?start_date=2025-01-01&end_date=2025-02-28", "/accounts", "/balances",
                                 "/trial-balance/pdf?as_of_date=2025-02-28", "/balance-sheet/pdf?as_of_date=2025-02-28",
                                 "/profit-loss/pdf?start_date=2025-01-01&end_date=2025-02-28&breakdown=monthly"}) {
    // Paths such as /accounts have no query yet, so the separator is "?" for them and "&" for the
    // others.
    auto r = s.get(b.base + path + (path.find('?') == std::string::npos ? "?" : "&") + q, b.token);
    EXPECT_EQ(r.status, 200) << path << ": " << r.raw.substr(0, 300);
  }
  // The figures stop at the largest one 64 bits hold rather than wrapping round to a negative.
  auto tb = s.get(b.base + "/trial-balance?as_of_date=2025-02-28", b.token).body["data"];
  // The largest signed 64-bit number of cents is about R 9.22 x 10^16, just above this bound.
  // Wrapping would give 1.8 x 10^19 - 2^64, about -4.5 x 10^17 cents. Debits and credits stop at
  // the same figure, so their difference stays 0.
  EXPECT_GT(tb["totals"]["total_debits"].get<double>(), 9.2e16);
  EXPECT_EQ(tb["totals"]["difference"], 0);
  EXPECT_GT(s.get(b.base + "/balance-sheet?as_of_date=2025-02-28", b.token).body["data"]["net_income"].get<double>(),
            9.2e16);
}

// Each line carries its transaction's date for the statements; a transaction moved to another
// date, with its lines kept or replaced, moves in every statement.
TEST_F(StatementsTest, AMovedTransactionMovesInEveryStatement) {
  ServiceProcess s;
  Books b = openBooks(s, "moved@example.com");
  auto bank = b.account("1100", "Bank Account", "asset");
  auto sales = b.account("4000", "Sales", "revenue");
  // Builds the balanced pair of lines for both the first posting and the later replacement, so the
  // two differ in the amount alone.
  auto lines = [&](const std::string& amount) {
    return json::array({{{"account_id", bank}, {"debit_amount", amount}, {"credit_amount", 0}},
                        {{"account_id", sales}, {"debit_amount", 0}, {"credit_amount", amount}}});
  };
  // No status is sent, unlike in Books::post, yet the figures below show that the entry counts in
  // the statements.
  auto posted =
      s.post(b.base + "/transactions",
             {{"transaction_date", "2025-01-15"}, {"description", "sale"}, {"entries", lines("100.00")}}, b.token);
  ASSERT_EQ(posted.status, 201) << posted.raw;
  const std::string tx = b.base + "/transactions/" + posted.body["data"]["transaction"]["id"].dump();
  // 2024 is a financial year, so 2025 (none set up) runs from the day after it.
  ASSERT_EQ(s.post(b.base + "/financial-periods",
                   {{"year", 2024}, {"start_date", "2024-01-01"}, {"end_date", "2024-12-31"}}, b.token)
                .status,
            200);
  // Returns the trial balance totals and the whole balance sheet for one date, so that each move
  // is checked in both.
  auto statementsAt = [&](const std::string& asOf) {
    return std::tuple{s.get(b.base + "/trial-balance?as_of_date=" + asOf, b.token).body["data"]["totals"],
                      s.get(b.base + "/balance-sheet?as_of_date=" + asOf, b.token).body["data"]};
  };

  // Moved to March, lines kept: gone from February's figures, in March's profit and loss.
  ASSERT_EQ(s.patch(tx, {{"transaction_date", "2025-03-10"}, {"version", 1}}, b.token).status, 200);
  auto [february, sheet] = statementsAt("2025-02-28");
  EXPECT_EQ(february["total_debits"], 0);
  EXPECT_EQ(sheet["assets"]["total"], 0);
  // The range covers January to March, so index 2 is March, where the sale now belongs, and
  // January is left at zero.
  auto pl = s.get(b.base + "/profit-loss?start_date=2025-01-01&end_date=2025-03-31", b.token).body["data"];
  EXPECT_EQ(pl["months"][0]["revenue"]["total"], 0);
  EXPECT_EQ(pl["months"][2]["revenue"]["total"], 100);

  // Moved into the year before with new lines: R 250 in the assets and in earlier years' earnings.
  auto moved = s.patch(tx, {{"transaction_date", "2024-12-20"}, {"version", 2}, {"entries", lines("250.00")}}, b.token);
  ASSERT_EQ(moved.status, 200) << moved.raw;
  // The total is 250 and not 350, which shows that the new lines replaced the old ones and were
  // not added to them.
  auto [march, balance] = statementsAt("2025-03-31");
  EXPECT_EQ(march["total_debits"], 250);
  EXPECT_EQ(balance["assets"]["total"], 250);
  // The sale now falls in the 2024 financial year, so the current year has no income. These books
  // have no equity account, so the earlier earnings are the first equity line and carry the full
  // 250 that balances the assets.
  EXPECT_EQ(balance["net_income"], 0);
  EXPECT_EQ(balance["equity"]["accounts"][0]["account_name"], "Retained Earnings (prior years)");
  EXPECT_EQ(balance["equity"]["total"], 250);
}

TEST_F(StatementsTest, BadInputIsRefusedAndChangesNothing) {
  ServiceProcess s;
  Books b = openBooks(s, "refusals@example.com");
  // In turn: a day that doesn't exist, a word for a date, an end before its start, a range of over
  // 25 years, a year that isn't a number, and a month past 12.
  for (const std::string path :
       {"/balance-sheet?as_of_date=2024-02-30", "/trial-balance?as_of_date=yesterday",
        "/profit-loss?start_date=2025-03-01&end_date=2025-02-01",
        "/profit-loss?start_date=2000-01-01&end_date=2025-02-01", "/financial-periods/availability?year=abc",
        "/financial-periods/availability?year=2025&start_month=13"}) {
    auto r = s.get(b.base + path, b.token);
    EXPECT_EQ(r.status, 422) << path << r.raw;
  }
  // The outbox may already hold mail from registration, so the count is compared with the one
  // taken beforehand and not with zero.
  auto count = [&] { return outboxMessages(s).size(); };
  auto before = count();
  // One fault in each body: no address, a malformed address, a date sent as a number instead of
  // text, and an unknown breakdown.
  for (const json& body : {json{{"to_name", "No address"}}, json{{"to_email", "not-an-address"}},
                           json{{"to_email", "a@example.com"}, {"as_of_date", 20250101}},
                           json{{"to_email", "a@example.com"}, {"breakdown", "weekly"}}}) {
    auto r = s.post(b.base + "/profit-loss/email", body, b.token);
    EXPECT_EQ(r.status, 422) << body.dump() << r.raw;
  }
  // Cut-off JSON can't be built as a json value, so the raw text is sent. It gets 400 because it
  // can't be parsed, while readable bodies with bad values get 422.
  EXPECT_EQ(s.send("POST", b.base + "/trial-balance/email", "{\"to_email\":", b.token, "application/json").status, 400);
  EXPECT_EQ(count(), before);

  // The faults are a year out of range, a missing end date, a period of eighteen months and a
  // start on 30 February. The list read afterwards must still be empty.
  for (const json& body : {json{{"year", 1850}, {"start_date", "2025-01-01"}, {"end_date", "2025-12-31"}},
                           json{{"year", 2025}, {"start_date", "2025-01-01"}},
                           json{{"year", 2025}, {"start_date", "2025-01-01"}, {"end_date", "2026-06-30"}},
                           json{{"year", 2025}, {"start_date", "2025-02-30"}, {"end_date", "2025-12-31"}}}) {
    auto r = s.post(b.base + "/financial-periods", body, b.token);
    EXPECT_EQ(r.status, 422) << body.dump() << r.raw;
  }
  EXPECT_TRUE(s.get(b.base + "/financial-periods", b.token).body["data"]["periods"].empty());
}

TEST_F(StatementsTest, SettingUpAYearAgainUpdatesItsPeriod) {
  ServiceProcess s;
  Books b = openBooks(s, "periods@example.com");
  auto availability = s.get(b.base + "/financial-periods/availability?year=2025", b.token);
  ASSERT_EQ(availability.status, 200) << availability.raw;
  // The flag is read under message here and under data further down, so the reply has to carry it
  // in both.
  EXPECT_TRUE(availability.body["message"]["available"].get<bool>());

  json period = {{"year", 2025}, {"period_name", "2025"}, {"start_date", "2025-01-01"}, {"end_date", "2025-12-31"}};
  auto created = s.post(b.base + "/financial-periods", period, b.token);
  ASSERT_EQ(created.status, 200) << created.raw;
  // The same year is sent again with its dates moved to March 2025 to February 2026. It must land
  // on the existing period, which the equal ids below confirm.
  period["start_date"] = "2025-03-01";
  period["end_date"] = "2026-02-28";
  auto again = s.post(b.base + "/financial-periods", period, b.token);
  ASSERT_EQ(again.status, 200) << again.raw;
  EXPECT_EQ(again.body["data"]["period"]["id"], created.body["data"]["period"]["id"]);
  // Neither the path nor the body has a period id, so the year identifies the period to change.
  // The shorter end date must show in the one period listed afterwards.
  period["end_date"] = "2026-01-31";
  EXPECT_EQ(s.patch(b.base + "/financial-periods", period, b.token).status, 200);

  auto periods = s.get(b.base + "/financial-periods", b.token).body["data"]["periods"];
  ASSERT_EQ(periods.size(), 1u);
  EXPECT_EQ(periods[0]["end_date"], "2026-01-31");
  availability = s.get(b.base + "/financial-periods/availability?year=2025", b.token);
  EXPECT_FALSE(availability.body["data"]["available"].get<bool>());
  // The year is now taken, and the conflict shows the start date from the second call, not the
  // first.
  EXPECT_EQ(availability.body["data"]["conflicts"][0]["start_date"], "2025-03-01");
}

// Wide figures print whole in every column of a monthly profit and loss (a net loss of
// R 2 718 525 012.34 over twelve months), and a range too long for monthly columns prints totals
// only under a summary's file name.
TEST_F(StatementsTest, MonthlyProfitAndLossPrintsWholeFigures) {
  ServiceProcess s;
  Books b = openBooks(s, "wide@example.com");
  auto bank = b.account("1100", "Bank Account", "asset");
  auto rent = b.account("6100", "Rent Expense", "expense");
  // A line holds up to R 1 000 000 000: three of them make a total of R 2 718 525 012.34.
  b.post("2025-06-15", rent, bank, "18525012.34");
  // 3 x 900 000 000.00 + 18 525 012.34 = 2 718 525 012.34 of rent with no revenue, hence a net
  // loss of that size.
  for (int i = 0; i < 3; ++i) b.post("2025-06-16", rent, bank, "900000000.00");
  // Asks for the monthly breakdown for both ranges, so the different file name for the longer one
  // is the service's own choice.
  auto fetch = [&](const std::string& range) {
    return s.get(b.base + "/profit-loss/pdf?" + range + "&breakdown=monthly&portfolio_id=" + b.portfolio, b.token);
  };
  auto pdf = fetch("start_date=2025-01-01&end_date=2025-12-31");
  ASSERT_EQ(pdf.status, 200);
  EXPECT_NE(pdf.headers.find("Content-Disposition")->second.find("_monthly.pdf"), std::string::npos);
  // The process id in the name keeps test processes running at the same time from overwriting each
  // other's file.
  auto file = std::filesystem::temp_directory_path() / ("vessra-pl-" + std::to_string(::getpid()) + ".pdf");
  std::ofstream(file, std::ios::binary) << pdf.raw;
  std::string text;
  FILE* pipe = popen(("pdftotext -layout '" + file.string() + "' -").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char chunk[4096];
  // Reads until fread returns 0, appending just the bytes received. The file is removed after
  // pclose, which waits for pdftotext to finish with it.
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
  pclose(pipe);
  std::filesystem::remove(file);
  // Text set smaller comes out of pdftotext with odd gaps: compare without spaces.
  std::string packed;
  // Line breaks stay, so a match can't be pieced together from two rows. "-R 2 718 525 012.34"
  // becomes "-R2718525012.34" however the gaps fall.
  for (char c : text)
    if (c != ' ') packed += c;
  EXPECT_NE(packed.find("NetIncome"), std::string::npos) << text;
  EXPECT_NE(packed.find("-R2718525012.34"), std::string::npos) << text;
  // An ellipsis would mean that some figure or name was cut to fit its column.
  EXPECT_EQ(text.find("\xE2\x80\xA6"), std::string::npos) << text;  // no "…"

  // January 2025 to March 2026 is fifteen months, too many for monthly columns. The request still
  // succeeds, but the file name must not call the result monthly.
  auto longer = fetch("start_date=2025-01-01&end_date=2026-03-31");
  ASSERT_EQ(longer.status, 200);
  const std::string disposition = longer.headers.find("Content-Disposition")->second;
  EXPECT_EQ(disposition.find("_monthly"), std::string::npos) << disposition;
}

}  // namespace
}  // namespace vessra::test
