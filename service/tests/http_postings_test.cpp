// Documents post to the ledger: invoices when issued, payments, client credit and payroll
// runs, each one balanced entry naming its source; a change posts a reversal and the new
// entry, a void reverses; the control accounts agree with their documents; the catch-up
// posts each earlier document once and leaves hand-typed look-alikes to the owner.
#include <fstream>
#include <iostream>

#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Drives a running service over HTTP and checks what its ledger shows after invoices, payments,
// client credit and payroll runs. Each test starts its own ServiceProcess, registers one business
// through open() and works through the returned Books, whose helpers create documents and read
// back balances, transactions and control checks. Posting depends on a confirmed cut-over date, so
// the point at which a test calls confirm() decides whether its documents post as they are made or
// wait for the catch-up. Expected balances build up from step to step inside a test, so a changed
// amount or an added document shifts the later figures.
class PostingsTest : public ServiceTest {};

// One business's view of the service: the bearer token and portfolio id that the helpers put into
// their requests. It holds the process by reference, so the ServiceProcess must outlive it. The
// members are filled by position in open(), which makes their order matter.
struct Books {
  ServiceProcess& s;
  std::string token, portfolio;
  std::string base() const { return "/portfolios/" + portfolio; }
  std::string books() const { return base() + "/bookkeeping"; }
  // Goes through the general send() with the body already turned into text. The bearer is the
  // caller's to pass; the token member is not used here.
  Reply put(const std::string& path, const json& body, const std::string& bearer) {
    return s.send("PUT", path, body.dump(), bearer);
  }

