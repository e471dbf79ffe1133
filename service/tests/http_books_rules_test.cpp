// Rules that keep the books trustworthy, over HTTP: the date the books are closed up to
// (moved only by an owner, refusing every write dated on or before it), reversing entries
// linked to what they reverse, entries that only their source may change, and account types
// that stay put once an account has postings.
#include <fstream>
#include <regex>
#include <tuple>

#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Adds nothing to ServiceTest; the separate type gives these cases a suite name of their own.
class BooksRulesTest : public ServiceTest {};

// Keeps what a request needs: the service, the owner's token, the portfolio id as text and the
// bookkeeping path. It is filled by position in openBooks, so the order of the members matters. It
// holds a reference to the service, so the ServiceProcess must outlive it.
struct Books {
  ServiceProcess& s;
  std::string token, portfolio, base;

  // Returns the new account's id for use in entry lines. A failed creation is recorded by EXPECT,
  // which does not stop the function, so reading a missing id then throws and ends the test there.
  std::int64_t account(const std::string& code, const std::string& type) {
    auto r = s.post(base + "/accounts",
                    {{"account_code", code}, {"account_name", "Account " + code}, {"account_type", type}}, token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["account"]["id"].get<std::int64_t>();
  }
  // Posts a balanced two-line entry: the same amount goes on the debit line, sent first, and on
  // the credit line, sent second. The reply comes back unchecked so that callers can test refusals
  // as well as successes. Amounts travel as strings, which keeps their decimals exact.
  Reply post(std::int64_t debit, std::int64_t credit, const std::string& date, const json& amount = "100.00") {
    return s.post(base + "/transactions",
                  {{"transaction_date", date},
                   {"description", "Owner loan"},
                   {"reference_number", "J-1"},
                   {"entries", json::array({{{"account_id", debit}, {"debit_amount", amount}},
                                            {{"account_id", credit}, {"credit_amount", amount}}})}},
                  token);
  }
  // The date is JSON rather than a string so that null can be sent, which opens the books again.
  // The version must be the one the setting currently has: these tests send 1 for the first change
  // and 2 for the next. An empty `as` means the owner's token.
  Reply close(const json& date, std::int64_t version, const std::string& as = "") {
    return s.send("PUT", base + "/closing", json{{"closed_through", date}, {"version", version}}.dump(),
                  as.empty() ? token : as);
  }
};

// Registers a fresh user and builds the paths from that user's own portfolio, so the caller acts
// as its owner.
Books openBooks(ServiceProcess& s, const std::string& email) {
  json user = registerUser(s, email, "Rules Co");
  std::string pid = user["portfolio"]["id"].dump();
  return Books{s, accessToken(user), pid, "/portfolios/" + pid + "/bookkeeping"};
}

// Finds the invitation by reading the mails the service wrote to its outbox directory. A file
// counts when it holds both the recipient line and an accept link; the first match wins, in
// whatever order the directory is listed. Without a match the result is an empty string.
std::string invitationToken(const ServiceProcess& s, const std::string& email) {
  for (auto& e : std::filesystem::directory_iterator(s.dataDir() / "outbox")) {
    std::ifstream in(e.path());
    // The empty braces give the end-of-stream iterator, so the whole file is read.
    std::string mail((std::istreambuf_iterator<char>(in)), {});
    std::smatch m;
    if (mail.find("To: " + email) != std::string::npos &&
        std::regex_search(mail, m, std::regex(R"(accept-invite\?token=([A-Za-z0-9_-]+))")))
      return m[1];
  }
  return "";
}

// An admin holds every bookkeeping permission but is not an owner.
std::string adminToken(ServiceProcess& s, const Books& b) {
  // The role id is looked up by name, and stays 0 when no role is called Admin.
  long long admin = 0;
  // Copying the roles into a local keeps them alive for the loop; the reply they came from is gone
  // at the end of this statement.
  json roles = s.get("/portfolios/" + b.portfolio + "/roles", b.token).body["data"]["roles"];
  for (const auto& r : roles)
    if (r["name"] == "Admin") admin = r["id"];
  auto sent =
      s.post("/portfolios/" + b.portfolio + "/invite", {{"email", "admin@example.com"}, {"role_id", admin}}, b.token);
  EXPECT_EQ(sent.status, 201) << sent.raw;
  // The invitation has to be sent first, because accepting it needs the token from the mail that
  // sending produces.
  auto accepted = s.post("/portfolios/invitations/accept", {{"token", invitationToken(s, "admin@example.com")},
                                                            {"first_name", "Thandi"},
                                                            {"last_name", "Nkosi"},
                                                            {"password", "Str0ng-pass!"}});
  EXPECT_EQ(accepted.status, 200) << accepted.raw;
  return accessToken(accepted.body["data"]);
}

// One entry on each side of 2026-02-28 is posted while the books are still open. The six refusals
// below then cover creating, editing, moving, deleting and reversing against that date.
TEST_F(BooksRulesTest, ClosedBooksRefuseEveryWriteDatedOnOrBeforeTheDate) {
  ServiceProcess s;
  Books b = openBooks(s, "lock@example.com");
  auto bank = b.account("1100", "asset"), loan = b.account("2300", "liability");
  auto early = b.post(bank, loan, "2026-02-10").body["data"]["transaction"];
  auto late = b.post(bank, loan, "2026-03-10").body["data"]["transaction"];

  EXPECT_EQ(s.get(b.base + "/closing", b.token).body["data"]["closing"]["closed_through"], nullptr);
  // Only an owner moves the date; an admin may read it.
  std::string admin = adminToken(s, b);
  // The refused request must leave the version alone: the owner's call that follows still sends
  // version 1 and succeeds.
  EXPECT_EQ(b.close("2026-02-28", 1, admin).status, 403);
  auto closed = b.close("2026-02-28", 1);
  ASSERT_EQ(closed.status, 200) << closed.raw;
  EXPECT_EQ(closed.body["data"]["closing"]["closed_through"], "2026-02-28");
  EXPECT_EQ(b.close("2026-01-31", 1).status, 409);  // a stale copy of the setting

  const std::string path = b.base + "/transactions/";
  auto entries = early["lines"];
  // The list is built before the loop starts, so the six requests are sent first and checked
  // afterwards. The first case sits exactly on the closing date, which shows that the limit is
  // inclusive. The move case starts from the March entry, which is open, so the new date must be
  // checked as well as the old one.
  for (const auto& [what, reply] : std::vector<std::pair<std::string, Reply>>{
           {"create on the date", b.post(bank, loan, "2026-02-28")},
           {"create before", b.post(bank, loan, "2025-12-31")},
           {"edit an entry inside",
            s.patch(path + early["id"].dump(), {{"description", "Changed"}, {"version", 1}}, b.token)},
           {"move an entry inside",
            s.patch(path + late["id"].dump(), {{"transaction_date", "2026-02-01"}, {"version", 1}}, b.token)},
           {"delete an entry inside", s.del(path + early["id"].dump(), b.token)},
           {"reverse into the closed period",
            s.post(path + early["id"].dump() + "/reverse", {{"transaction_date", "2026-02-20"}}, b.token)},
       }) {
    EXPECT_EQ(reply.status, 422) << what << ": " << reply.raw;
    // The status alone could come from other invalid input, so the message must name the closing
    // date.
    EXPECT_NE(reply.body["message"].get<std::string>().find("closed up to 2026-02-28"), std::string::npos) << what;
  }
  // After the date everything still works, and the earlier entry is untouched.
  EXPECT_EQ(b.post(bank, loan, "2026-03-01").status, 201);
  // Version 1 is still current here, so the refused move above did not touch this entry.
  EXPECT_EQ(s.patch(path + late["id"].dump(), {{"description", "Changed"}, {"version", 1}}, b.token).status, 200);
  EXPECT_EQ(s.get(path + early["id"].dump(), b.token).body["data"]["transaction"]["description"], "Owner loan");

  // The owner may open the books again; then the early entry can be changed.
  ASSERT_EQ(b.close(nullptr, 2).status, 200);
  EXPECT_EQ(s.patch(path + early["id"].dump(), {{"description", "Changed"}, {"version", 1}}, b.token).status, 200);
}

// An issued invoice dated inside the closed books keeps what it says: no change of its figures,
// date or client, no void; a credit note is the way to correct it. A draft stays free.
TEST_F(BooksRulesTest, AnInvoiceInsideTheClosedBooksIsCorrectedOnlyByACreditNote) {
  ServiceProcess s;
  Books b = openBooks(s, "closed-invoice@example.com");
  const std::string invoices = "/portfolios/" + b.portfolio + "/invoices";
  auto client =
      s.post("/portfolios/" + b.portfolio + "/clients", {{"first_name", "Lerato"}, {"last_name", "Nkosi"}}, b.token);
  // Returns a copy of the invoice, so its id and version stay usable after the reply is gone. Both
  // invoices get the same dates and figures and differ in status alone.
  auto make = [&](const std::string& status) {
    auto r = s.post(invoices,
                    {{"client_id", client.body["data"]["client"]["id"]},
                     {"status", status},
                     {"issue_date", "2026-02-10"},
                     {"due_date", "2026-03-10"},
                     {"tax_rate", 15},
                     {"items", {{{"description", "Work"}, {"quantity", 1}, {"unit_price", 1000}}}}},
                    b.token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["invoice"];
  };
  // Both are created before the closing, since their issue date, 2026-02-10, will lie inside it.
  json issued = make("sent"), draft = make("draft");
  ASSERT_EQ(b.close("2026-02-28", 1).status, 200);

  auto changed = s.patch(invoices + "/" + issued["id"].dump(),
                         {{"discount_amount", "50.00"}, {"version", issued["version"]}}, b.token);
  EXPECT_EQ(changed.status, 409) << changed.raw;
  // A stale version also answers 409 in this API, so the text is needed to show that the closing
  // date caused the refusal.
  EXPECT_NE(changed.raw.find("closed up to 2026-02-28"), std::string::npos) << changed.raw;
  EXPECT_EQ(s.del(invoices + "/" + issued["id"].dump(), b.token).status, 409);
  // Reading the invoice back shows that the refused delete did not void it after all.
  EXPECT_NE(s.get(invoices + "/" + issued["id"].dump(), b.token).body["data"]["invoice"]["status"], "void");
  // The draft carries the same issue date, so its status is what lets this edit through.
  EXPECT_EQ(
      s.patch(invoices + "/" + draft["id"].dump(), {{"notes", "Still a draft"}, {"version", draft["version"]}}, b.token)
          .status,
      200);
}

TEST_F(BooksRulesTest, ReversalUndoesOnceAndSourcePostingsStayAsTheyAre) {
  ServiceProcess s;
  Books b = openBooks(s, "reverse@example.com");
  auto bank = b.account("1100", "asset"), capital = b.account("3100", "equity");
  // The odd cents show whether the reversal copies the amount exactly.
  auto original = b.post(bank, capital, "2026-03-02", "1500.25").body["data"]["transaction"];
  const std::string path = b.base + "/transactions/" + original["id"].dump();

  EXPECT_EQ(s.post(path + "/reverse", {{"transaction_date", "2026-03-01"}}, b.token).status, 422);  // before it
  auto reversed = s.post(path + "/reverse", {{"transaction_date", "2026-03-31"}}, b.token);
  ASSERT_EQ(reversed.status, 201) << reversed.raw;
  json rev = reversed.body["data"]["transaction"];
  EXPECT_EQ(rev["source_type"], "reversal");
  EXPECT_EQ(rev["reverses_id"], original["id"]);
  EXPECT_EQ(rev["reference_number"], "REV-J-1");
  EXPECT_EQ(rev["is_source_posting"], true);
  EXPECT_EQ(rev["lines"][0]["account_id"], bank);
  EXPECT_EQ(rev["lines"][0]["credit_amount"], "1500.25");
  EXPECT_EQ(rev["lines"][1]["debit_amount"], "1500.25");
  // The link can be followed both ways: reverses_id on the new entry, reversed_by_id on the
  // original.
  EXPECT_EQ(s.get(path, b.token).body["data"]["transaction"]["reversed_by_id"], rev["id"]);
  json accounts = s.get(b.base + "/accounts", b.token).body["data"]["accounts"];
  // Bank and capital each carry 1500.25 on both sides now, so they net to 0.00.
  for (const auto& a : accounts) EXPECT_EQ(a["current_balance"], "0.00") << a["account_code"];

  EXPECT_EQ(s.post(path + "/reverse", {{"transaction_date", "2026-04-01"}}, b.token).status, 409);  // only once
  const std::string revPath = b.base + "/transactions/" + rev["id"].dump();
  // Reversing a reversal is refused as invalid (422), while reversing the original a second time
  // is a conflict (409).
  EXPECT_EQ(s.post(revPath + "/reverse", {{"transaction_date", "2026-04-01"}}, b.token).status, 422);
  // A reversing entry names where it came from and is neither edited nor deleted; neither is
  // the entry it reverses deleted, so the pair stays as the record.
  auto edit = s.patch(revPath, {{"description", "x"}, {"version", 1}}, b.token);
  EXPECT_EQ(edit.status, 422);
  EXPECT_NE(edit.body["message"].get<std::string>().find("posted by reversal REV-J-1"), std::string::npos) << edit.raw;
  EXPECT_EQ(s.del(revPath, b.token).status, 422);
  EXPECT_EQ(s.del(path, b.token).status, 422);
  // Nobody enters a document's posting by hand.
  auto forged = s.post(b.base + "/transactions",
                       {{"transaction_date", "2026-03-05"},
                        {"description", "Invoice INV-1"},
                        {"source_type", "invoice"},
                        {"entries", json::array({{{"account_id", bank}, {"debit_amount", "1"}},
                                                 {{"account_id", capital}, {"credit_amount", "1"}}})}},
                       b.token);
  EXPECT_EQ(forged.status, 422) << forged.raw;
}

// Capital receives a posting and spare does not; the same change of type is then tried on both.
TEST_F(BooksRulesTest, AccountTypeStaysOnceTheAccountHasPostings) {
  ServiceProcess s;
  Books b = openBooks(s, "types@example.com");
  auto bank = b.account("1100", "asset"), capital = b.account("3100", "equity"), spare = b.account("4100", "equity");
  ASSERT_EQ(b.post(bank, capital, "2026-03-02", "100000.00").status, 201);
  auto turned =
      s.patch(b.base + "/accounts/" + std::to_string(capital), {{"account_type", "revenue"}, {"version", 1}}, b.token);
  EXPECT_EQ(turned.status, 422) << turned.raw;
  // The error is keyed by the field at fault, so a client can tell which value was refused.
  EXPECT_TRUE(turned.body["errors"].contains("account_type"));
  EXPECT_EQ(s.get(b.base + "/accounts/" + std::to_string(capital), b.token).body["data"]["account"]["account_type"],
            "equity");
  // Without postings, and when the type stays, the account changes freely.
  EXPECT_EQ(
      s.patch(b.base + "/accounts/" + std::to_string(spare), {{"account_type", "revenue"}, {"version", 1}}, b.token)
          .status,
      200);
  // Naming the type again with its present value does not count as a change. Version 1 still
  // matches, so neither the posting nor the refused patch raised the account's version.
  EXPECT_EQ(s.patch(b.base + "/accounts/" + std::to_string(capital),
                    {{"account_type", "equity"}, {"account_name", "Capital"}, {"version", 1}}, b.token)
                .status,
            200);
}

// FY2025 (March to February) worked by hand: opening bank 1 000.00 against opening balance
// equity; sales 5 000.00, cost of sales 1 500.00, rent 1 200.00: result 2 300.00. FY2026 so far:
// sales 300.00. Closing FY2025 moves the 2 300.00 from a computed row into a real account; every
// total stays as it was, and FY2025's profit and loss still reads 2 300.00.
TEST_F(BooksRulesTest, ClosingAYearCarriesItsResultIntoRetainedEarnings) {
  ServiceProcess s;
  Books b = openBooks(s, "close@example.com");
  auto bank = b.account("1100", "asset"), sales = b.account("4100", "revenue");
  auto cost = b.account("5100", "cost_of_sales"), rent = b.account("6100", "expense");
  // Both years need their dates on record before either can be closed.
  for (const auto& [year, start, end] :
       {std::tuple{2025, "2025-03-01", "2026-02-28"}, std::tuple{2026, "2026-03-01", "2027-02-28"}})
    ASSERT_EQ(s.post(b.base + "/financial-periods", {{"year", year}, {"start_date", start}, {"end_date", end}}, b.token)
                  .status,
              200);

  // The request gives the bank side alone; the service adds the balancing line, a credit of
  // 1000.00, on an account this test never created.
  json opening = {{"transaction_date", "2025-03-01"},
                  {"entries", json::array({{{"account_id", bank}, {"debit_amount", "1000.00"}}})}};
  auto opened = s.post(b.base + "/opening-balances", opening, b.token);
  ASSERT_EQ(opened.status, 201) << opened.raw;
  json entry = opened.body["data"]["transaction"];
  EXPECT_EQ(entry["source_type"], "opening_balance");
  EXPECT_EQ(entry["lines"][1]["account_name"], "Opening Balance Equity");
  EXPECT_EQ(entry["lines"][1]["credit_amount"], "1000.00");
  EXPECT_EQ(s.post(b.base + "/opening-balances", opening, b.token).status, 409);  // once, until reversed

  // The first three entries fall in FY2025 and the last in FY2026. Bank ends at 1000 + 5000 − 1500
  // − 1200 + 300 = 3600.
  ASSERT_EQ(b.post(bank, sales, "2025-06-01", "5000.00").status, 201);
  ASSERT_EQ(b.post(cost, bank, "2025-07-01", "1500.00").status, 201);
  ASSERT_EQ(b.post(rent, bank, "2026-01-10", "1200.00").status, 201);
  ASSERT_EQ(b.post(bank, sales, "2026-04-01", "300.00").status, 201);

  // Both reports are wrapped as lambdas so that the identical request can be repeated after the
  // closing and compared.
  auto sheet = [&] { return s.get(b.base + "/balance-sheet?as_of_date=2026-06-30", b.token).body["data"]; };
  auto trial = [&] { return s.get(b.base + "/trial-balance?as_of_date=2026-06-30", b.token).body["data"]; };
  json sheetBefore = sheet(), trialBefore = trial();
  // Net income covers the current year alone, 300. The earlier result, 5000 − 1500 − 1200 = 2300,
  // appears as the last equity row instead.
  EXPECT_EQ(sheetBefore["net_income"], 300);
  EXPECT_EQ(sheetBefore["equity"]["accounts"].back()["account_name"], "Retained Earnings (prior years)");
  EXPECT_EQ(sheetBefore["equity"]["accounts"].back()["amount"], 2300);
  EXPECT_EQ(trialBefore["accounts"].back()["account_name"], "Retained Earnings (prior years)");

  EXPECT_EQ(s.post(b.base + "/financial-periods/2026/close", json::object(), b.token).status, 422);  // oldest first
  auto closed = s.post(b.base + "/financial-periods/2025/close", json::object(), b.token);
  ASSERT_EQ(closed.status, 200) << closed.raw;
  json closing = closed.body["data"]["transaction"];
  EXPECT_EQ(closing["source_type"], "year_end_close");
  // The closing entry is dated on the year's last day, so it belongs to the year it closes.
  EXPECT_EQ(closing["transaction_date"], "2026-02-28");
  EXPECT_EQ(closing["total_debits"], "5000.00");  // sales 5000 = cost 1500 + rent 1200 + result 2300
  EXPECT_EQ(closing["lines"].back()["account_name"], "Retained Earnings");
  EXPECT_EQ(closing["lines"].back()["credit_amount"], "2300.00");
  EXPECT_EQ(closed.body["data"]["period"]["status"], "closed");
  // Closing a year also moves the closed-through date to the year's end.
  EXPECT_EQ(closed.body["data"]["closing"]["closed_through"], "2026-02-28");
  EXPECT_EQ(s.post(b.base + "/financial-periods/2025/close", json::object(), b.token).status, 409);

  json sheetAfter = sheet(), trialAfter = trial();
  // Equity is 1000 + 2300 + 300 = 3600 before and after; the 2300 merely changes rows.
  EXPECT_EQ(sheetAfter["total_liabilities_and_equity"], sheetBefore["total_liabilities_and_equity"]);
  EXPECT_EQ(sheetAfter["assets"]["total"], sheetBefore["assets"]["total"]);
  EXPECT_EQ(sheetAfter["net_income"], 300);
  // If the computed row remained beside the real account, the 2300 would count twice.
  for (const auto& a : sheetAfter["equity"]["accounts"])
    EXPECT_NE(a["account_name"], "Retained Earnings (prior years)");
  // Stays null when no such row exists; the comparison below then fails and prints the whole
  // sheet.
  json retained;
  for (const auto& a : sheetAfter["equity"]["accounts"])
    if (a["account_name"] == "Retained Earnings") retained = a;
  EXPECT_EQ(retained["amount"], 2300) << sheetAfter.dump();
  EXPECT_EQ(trialAfter["totals"], trialBefore["totals"]);
  // The closing entry lies inside this range and debits sales by 5000, so the report has to leave
  // it out for revenue still to read 5000.
  auto year = s.get(b.base + "/profit-loss?start_date=2025-03-01&end_date=2026-02-28", b.token).body["data"];
  EXPECT_EQ(year["net_income"], 2300);
  EXPECT_EQ(year["revenue"], 5000);

  // The closed year stays closed: no posting into it, no moving the date back, no new dates.
  EXPECT_EQ(b.post(bank, sales, "2026-02-01").status, 422);
  // The year-end close changed the setting, so its version is read afresh; a stale one would give
  // 409 and hide the 422 being tested.
  auto version = s.get(b.base + "/closing", b.token).body["data"]["closing"]["version"].get<std::int64_t>();
  EXPECT_EQ(b.close("2026-01-31", version).status, 422);
  EXPECT_EQ(s.post(b.base + "/financial-periods",
                   {{"year", 2025}, {"start_date", "2025-03-02"}, {"end_date", "2026-02-28"}}, b.token)
                .status,
            422);
}

// A loan account worked by hand, credit-positive as a liability reads: 2026-01-10 +1 000.00,
// 2026-02-10 +250.50, 2026-03-10 repaid −400.00. From February: opening 1 000.00, then 1 250.50
// and 850.50; the second page of one line starts from the first page's balance.
TEST_F(BooksRulesTest, AccountTransactionsCarryARunningBalance) {
  ServiceProcess s;
  Books b = openBooks(s, "ledger@example.com");
  auto bank = b.account("1100", "asset"), loan = b.account("2300", "liability");
  ASSERT_EQ(b.post(bank, loan, "2026-01-10", "1000.00").status, 201);
  ASSERT_EQ(b.post(bank, loan, "2026-02-10", "250.50").status, 201);
  ASSERT_EQ(b.post(loan, bank, "2026-03-10", "400.00").status, 201);
  // The January entry falls before the start date, so it must show up in the opening balance and
  // not as a row.
  const std::string path = b.base + "/accounts/" + std::to_string(loan) + "/transactions?start_date=2026-02-01";

  json all = s.get(path, b.token).body["data"];
  EXPECT_EQ(all["opening_balance"], "1000.00");
  ASSERT_EQ(all["entries"].size(), 2u);
  EXPECT_EQ(all["entries"][0]["balance"], "1250.50");
  EXPECT_EQ(all["entries"][1]["balance"], "850.50");
  EXPECT_EQ(all["entries"][1]["debit_amount"], "400.00");
  EXPECT_EQ(all["closing_balance"], "850.50");
  // Starting page two from the opening balance would give 1000.00 − 400.00 = 600.00; the expected
  // 850.50 shows that the row on page one is carried in.
  json second = s.get(path + "&per_page=1&page=2", b.token).body["data"];
  ASSERT_EQ(second["entries"].size(), 1u);
  EXPECT_EQ(second["entries"][0]["balance"], "850.50");
  // The bank, an asset, reads debit-positive: 1 000.00 + 250.50 − 400.00.
  json bankLedger = s.get(b.base + "/accounts/" + std::to_string(bank) + "/transactions", b.token).body["data"];
  EXPECT_EQ(bankLedger["closing_balance"], "850.50");
  EXPECT_EQ(bankLedger["entries"].size(), 3u);
  // The first range starts on a day that does not exist, the second ends before it starts; both
  // must be refused rather than answered with an empty list.
  for (const std::string bad : {"?start_date=2026-02-30", "?start_date=2026-03-01&end_date=2026-02-01"})
    EXPECT_EQ(s.get(b.base + "/accounts/" + std::to_string(bank) + "/transactions" + bad, b.token).status, 422) << bad;
}

}  // namespace
}  // namespace vessra::test