  // Account name -> balance (debits − credits) as the chart shows it.
  std::map<std::string, std::string> balances() {
    // A failed read copies the service's own log to stderr before the expectation reports it,
    // because the reply alone seldom tells why the server failed. The log sits beside the data
    // directory, not in it.
    auto r = s.get(books() + "/accounts", token);
    if (r.status != 200) {
      std::ifstream log(s.dataDir().parent_path() / "service.log");
      std::cerr << std::string(std::istreambuf_iterator<char>(log), {}) << "\n";
    }
    EXPECT_EQ(r.status, 200) << r.raw;
    std::map<std::string, std::string> out;
    // Keyed by name, so tests can look an account up without knowing its id. Balances stay decimal
    // text and are compared exactly, to the cent. Looking up a name that is not in the chart
    // yields an empty string, which differs from "0.00" and so fails the comparison.
    for (const auto& a : r.body["data"]["accounts"]) out[a["account_name"]] = a["current_balance"];
    return out;
  }
  // Asks for one page of up to 100 entries, so the size() checks in the tests count correctly only
  // while a business stays within that number.
  json transactions() { return s.get(books() + "/transactions?per_page=100", token).body["data"]["transactions"]; }
  json checks() {
    auto r = s.get(books() + "/control-checks", token);
    if (r.status != 200) {
      std::ifstream log(s.dataDir().parent_path() / "service.log");
      std::cerr << std::string(std::istreambuf_iterator<char>(log), {}) << "\n";
    }
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"]["checks"];
  }
  // Requires each check to be available as well as balanced, so a check that could not be worked
  // out does not pass as agreement. The text in when tells which step of a long test failed.
  void expectChecksBalanced(const std::string& when) {
    for (const auto& c : checks()) {
      EXPECT_TRUE(c["available"].get<bool>()) << when << ": " << c.dump();
      EXPECT_TRUE(c["balanced"].get<bool>()) << when << ": " << c.dump();
    }
  }
  // Gives the id as text, ready to be joined into a path; request bodies need a number and turn it
  // back with std::stoll.
  std::string client() {
    auto r = s.post(base() + "/clients", {{"first_name", "Thandi"}, {"email", "thandi@example.co.za"}}, token);
    // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros can only be used in functions
    // that return void. The same holds for the other helpers that return a value.
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["client"]["id"].dump();
  }
  // Adds a fixed Travel line of 2 × 33.33 = 66.66 to the given price, so the total is never just
  // the price plus 15 %. VAT is rounded per line: a price of 200.00 gives 30.00, and 66.66 gives
  // 9.999, rounded to 10.00, for a total of 306.66. The far-off due date keeps the invoice from
  // falling due while the tests run.
  json invoice(const std::string& clientId, const std::string& number, const std::string& status,
               const std::string& date, const std::string& price, const std::string& discount = "0") {
    auto r = s.post(base() + "/invoices",
                    {{"client_id", std::stoll(clientId)},
                     {"invoice_number", number},
                     {"status", status},
                     {"issue_date", date},
                     {"due_date", "2099-01-01"},
                     {"tax_rate", 15},
                     {"discount_amount", discount},
                     {"items",
                      {{{"description", "Consulting"}, {"quantity", 1}, {"unit_price", price}},
                       {{"description", "Travel"}, {"quantity", 2}, {"unit_price", "33.33"}}}}},
                    token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["invoice"];
  }
  // Creates the missing accounts first, because the service refuses a cut-over while any is
  // missing. The settings are read again after that, so the version sent back is the current one.
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  void confirm(const std::string& cutover) {
    auto created = s.post(books() + "/posting-settings/create-missing", json::object(), token);
    ASSERT_EQ(created.status, 200) << created.raw;
    EXPECT_TRUE(created.body["data"]["settings"]["missing"].empty());
    auto current = s.get(books() + "/posting-settings", token).body["data"]["settings"];
    auto saved =
        put(books() + "/posting-settings", {{"cutover_date", cutover}, {"version", current["version"]}}, token);
    ASSERT_EQ(saved.status, 200) << saved.raw;
  }
};

// The returned Books refers to s, so the caller keeps the process in a local declared before it.
Books open(ServiceProcess& s, const std::string& email) {
  json r = registerUser(s, email, "Books Co");
  return {s, accessToken(r), r["portfolio"]["id"].dump()};
}

// Follows one invoice across the confirmation: issued while nothing posts, then picked up by the
// first catch-up and passed over by the second. The steps cannot be swapped, since an invoice
// issued after confirm() would post at once and leave the catch-up nothing to do.
TEST_F(PostingsTest, NothingPostsUntilTheCutOverIsConfirmedWithEveryAccount) {
  ServiceProcess s;
  Books b = open(s, "cutover@example.com");
  auto settings = s.get(b.books() + "/posting-settings", b.token);
  ASSERT_EQ(settings.status, 200) << settings.raw;
  EXPECT_FALSE(settings.body["data"]["settings"]["cutover_confirmed"].get<bool>());
  EXPECT_FALSE(settings.body["data"]["settings"]["default_cutover"].get<std::string>().empty());
  EXPECT_FALSE(settings.body["data"]["settings"]["missing"].empty());

  std::string c = b.client();
  // Dated after the 2026-03-01 cut-over that is confirmed later, which is what lets the catch-up
  // take it.
  b.invoice(c, "INV-1", "sent", "2026-03-05", "1000.00");
  EXPECT_TRUE(b.transactions().empty()) << "no cut-over yet: nothing posts";

  // Confirming while accounts are missing names them.
  auto refused = b.put(b.books() + "/posting-settings", {{"cutover_date", "2026-03-01"}}, b.token);
  EXPECT_EQ(refused.status, 422) << refused.raw;
  EXPECT_NE(refused.body["message"].get<std::string>().find("PAYE Payable"), std::string::npos) << refused.raw;

  b.confirm("2026-03-01");
  // The catch-up posts the invoice issued before the confirmation, once.
  auto first = s.post(b.books() + "/posting-settings/catch-up", json::object(), b.token);
  ASSERT_EQ(first.status, 200) << first.raw;
  EXPECT_EQ(first.body["data"]["catchup"]["posted_count"], 1);
  auto second = s.post(b.books() + "/posting-settings/catch-up", json::object(), b.token);
  EXPECT_EQ(second.body["data"]["catchup"]["posted_count"], 0) << "a second run posts nothing";
  // A run that posts nothing is still recorded, so two runs give two log rows.
  EXPECT_EQ(s.get(b.books() + "/posting-settings", b.token).body["data"]["catchups"].size(), std::size_t{2})
      << "both logged";
  b.expectChecksBalanced("after the catch-up");

  // Documents dated before the cut-over never post.
  b.invoice(c, "INV-OLD", "sent", "2026-02-27", "500.00");
  // The one entry is still that of INV-1; INV-OLD is dated two days before the cut-over.
  EXPECT_EQ(b.transactions().size(), 1u);
}

// One business goes through the whole life of its invoices, and the balances carry over from block
// to block. The bank, for example, runs 1150.00, 1250.00, 1235.00, 1426.66 and 1474.91.
TEST_F(PostingsTest, InvoicesPaymentsAndCreditPostBalancedEntries) {
  ServiceProcess s;
  Books b = open(s, "books@example.com");
  b.confirm("2026-03-01");
  std::string c = b.client();

  // Drafts never post.
  json draft = b.invoice(c, "INV-D", "draft", "2026-03-02", "400.00");
  EXPECT_TRUE(b.transactions().empty());

  // 1 000 + 2 × 33.33 = 1 066.66, discount 66.66 shared before VAT: 62.49 -> 62.49 + the cent
  // left = 62.50 on the 1 000 line, 4.16 on the 66.66 line. Nets 937.50 and 62.50; VAT 15 %
  // per line 140.625 -> 140.63 and 9.375 -> 9.38 = 150.01; total 1 150.01, income 1 000.00.
  json v = b.invoice(c, "INV-1", "sent", "2026-03-05", "1000.00", "66.66");
  ASSERT_EQ(v["total_amount"], "1150.01");
  auto money = b.balances();
  // Balances are debits less credits, so income and VAT owed show as negative. The three figures
  // cancel out: 1150.01 − 1000.00 − 150.01 = 0.
  EXPECT_EQ(money["Accounts Receivable"], "1150.01");
  EXPECT_EQ(money["Sales Revenue"], "-1000.00");
  EXPECT_EQ(money["VAT Output"], "-150.01");
  json posted = b.transactions();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0]["source_type"], "invoice");
  // The ledger gives the source id as text while the invoice's own id is a number, hence dump().
  EXPECT_EQ(posted[0]["source_id"], v["id"].dump());
  EXPECT_EQ(posted[0]["reference_number"], "INV-1");
  EXPECT_EQ(posted[0]["transaction_date"], "2026-03-05");
  EXPECT_TRUE(posted[0]["is_balanced"].get<bool>());

  // A change to the unpaid invoice posts a reversal and the new entry; the first stays.
  std::string path = b.base() + "/invoices/" + v["id"].dump();
  auto changed = b.put(path,
                       {{"version", v["version"]},
                        {"discount_amount", "0"},
                        {"items", {{{"description", "Consulting"}, {"quantity", 2}, {"unit_price", "500.00"}}}}},
                       b.token);
  ASSERT_EQ(changed.status, 200) << changed.raw;
  // The first entry, its reversal and the new entry make three. The receivable goes 1150.01 −
  // 1150.01 + 1150.00, as 2 × 500.00 without discount carries 150.00 VAT.
  EXPECT_EQ(b.transactions().size(), 3u);
  money = b.balances();
  EXPECT_EQ(money["Accounts Receivable"], "1150.00");
  EXPECT_EQ(money["Sales Revenue"], "-1000.00");
  EXPECT_EQ(money["VAT Output"], "-150.00");
  // A change that moves no money (the notes) posts nothing.
  auto noted = b.put(path, {{"version", changed.body["data"]["invoice"]["version"]}, {"notes", "Thanks"}}, b.token);
  ASSERT_EQ(noted.status, 200) << noted.raw;
  EXPECT_EQ(b.transactions().size(), 3u);

  // Paid in full by EFT: Dr bank, Cr receivable.
  auto paid = s.post(path + "/record-payment",
                     {{"amount", "1150.00"}, {"payment_date", "2026-03-20"}, {"payment_method", "eft"}}, b.token);
  ASSERT_EQ(paid.status, 200) << paid.raw;
  money = b.balances();
  EXPECT_EQ(money["Accounts Receivable"], "0.00");
  EXPECT_EQ(money["Bank Account"], "1150.00");
  // Sends the version from the payment's reply, so the 409 comes from the invoice being paid and
  // not from a stale version; the message check below confirms which refusal it was.
  auto refused =
      b.put(path, {{"version", paid.body["data"]["invoice"]["version"]}, {"discount_amount", "10"}}, b.token);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body["message"], "A paid invoice is corrected only by a credit note.");
  b.expectChecksBalanced("after the payment");

  // Credit added by hand, then applied to a second invoice.
  auto added = s.post(b.base() + "/clients/" + c + "/credits", {{"amount", "100.00"}, {"notes", "Deposit"}}, b.token);
  ASSERT_EQ(added.status, 200) << added.raw;
  // Credit taken in is money owed back to the client, so it shows as a credit balance. The bank
  // rises by the same 100.00, from 1150.00 to 1250.00.
  EXPECT_EQ(b.balances()["Client Credit"], "-100.00");
  json second = b.invoice(c, "INV-2", "sent", "2026-03-06", "200.00");
  auto applied =
      s.post(b.base() + "/invoices/" + second["id"].dump() + "/apply-credit", {{"amount", "60.00"}}, b.token);
  ASSERT_EQ(applied.status, 200) << applied.raw;
  money = b.balances();
  // Applying 60.00 leaves −100.00 + 60.00 = −40.00. The bank stays at 1250.00, because the money
  // came in when the credit was added; applying it only settles part of the receivable.
  EXPECT_EQ(money["Client Credit"], "-40.00");
  EXPECT_EQ(money["Bank Account"], "1250.00");
  // Refunding credit pays it back out of the bank.
  auto refunded = s.post(b.base() + "/clients/" + c + "/credits/remove", {{"amount", "15.00"}}, b.token);
  ASSERT_EQ(refunded.status, 200) << refunded.raw;
  money = b.balances();
  EXPECT_EQ(money["Client Credit"], "-25.00");
  EXPECT_EQ(money["Bank Account"], "1235.00");
  b.expectChecksBalanced("after the credit");

  // A card payment lands in the bank by default; a gateway's payout moves its clearing account
  // to the bank, less the fees.
  json fourth = b.invoice(c, "INV-4", "sent", "2026-03-08", "100.00");  // 166.66 + 25.00 VAT = 191.66
  ASSERT_EQ(s.post(b.base() + "/invoices/" + fourth["id"].dump() + "/record-payment",
                   {{"amount", "191.66"}, {"payment_date", "2026-03-09"}, {"payment_method", "credit_card"}}, b.token)
                .status,
            200);
  EXPECT_EQ(b.balances()["Bank Account"], "1426.66") << "card payments land in the bank by default";
  // Account ids are given out by the service, so the bank is found by its name in the chart.
  std::int64_t bankId = 0;
  json chart = s.get(b.books() + "/accounts", b.token).body["data"]["accounts"];
  for (const auto& a : chart)
    if (a["account_name"] == "Bank Account") bankId = a["id"];
  auto payout = s.post(b.books() + "/gateway-payouts",
                       {{"date", "2026-03-10"},
                        {"amount", "50.00"},
                        {"fees", "1.75"},
                        {"bank_account_id", bankId},
                        {"reference", "P-1"}},
                       b.token);
  ASSERT_EQ(payout.status, 201) << payout.raw;
  money = b.balances();
  // The card payment above went straight to the bank, so nothing had entered the clearing account
  // and the payout takes it to −50.00. The bank gains 50.00 − 1.75 = 48.25, from 1426.66 to
  // 1474.91.
  EXPECT_EQ(money["Payment Gateway Clearing"], "-50.00");
  EXPECT_EQ(money["Payment Gateway Fees"], "1.75");
  EXPECT_EQ(money["Bank Account"], "1474.91");
  // Fees equal to the amount would leave nothing to reach the bank, and such a payout is refused.
  EXPECT_EQ(s.post(b.books() + "/gateway-payouts",
                   {{"date", "2026-03-10"}, {"amount", "5.00"}, {"fees", "5.00"}, {"bank_account_id", bankId}}, b.token)
                .status,
            422);

  // Void: the issued invoice stays, void, and its posting is reversed; a draft is deleted.
  json third = b.invoice(c, "INV-3", "sent", "2026-03-07", "300.00");
  auto voided = s.del(b.base() + "/invoices/" + third["id"].dump(), b.token);
  ASSERT_EQ(voided.status, 200) << voided.raw;
  EXPECT_EQ(voided.body["message"], "Invoice voided");
  auto kept = s.get(b.base() + "/invoices/" + third["id"].dump(), b.token);
  EXPECT_EQ(kept.body["data"]["invoice"]["status"], "void");
  // A void invoice takes no payment, even one far below its total.
  EXPECT_EQ(
      s.post(b.base() + "/invoices/" + third["id"].dump() + "/record-payment", {{"amount", "1.00"}}, b.token).status,
      409);
  EXPECT_EQ(s.del(b.base() + "/invoices/" + draft["id"].dump(), b.token).status, 200);
  EXPECT_EQ(s.get(b.base() + "/invoices/" + draft["id"].dump(), b.token).status, 404);
  b.expectChecksBalanced("after the void");
  // A void invoice is owed by nobody: only INV-2's 246.66 is outstanding (306.66 less 60 credit).
  auto dashboard = s.get(b.base() + "/dashboard/overview", b.token);
  EXPECT_EQ(dashboard.body["data"]["dashboard"]["financials"]["outstanding_total"], "246.66") << dashboard.raw;

  // The trial balance totals zero: every posting balanced.
  auto tb = s.get(b.books() + "/balances", b.token);
  ASSERT_EQ(tb.status, 200) << tb.raw;
  // Compares the two totals with each other and not with a fixed figure, so this line holds when
  // amounts earlier in the test change.
  EXPECT_EQ(tb.body["data"]["trial_balance"]["total_debits"], tb.body["data"]["trial_balance"]["total_credits"]);

  // The audit trail keeps the invoice's changes and the postings.
  auto trail = s.get(b.books() + "/audit-events?record_type=invoice&record_id=" + v["id"].dump(), b.token);
  ASSERT_EQ(trail.status, 200) << trail.raw;
  std::vector<std::string> actions;
  for (const auto& e : trail.body["data"]["events"]) actions.push_back(e["action"]);
  // Newest first, so the creation comes last. The three updates match the three accepted changes:
  // the new items, the notes and the payment. The refused discount change leaves no event.
  EXPECT_EQ(actions, (std::vector<std::string>{"update", "update", "update", "create"})) << trail.raw;
  auto ledger = s.get(b.books() + "/audit-events?record_type=ledger_transaction", b.token);
  EXPECT_GT(ledger.body["data"]["total"].get<int>(), 5);
}

// A reversed payment takes back what it posted, dated on the reversal, and the receivable
// returns with the invoice's balance; the control checks stay in step.
TEST_F(PostingsTest, AReversedPaymentReversesItsPosting) {
  ServiceProcess s;
  Books b = open(s, "reversal@example.com");
  b.confirm("2026-03-01");
  json v = b.invoice(b.client(), "INV-R", "sent", "2026-03-05", "1000.00");
  std::string path = b.base() + "/invoices/" + v["id"].dump();
  auto paid =
      s.post(path + "/record-payment",
             {{"amount", v["total_amount"]}, {"payment_date", "2026-03-20"}, {"payment_method", "eft"}}, b.token);
  ASSERT_EQ(paid.status, 200) << paid.raw;
  EXPECT_EQ(b.balances()["Accounts Receivable"], "0.00");
  // The payment's id is read back from the invoice, whose only payment it is.
  std::string paymentId = s.get(path, b.token).body["data"]["invoice"]["payments"][0]["id"].dump();
  auto reversed = s.post(path + "/payments/" + paymentId + "/reverse",
                         {{"reason", "The EFT bounced"}, {"reversal_date", "2026-03-25"}}, b.token);
  ASSERT_EQ(reversed.status, 200) << reversed.raw;
  auto money = b.balances();
  EXPECT_EQ(money["Accounts Receivable"], v["total_amount"]);
  EXPECT_EQ(money["Bank Account"], "0.00");
  bool dated = false;
  // The invoice is dated the 5th and the payment the 20th, so an entry on the 25th can only come
  // from the reversal.
  for (const auto& t : b.transactions()) dated |= t["transaction_date"] == "2026-03-25";
  EXPECT_TRUE(dated);
  b.expectChecksBalanced("after the reversal");
}

// Takes one employee's run from draft through processing to payment. Processing books the cost and
// what is owed; the payment then moves only net pay out of the bank and leaves PAYE and UIF owing.
TEST_F(PostingsTest, PayrollRunPostsItsLiabilitiesAndItsPaymentClearsNetPay) {
  ServiceProcess s;
  Books b = open(s, "payroll-books@example.com");
  b.confirm("2025-03-01");
  auto e = s.post(b.base() + "/employees",
                  {{"employee_id", "A1"},
                   {"first_name", "Sipho"},
                   {"last_name", "Dlamini"},
                   {"email", "a1@example.co.za"},
                   {"phone", "+27 82 555 0101"},
                   {"position", "Clerk"},
                   {"department", "Finance"},
                   {"start_date", "2024-01-15"},
                   {"salary", 20000},
                   {"id_number", "8501015800088"},
                   {"status", "active"}},
                  b.token);
  ASSERT_EQ(e.status, 201) << e.raw;
  auto run = s.post(
      b.base() + "/payroll/runs",
      {{"pay_period_start", "2025-06-01"}, {"pay_period_end", "2025-06-30"}, {"payment_date", "2025-06-25"}}, b.token);
  ASSERT_EQ(run.status, 201) << run.raw;
  std::string runPath = b.base() + "/payroll/runs/" + run.body["data"]["run"]["id"].dump();
  EXPECT_EQ(
      s.post(runPath + "/record-payment", {{"payment_date", "2025-06-25"}, {"bank_account_id", 1}}, b.token).status,
      409)
      << "a draft run is not paid";
  ASSERT_EQ(s.post(runPath + "/process", json::object(), b.token).status, 200);

  // From the worked payslip: gross 20 000, PAYE 2 183.08, UIF 177.12 each side, no SDL for a
  // payroll under R 500 000 a year, net 17 639.80.
  auto money = b.balances();
  // The entry balances: debits of 20000.00 + 177.12 = 20177.12 against credits of 2183.08 + 354.24
  // + 17639.80 = 20177.12. UIF Payable holds both sides, 2 × 177.12, while only the employer's
  // share is an extra expense.
  EXPECT_EQ(money["Salaries And Wages Expense"], "20000.00");
  EXPECT_EQ(money["Employer UIF And SDL Expense"], "177.12");
  EXPECT_EQ(money["PAYE Payable"], "-2183.08");
  EXPECT_EQ(money["UIF Payable"], "-354.24");
  EXPECT_EQ(money["Net Salaries Payable"], "-17639.80");
  b.expectChecksBalanced("after processing");

  std::int64_t bank = 0;
  json accounts = s.get(b.books() + "/accounts", b.token).body["data"]["accounts"];
  for (const auto& a : accounts)
    if (a["account_name"] == "Bank Account") bank = a["id"];
  auto paid = s.post(runPath + "/record-payment", {{"payment_date", "2025-06-25"}, {"bank_account_id", bank}}, b.token);
  ASSERT_EQ(paid.status, 200) << paid.raw;
  EXPECT_EQ(paid.body["data"]["payment"]["amount"], "17639.80");
  money = b.balances();
  EXPECT_EQ(money["Net Salaries Payable"], "0.00");
  // Nothing was paid into this bank account before, so paying the salaries takes it below zero.
  EXPECT_EQ(money["Bank Account"], "-17639.80");
  // The later date makes this a different request, and it is still refused because the run is
  // already paid.
  EXPECT_EQ(
      s.post(runPath + "/record-payment", {{"payment_date", "2025-06-26"}, {"bank_account_id", bank}}, b.token).status,
      409)
      << "paid once";
  b.expectChecksBalanced("after paying");
  json sources = json::array();
  for (const auto& t : b.transactions()) sources.push_back(t["source_type"]);
  // The comparison depends on order: the payment is listed ahead of the run it pays.
  EXPECT_EQ(sources, json::array({"payroll_payment", "payroll_run"}));
}

// The run is processed and paid while no cut-over exists, so both entries are left to the
// catch-up.
TEST_F(PostingsTest, CatchUpPostsARunAndItsPaymentMadeBeforeTheCutOverWasConfirmed) {
  ServiceProcess s;
  Books b = open(s, "payroll-catchup@example.com");
  // Creates the accounts without confirming a date. The payment below needs a real bank account
  // id, yet nothing may post so far. confirm() repeats this call later, which does no harm.
  ASSERT_EQ(s.post(b.books() + "/posting-settings/create-missing", json::object(), b.token).status, 200);
  ASSERT_EQ(s.post(b.base() + "/employees",
                   {{"employee_id", "A1"},
                    {"first_name", "Sipho"},
                    {"last_name", "Dlamini"},
                    {"email", "a1@example.co.za"},
                    {"phone", "+27 82 555 0101"},
                    {"position", "Clerk"},
                    {"department", "Finance"},
                    {"start_date", "2024-01-15"},
                    {"salary", 20000},
                    {"id_number", "8501015800088"},
                    {"status", "active"}},
                   b.token)
                .status,
            201);
  auto run = s.post(
      b.base() + "/payroll/runs",
      {{"pay_period_start", "2025-06-01"}, {"pay_period_end", "2025-06-30"}, {"payment_date", "2025-06-25"}}, b.token);
  std::string runPath = b.base() + "/payroll/runs/" + run.body["data"]["run"]["id"].dump();
  ASSERT_EQ(s.post(runPath + "/process", json::object(), b.token).status, 200);
  std::int64_t bank = 0;
  json chart = s.get(b.books() + "/accounts", b.token).body["data"]["accounts"];
  for (const auto& a : chart)
    if (a["account_name"] == "Bank Account") bank = a["id"];
  ASSERT_EQ(
      s.post(runPath + "/record-payment", {{"payment_date", "2025-06-25"}, {"bank_account_id", bank}}, b.token).status,
      200);
  EXPECT_TRUE(b.transactions().empty()) << "no cut-over yet";

  b.confirm("2025-03-01");
  auto caught = s.post(b.books() + "/posting-settings/catch-up", json::object(), b.token);
  ASSERT_EQ(caught.status, 200) << caught.raw;
  // The run and its payment are separate documents and count as two. Posting only one of them
  // would leave Net Salaries Payable at 17639.80 either way instead of zero.
  EXPECT_EQ(caught.body["data"]["catchup"]["posted_count"], 2);
  auto money = b.balances();
  EXPECT_EQ(money["Net Salaries Payable"], "0.00");
  EXPECT_EQ(money["Bank Account"], "-17639.80");
  b.expectChecksBalanced("after the payroll catch-up");
}

// Sets up three services to cover the ways income finds its account: Hosting through its group,
// Design through its own setting, and Advice with neither, which falls back to Sales Revenue.
TEST_F(PostingsTest, IncomePostsToTheAccountOfItsServiceOrServiceGroup) {
  ServiceProcess s;
  Books b = open(s, "income@example.com");
  b.confirm("2026-03-01");
  std::string c = b.client();
  auto group = s.post(b.base() + "/products/categories", {{"name", "Hosting"}}, b.token);
  ASSERT_EQ(group.status, 201) << group.raw;
  std::int64_t groupId = group.body["data"]["category"]["id"];
  auto product = [&](const std::string& name, std::optional<std::int64_t> category) {
    json body = {{"name", name}, {"unit_price", 100}, {"currency", "ZAR"}};
    // The key is left out altogether for a service without a group, not sent as null.
    if (category) body["category_id"] = *category;
    auto r = s.post(b.base() + "/products", body, b.token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["product"]["id"].get<std::int64_t>();
  };
  std::int64_t hosting = product("Hosting", groupId), design = product("Design", std::nullopt),
               plain = product("Advice", std::nullopt);
  auto account = [&](const std::string& code, const std::string& name) {
    auto r = s.post(b.books() + "/accounts",
                    {{"account_code", code}, {"account_name", name}, {"account_type", "revenue"}}, b.token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["account"]["id"].get<std::int64_t>();
  };
  std::int64_t hostingIncome = account("4410", "Hosting Income"), designIncome = account("4420", "Design Income");
  auto current = s.get(b.books() + "/posting-settings", b.token).body["data"]["settings"];
  EXPECT_EQ(current["income_by_service"].size(), 4u) << "three services and one group";
  // Keys name either a service or a group, followed by its id. No cut-over date is sent, and the
  // one confirmed earlier stays in force, since the invoice below still posts.
  auto saved = b.put(b.books() + "/posting-settings",
                     {{"version", current["version"]},
                      {"accounts",
                       {{"service_group:" + std::to_string(groupId), hostingIncome},
                        {"service:" + std::to_string(design), designIncome}}}},
                     b.token);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  // Uses the version from the save just made, so the refusal is about the unknown service and not
  // about a stale version.
  EXPECT_EQ(
      b.put(b.books() + "/posting-settings",
            {{"version", saved.body["data"]["settings"]["version"]}, {"accounts", {{"service:999999", designIncome}}}},
            b.token)
          .status,
      422)
      << "another business's or no service";

  // No tax rate is given and no VAT is added, so the receivable equals the sum of the lines,
  // 1000.00. The Travel line names no service and joins Advice in Sales Revenue: 300.00 + 400.00 =
  // 700.00.
  auto v = s.post(b.base() + "/invoices",
                  {{"client_id", std::stoll(c)},
                   {"invoice_number", "INV-S"},
                   {"status", "sent"},
                   {"issue_date", "2026-03-05"},
                   {"items",
                    {{{"description", "Hosting"}, {"quantity", 1}, {"unit_price", "100.00"}, {"service_id", hosting}},
                     {{"description", "Design"}, {"quantity", 1}, {"unit_price", "200.00"}, {"service_id", design}},
                     {{"description", "Advice"}, {"quantity", 1}, {"unit_price", "300.00"}, {"service_id", plain}},
                     {{"description", "Travel"}, {"quantity", 1}, {"unit_price", "400.00"}}}}},
                  b.token);
  ASSERT_EQ(v.status, 201) << v.raw;
  auto money = b.balances();
  EXPECT_EQ(money["Hosting Income"], "-100.00") << "by its group";
  EXPECT_EQ(money["Design Income"], "-200.00") << "by its service";
  EXPECT_EQ(money["Sales Revenue"], "-700.00") << "the rest";
  EXPECT_EQ(money["Accounts Receivable"], "1000.00");
}

// An opening receivable is dated before the cut-over and posts all the same, unlike an ordinary
// invoice of that age. Its other side goes to equity, as the sale belongs to an earlier period.
TEST_F(PostingsTest, OpeningReceivablesPostAgainstEquityAndTakePayments) {
  ServiceProcess s;
  Books b = open(s, "opening@example.com");
  b.confirm("2026-03-01");
  std::string c = b.client();
  auto opened =
      s.post(b.books() + "/opening-receivables",
             {{"client_id", std::stoll(c)}, {"invoice_number", "OLD-12"}, {"date", "2026-02-28"}, {"amount", "500.00"}},
             b.token);
  ASSERT_EQ(opened.status, 201) << opened.raw;
  EXPECT_EQ(opened.body["data"]["invoice"]["stored_status"], "pending");
  std::string path = b.base() + "/invoices/" + opened.body["data"]["invoice"]["id"].dump();
  auto paid = s.post(path + "/record-payment", {{"amount", "200.00"}, {"payment_date", "2026-03-03"}}, b.token);
  ASSERT_EQ(paid.status, 200) << paid.raw;
  auto money = b.balances();
  // 500.00 brought in less the 200.00 paid. The equity side keeps the full 500.00, because a
  // payment touches only the bank and the receivable.
  EXPECT_EQ(money["Accounts Receivable"], "300.00");
  EXPECT_EQ(money["Opening Balance Equity"], "-500.00");
  EXPECT_EQ(money["Sales Revenue"], "0.00") << "an opening balance is not this year's income";
  b.expectChecksBalanced("after the opening receivable");
  // The opening entry and its payment posted when they were made, so the catch-up finds nothing
  // left to do.
  EXPECT_EQ(
      s.post(b.books() + "/posting-settings/catch-up", json::object(), b.token).body["data"]["catchup"]["posted_count"],
      0);
  // Three refusals in turn: no client, a number already used by OLD-12, and an amount of zero. The
  // bound of 409 accepts a conflict or a validation error without fixing which case gives which.
  for (const json& body :
       {json{{"invoice_number", "OLD-13"}, {"date", "2026-02-28"}, {"amount", "1.00"}},
        json{{"client_id", std::stoll(c)}, {"invoice_number", "OLD-12"}, {"date", "2026-02-28"}, {"amount", "1.00"}},
        json{{"client_id", std::stoll(c)}, {"invoice_number", "OLD-14"}, {"date", "2026-02-28"}, {"amount", "0"}}})
    EXPECT_GE(s.post(b.books() + "/opening-receivables", body, b.token).status, 409) << body.dump();
}

// The invoice must come before confirm() so that it is still unposted when the catch-up runs;
// issued afterwards it would post itself and there would be nothing to match.
TEST_F(PostingsTest, CatchUpListsHandTypedLookalikesInsteadOfPostingTwice) {
  ServiceProcess s;
  Books b = open(s, "lookalike@example.com");
  std::string c = b.client();
  json v = b.invoice(c, "INV-77", "sent", "2026-03-05", "100.00");  // 166.66 + 15 % = 191.66
  b.confirm("2026-03-01");
  std::int64_t receivable = 0, income = 0;
  json accounts = s.get(b.books() + "/accounts", b.token).body["data"]["accounts"];
  for (const auto& a : accounts) {
    if (a["account_name"] == "Accounts Receivable") receivable = a["id"];
    if (a["account_name"] == "Sales Revenue") income = a["id"];
  }
  // Typed as an owner might enter the same sale: equal date and total, with a reference that
  // differs from INV-77 only in its letter case. The whole total goes to income, so the match does
  // not need a separate VAT line.
  auto manual = s.post(b.books() + "/transactions",
                       {{"transaction_date", "2026-03-05"},
                        {"description", "Sale to Thandi"},
                        {"reference_number", "inv-77"},
                        {"entries",
                         {{{"account_id", receivable}, {"debit_amount", v["total_amount"]}},
                          {{"account_id", income}, {"credit_amount", v["total_amount"]}}}}},
                       b.token);
  ASSERT_EQ(manual.status, 201) << manual.raw;
  auto caught = s.post(b.books() + "/posting-settings/catch-up", json::object(), b.token);
  ASSERT_EQ(caught.status, 200) << caught.raw;
  EXPECT_EQ(caught.body["data"]["catchup"]["posted_count"], 0);
  ASSERT_EQ(caught.body["data"]["catchup"]["to_reconcile"].size(), 1u);
  EXPECT_EQ(caught.body["data"]["catchup"]["to_reconcile"][0]["number"], "INV-77");
  // The single entry is the hand-typed one; the catch-up reported the invoice for the owner to
  // settle and added nothing.
  EXPECT_EQ(b.transactions().size(), 1u);
}

}  // namespace
}  // namespace vessra::test
