// Statement lines posted by confirmed bank rules, matched to the invoices they pay (the
// payment moves the receivable, never the income a second time), and a bank account
// reconciled to its statement: finished only at no difference, and then locked.
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

class BankReconciliationTest : public ServiceTest {};

// Wraps one portfolio's requests for the tests below. It holds a reference to the service, which
// must outlive it. Helpers that return a value use EXPECT, as ASSERT works only in void functions,
// so after a failure the test goes on with whatever came back.
struct Books {
  ServiceProcess& s;
  std::string token, portfolio;
  std::string base() const { return "/portfolios/" + portfolio; }
  std::string books() const { return base() + "/bookkeeping"; }

  // Creates the missing posting accounts and then saves the settings. The version is read after
  // the first step, because the save must carry the current one. A failing ASSERT here leaves only
  // this helper, not the test that called it.
  void confirmPostings() {
    auto created = s.post(books() + "/posting-settings/create-missing", json::object(), token);
    ASSERT_EQ(created.status, 200) << created.raw;
    auto current = s.get(books() + "/posting-settings", token).body["data"]["settings"];
    // The cutover date lies before the invoices, pay runs and statement lines of these tests, the
    // earliest of which are from March 2026.
    auto saved = s.send("PUT", books() + "/posting-settings",
                        json{{"cutover_date", "2026-01-01"}, {"version", current["version"]}}.dump(), token);
    ASSERT_EQ(saved.status, 200) << saved.raw;
  }
  // Account name -> balance (debits − credits).
  std::map<std::string, std::string> balances() {
    // Amounts stay strings, so comparisons are exact to the cent. Debits are positive: a sale of
    // 1000.00 shows as "-1000.00" under income. Looking up a name that is not in the chart gives
    // an empty string, not zero.
    std::map<std::string, std::string> out;
    auto r = s.get(books() + "/accounts", token);
    EXPECT_EQ(r.status, 200) << r.raw;
    for (const auto& a : r.body["data"]["accounts"]) out[a["account_name"]] = a["current_balance"];
    return out;
  }
  std::int64_t account(const std::string& code, const std::string& name, const std::string& type) {
    auto r =
        s.post(books() + "/accounts", {{"account_code", code}, {"account_name", name}, {"account_type", type}}, token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["account"]["id"].get<std::int64_t>();
  }
  // The reply also names the ledger account behind the bank account; the tests use that name to
  // find its balance in balances().
  json bankAccount() {
    auto r = s.post(base() + "/bank-accounts", {{"name", "Cheque"}, {"kind", "current"}}, token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["bank_account"];
  }
  std::string bankPath(const json& bank) const { return base() + "/bank-accounts/" + bank["id"].dump(); }
  // Lines entered through the service, as an import would leave them: unmatched.
  std::vector<std::int64_t> lines(const json& bank, const json& entries) {
    auto r = s.post(bankPath(bank) + "/lines", {{"lines", entries}}, token);
    EXPECT_EQ(r.status, 201) << r.raw;
    // The ids are kept in the order of the reply. The tests use ids[0], ids[1] and so on for the
    // entries in the order they were sent, so the two orders have to agree.
    std::vector<std::int64_t> ids;
    for (const auto& l : r.body["data"]["lines"]) ids.push_back(l["id"].get<std::int64_t>());
    return ids;
  }
  std::int64_t client(const std::string& company) {
    auto r = s.post(base() + "/clients", {{"first_name", "Thandi"}, {"company", company}}, token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["client"]["id"].get<std::int64_t>();
  }
  // Makes a sent invoice with one item and 15% tax on top, so a price of 1000.00 leaves 1150.00 to
  // pay. The due date is so far off that the invoice is not past due whenever the tests run.
  json invoice(std::int64_t clientId, const std::string& number, const std::string& price) {
    auto r = s.post(base() + "/invoices",
                    {{"client_id", clientId},
                     {"invoice_number", number},
                     {"status", "sent"},
                     {"issue_date", "2026-03-02"},
                     {"due_date", "2099-04-01"},
                     {"tax_rate", 15},
                     {"items", {{{"description", "Consulting"}, {"quantity", 1}, {"unit_price", price}}}}},
                    token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["invoice"];
  }
  // Fetches the invoice afresh, because the copy returned on creation does not follow later
  // payments.
  json invoiceNow(const json& v) {
    return s.get(base() + "/invoices/" + v["id"].dump(), token).body["data"]["invoice"];
  }
  // Settles one line against one or more documents. The amounts given must add up to the line, and
  // none may exceed what its document still owes; otherwise the service answers 422.
  Reply match(std::int64_t line, const json& settlements) {
    return s.post(base() + "/bank-lines/" + std::to_string(line) + "/match", {{"settlements", settlements}}, token);
  }
};

// The posting settings are confirmed before any invoice or pay run is made, since the tests
// compare ledger balances that come from those documents being posted.
Books open(ServiceProcess& s, const std::string& email) {
  json r = registerUser(s, email, "Bank Co");
  Books b{s, accessToken(r), r["portfolio"]["id"].dump()};
  b.confirmPostings();
  return b;
}

TEST_F(BankReconciliationTest, AMatchPaysTheInvoiceAndTheIncomeIsCountedOnce) {
  ServiceProcess s;
  Books b = open(s, "match@example.com");
  json bank = b.bankAccount();
  const std::string bankName = bank["ledger_account_name"];
  json inv = b.invoice(b.client("Mokoena Holdings"), "INV-100", "1000.00");  // 1 150.00 with VAT
  // Taken after the invoice and before the line, so it already holds the income of 1000.00 that
  // the match must not add to.
  auto before = b.balances();
  // The line agrees with the invoice in amount, reference and client name, and falls three days
  // after its issue date, which is what earns the high score below.
  auto ids = b.lines(bank, {{{"line_date", "2026-03-05"},
                             {"amount", "1150.00"},
                             {"description", "Deposit Mokoena Holdings"},
                             {"reference", "INV-100"}}});

  auto offered = s.get(b.base() + "/bank-lines/" + std::to_string(ids[0]) + "/candidates", b.token);
  ASSERT_EQ(offered.status, 200) << offered.raw;
  ASSERT_FALSE(offered.body["data"]["candidates"].empty());
  const json best = offered.body["data"]["candidates"][0];
  EXPECT_EQ(best["number"], "INV-100");
  EXPECT_EQ(best["open_amount"], "1150.00");
  EXPECT_GE(best["score"].get<int>(), 90) << "amount, date, reference and name all agree";

  auto matched = b.match(ids[0], {{{"document_type", "invoice"}, {"document_id", inv["id"]}, {"amount", "1150.00"}}});
  ASSERT_EQ(matched.status, 200) << matched.raw;
  EXPECT_EQ(matched.body["data"]["line"]["status"], "matched");
  EXPECT_FALSE(matched.body["data"]["line"]["ledger_transaction_id"].is_null());
  EXPECT_EQ(b.invoiceNow(inv)["status"], "paid");
  EXPECT_EQ(b.invoiceNow(inv)["paid_at"], "2026-03-05") << "paid on the line's date";

  // The invoice put 1150.00 on the receivable. The match credits that amount there and debits the
  // bank, so one ends at zero and the other at 1150.00.
  auto after = b.balances();
  EXPECT_EQ(after[bankName], "1150.00") << "the bank holds the line";
  EXPECT_EQ(after["Accounts Receivable"], "0.00") << "the receivable is settled";
  EXPECT_EQ(after["Sales Revenue"], before["Sales Revenue"]) << "income stays as the invoice posted it";
  // The comparison with `before` would also hold if the account were absent from both maps; the
  // fixed amount rules that out.
  EXPECT_EQ(after["Sales Revenue"], "-1000.00");

  // A line matched already takes no second match.
  EXPECT_EQ(b.match(ids[0], {{{"document_type", "invoice"}, {"document_id", inv["id"]}, {"amount", "1150.00"}}}).status,
            409);

  // Undoing the match reverses the payment: the invoice is open again and the bank back to nothing.
  auto undone =
      s.post(b.base() + "/bank-lines/" + std::to_string(ids[0]) + "/unmatch", {{"reason", "Wrong client"}}, b.token);
  ASSERT_EQ(undone.status, 200) << undone.raw;
  EXPECT_EQ(undone.body["data"]["line"]["status"], "unmatched");
  // The status returns to the one the invoice was created with, and below, the receivable goes
  // back to the full 1150.00.
  EXPECT_EQ(b.invoiceNow(inv)["status"], "sent");
  after = b.balances();
  EXPECT_EQ(after[bankName], "0.00");
  EXPECT_EQ(after["Accounts Receivable"], "1150.00");
}

TEST_F(BankReconciliationTest, OneLineSettlesTwoInvoicesAndAmountsMustAddUp) {
  ServiceProcess s;
  Books b = open(s, "two@example.com");
  json bank = b.bankAccount();
  const std::int64_t client = b.client("Dlamini Traders");
  json first = b.invoice(client, "INV-1", "500.00");    // 575.00
  json second = b.invoice(client, "INV-2", "1000.00");  // 1 150.00
  // The first line equals two invoices together, 575.00 + 1150.00 = 1725.00. The other two
  // together equal one invoice, 500.00 + 650.00 = 1150.00.
  auto ids = b.lines(bank, {{{"line_date", "2026-03-10"}, {"amount", "1725.00"}, {"description", "Dlamini"}},
                            {{"line_date", "2026-03-11"}, {"amount", "500.00"}, {"description", "Dlamini part"}},
                            {{"line_date", "2026-03-12"}, {"amount", "650.00"}, {"description", "Dlamini rest"}}});

  struct Refusal {
    const char* what;
    json settlements;
  };
  // Each case breaks one rule. The first gives 575.00 + 1000.00 = 1575.00, which is 150.00 less
  // than the line. The second adds up to the line's 1725.00 but puts it on an invoice that owes
  // only 575.00.
  for (const auto& r : std::vector<Refusal>{
           {"short of the line",
            {{{"document_type", "invoice"}, {"document_id", first["id"]}, {"amount", "575.00"}},
             {{"document_type", "invoice"}, {"document_id", second["id"]}, {"amount", "1000.00"}}}},
           {"more than the invoice owes",
            {{{"document_type", "invoice"}, {"document_id", first["id"]}, {"amount", "1725.00"}}}},
       }) {
    auto refused = b.match(ids[0], r.settlements);
    EXPECT_EQ(refused.status, 422) << r.what << ": " << refused.raw;
  }
  EXPECT_EQ(b.invoiceNow(first)["status"], "sent") << "a refused match pays nothing";

  // The same line that was refused twice is still open and now takes settlements that add up.
  auto both = b.match(ids[0], {{{"document_type", "invoice"}, {"document_id", first["id"]}, {"amount", "575.00"}},
                               {{"document_type", "invoice"}, {"document_id", second["id"]}, {"amount", "1150.00"}}});
  ASSERT_EQ(both.status, 200) << both.raw;
  EXPECT_EQ(both.body["data"]["matches"].size(), 2U);
  EXPECT_EQ(b.invoiceNow(first)["status"], "paid");
  EXPECT_EQ(b.invoiceNow(second)["status"], "paid");

  // One invoice paid by two lines.
  json third = b.invoice(client, "INV-3", "1000.00");  // 1 150.00
  ASSERT_EQ(
      b.match(ids[1], {{{"document_type", "invoice"}, {"document_id", third["id"]}, {"amount", "500.00"}}}).status,
      200);
  // After 500.00 of 1150.00 the invoice still owes 650.00, so it is neither sent nor paid; the
  // second line brings exactly that remainder.
  EXPECT_EQ(b.invoiceNow(third)["status"], "pending");
  ASSERT_EQ(
      b.match(ids[2], {{{"document_type", "invoice"}, {"document_id", third["id"]}, {"amount", "650.00"}}}).status,
      200);
  EXPECT_EQ(b.invoiceNow(third)["status"], "paid");
  // Three invoices of 575.00, 1150.00 and 1150.00 come to 2875.00, the same as the lines of
  // 1725.00, 500.00 and 650.00.
  EXPECT_EQ(b.balances()["Accounts Receivable"], "0.00");
}

TEST_F(BankReconciliationTest, MoneyOutPaysAProcessedRunsNetPay) {
  ServiceProcess s;
  Books b = open(s, "payrun@example.com");
  json bank = b.bankAccount();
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
      {{"pay_period_start", "2026-06-01"}, {"pay_period_end", "2026-06-30"}, {"payment_date", "2026-06-25"}}, b.token);
  ASSERT_EQ(run.status, 201) << run.raw;
  const std::string runPath = b.base() + "/payroll/runs/" + run.body["data"]["run"]["id"].dump();
  // Processing the run posts the net pay as a liability, which is read from the balances next.
  ASSERT_EQ(s.post(runPath + "/process", json::object(), b.token).status, 200);
  // A liability is a credit and so starts with a minus sign, which substr drops: "-100.00" would
  // become "100.00". The amount is taken from the ledger so that the test does not depend on the
  // tax tables.
  const std::string net = b.balances()["Net Salaries Payable"].substr(1);  // the liability, as a size
  // Money leaving the bank is negative, so the sign goes back on for the line.
  auto ids = b.lines(bank, {{{"line_date", "2026-06-25"}, {"amount", "-" + net}, {"description", "Salaries June"}}});

  auto offered = s.get(b.base() + "/bank-lines/" + std::to_string(ids[0]) + "/candidates", b.token);
  ASSERT_EQ(offered.status, 200) << offered.raw;
  ASSERT_EQ(offered.body["data"]["candidates"].size(), 1U) << "money out is offered runs, not invoices";
  const json c = offered.body["data"]["candidates"][0];
  EXPECT_EQ(c["document_type"], "payroll_run");
  EXPECT_EQ(c["open_amount"], net);

  json wrong = {{{"document_type", "payroll_run"}, {"document_id", c["document_id"]}, {"amount", "100.00"}}};
  EXPECT_EQ(b.match(ids[0], wrong).status, 422) << "a run is paid its whole net pay";
  auto paid = b.match(ids[0], {{{"document_type", "payroll_run"}, {"document_id", c["document_id"]}, {"amount", net}}});
  ASSERT_EQ(paid.status, 200) << paid.raw;
  // The payment debits the liability down to zero and credits the bank by the same net pay.
  auto money = b.balances();
  EXPECT_EQ(money["Net Salaries Payable"], "0.00");
  EXPECT_EQ(money[bank["ledger_account_name"].get<std::string>()], "-" + net);
  // The match itself recorded the run's payment, dated by the line and not by the day the test
  // runs.
  auto recorded = s.get(runPath + "/payment", b.token);
  EXPECT_EQ(recorded.body["data"]["payment"]["payment_date"], "2026-06-25") << recorded.raw;
  // A second line of the same amount, one day later. It would suit the run just as well, so an
  // empty list of candidates shows that the run is taken as paid.
  auto later = b.lines(bank, {{{"line_date", "2026-06-26"}, {"amount", "-" + net}, {"description", "Salaries again"}}});
  EXPECT_TRUE(s.get(b.base() + "/bank-lines/" + std::to_string(later[0]) + "/candidates", b.token)
                  .body["data"]["candidates"]
                  .empty())
      << "a paid run is offered no more";

  // Undoing the match reverses the run's payment: the run is unpaid and offered again.
  auto undone =
      s.post(b.base() + "/bank-lines/" + std::to_string(ids[0]) + "/unmatch", {{"reason", "Wrong line"}}, b.token);
  ASSERT_EQ(undone.status, 200) << undone.raw;
  // The ledger is back to where it stood before the match: the liability is owed again and the
  // bank is at zero.
  money = b.balances();
  EXPECT_EQ(money["Net Salaries Payable"], "-" + net);
  EXPECT_EQ(money[bank["ledger_account_name"].get<std::string>()], "0.00");
  EXPECT_TRUE(s.get(runPath + "/payment", b.token).body["data"]["payment"].is_null());
  // The other line is offered the run now, although nothing about that line has changed;
  // candidates follow the current state of the run.
  EXPECT_EQ(s.get(b.base() + "/bank-lines/" + std::to_string(later[0]) + "/candidates", b.token)
                .body["data"]["candidates"]
                .size(),
            1U);
  EXPECT_EQ(b.match(later[0], {{{"document_type", "payroll_run"}, {"document_id", c["document_id"]}, {"amount", net}}})
                .status,
            200)
      << "paid again from the other line";
}

TEST_F(BankReconciliationTest, RulesProposeAndPostOnlyWhenConfirmed) {
  ServiceProcess s;
  Books b = open(s, "rules@example.com");
  json bank = b.bankAccount();
  const std::string bankName = bank["ledger_account_name"];
  const std::int64_t fees = b.account("6700", "Bank Charges", "expense");
  const std::int64_t rent = b.account("6500", "Rent", "expense");
  const std::int64_t power = b.account("6600", "Electricity", "expense");
  const std::string rules = b.base() + "/bank-rules";

  // Meets money out whose description contains "fee". The line further down says "Monthly FEE", so
  // the expected match also shows that letter case does not matter.
  auto feeRule = s.post(rules,
                        {{"name", "Bank fees"},
                         {"description_match", "contains"},
                         {"description_text", "fee"},
                         {"direction", "out"},
                         {"action", "allocate"},
                         {"account_id", fees},
                         {"vat_code", "NV"}},
                        b.token);
  ASSERT_EQ(feeRule.status, 201) << feeRule.raw;
  // No direction is given, so the start of the description is the only condition. The shares make
  // 66.67 + 33.33 = 100%.
  auto splitRule = s.post(
      rules,
      {{"name", "Shared premises"},
       {"description_match", "starts_with"},
       {"description_text", "landlord"},
       {"action", "split"},
       {"split_mode", "percent"},
       {"splits", {{{"account_id", rent}, {"percent", "66.67"}}, {{"account_id", power}, {"percent", "33.33"}}}}},
      b.token);
  ASSERT_EQ(splitRule.status, 201) << splitRule.raw;
  // A rule without a condition, or with shares that do not make 100%, is refused.
  EXPECT_EQ(s.post(rules, {{"name", "All"}, {"action", "allocate"}, {"account_id", fees}}, b.token).status, 422);
  // These shares reach only 50 + 40 = 90%, which would leave a tenth of the line without an
  // account.
  EXPECT_EQ(
      s.post(rules,
             {{"name", "Half"},
              {"direction", "out"},
              {"action", "split"},
              {"split_mode", "percent"},
              {"splits", {{{"account_id", rent}, {"percent", "50"}}, {{"account_id", power}, {"percent", "40"}}}}},
             b.token)
          .status,
      422);

  // One line for each rule, and a third that neither of them meets.
  auto ids = b.lines(bank, {{{"line_date", "2026-03-31"}, {"amount", "-85.50"}, {"description", "Monthly FEE"}},
                            {{"line_date", "2026-03-01"}, {"amount", "-10000.01"}, {"description", "Landlord March"}},
                            {{"line_date", "2026-03-02"}, {"amount", "-42.00"}, {"description", "Groceries"}}});
  auto proposed = s.get(b.bankPath(bank) + "/rule-proposals", b.token);
  ASSERT_EQ(proposed.status, 200) << proposed.raw;
  // Keyed by line id, so the checks do not depend on the order in which proposals are returned.
  std::map<std::int64_t, json> byLine;
  for (const auto& p : proposed.body["data"]["proposals"]) byLine[p["line"]["id"].get<std::int64_t>()] = p;
  EXPECT_EQ(byLine[ids[0]]["rule"]["name"], "Bank fees");
  EXPECT_EQ(byLine[ids[0]]["shares"][0]["vat_code"], "NV");
  // 10 000.01 at 66.67%: 666 700.6667 cents rounds to 666 701; the last split takes 333 300.
  EXPECT_EQ(byLine[ids[1]]["shares"][0]["amount"], "6667.01");
  // The last share is the remainder, 1 000 001 - 666 701 = 333 300 cents, so the shares add up to
  // the line exactly. They are given as positive sizes although the line is money out.
  EXPECT_EQ(byLine[ids[1]]["shares"][1]["amount"], "3333.00");
  EXPECT_TRUE(byLine[ids[2]]["rule"].is_null());
  EXPECT_EQ(b.balances()[bankName], "0.00") << "a proposal posts nothing";

  // Posts a single line by the rule named in the request.
  auto one = s.post(b.base() + "/bank-lines/" + std::to_string(ids[0]) + "/apply-rule",
                    {{"rule_id", feeRule.body["data"]["rule"]["id"]}}, b.token);
  ASSERT_EQ(one.status, 200) << one.raw;
  EXPECT_EQ(one.body["data"]["line"]["status"], "allocated");
  // Posts several lines by whichever rule meets them. A line without a rule is reported as skipped
  // and does not make the request fail or hold back the others.
  auto all = s.post(b.bankPath(bank) + "/apply-rules", {{"line_ids", {ids[1], ids[2]}}}, b.token);
  ASSERT_EQ(all.status, 200) << all.raw;
  EXPECT_EQ(all.body["data"]["applied"].size(), 1U);
  EXPECT_EQ(all.body["data"]["skipped"], json::array({ids[2]})) << "no rule meets the groceries";

  auto now = b.balances();
  EXPECT_EQ(now["Bank Charges"], "85.50");
  EXPECT_EQ(now["Rent"], "6667.01");
  EXPECT_EQ(now["Electricity"], "3333.00");
  // 85.50 + 6667.01 + 3333.00 = 10085.51 has left the bank. The groceries' 42.00 is not in it,
  // because a line that no rule met was not posted.
  EXPECT_EQ(now[bankName], "-10085.51");

  // A rule saved from a stale copy is refused.
  json stale = feeRule.body["data"]["rule"];
  // Carries the version the rule had when it was created. The same body is sent twice: the first
  // save moves the rule's version on, which makes the second one stale.
  json renamed = {{"name", "Fees"},
                  {"description_match", "contains"},
                  {"description_text", "fee"},
                  {"direction", "out"},
                  {"action", "allocate"},
                  {"account_id", fees},
                  {"version", stale["version"]}};
  const std::string feePath = rules + "/" + stale["id"].dump();
  EXPECT_EQ(s.send("PUT", feePath, renamed.dump(), b.token).status, 200);
  EXPECT_EQ(s.send("PUT", feePath, renamed.dump(), b.token).status, 409);

  // Moving the split rule up puts it first.
  auto moved =
      s.post(rules + "/" + splitRule.body["data"]["rule"]["id"].dump() + "/move", {{"direction", "up"}}, b.token);
  ASSERT_EQ(moved.status, 200) << moved.raw;
  // The fee rule was created first and so stood ahead; one step up is enough to change places with
  // it.
  EXPECT_EQ(moved.body["data"]["rules"][0]["name"], "Shared premises");
}

TEST_F(BankReconciliationTest, FinishesOnlyAtNoDifferenceAndThenLocksItsLines) {
  ServiceProcess s;
  Books b = open(s, "recon@example.com");
  json bank = b.bankAccount();
  const std::int64_t fees = b.account("6700", "Bank Charges", "expense");
  const std::int64_t sales = b.account("4900", "Cash Sales", "revenue");
  // The two March lines come to 2000.00 - 150.00 = 1850.00, the closing balance given below. The
  // April line lies after the statement date and serves for the next statement.
  auto ids = b.lines(bank, {{{"line_date", "2026-03-03"}, {"amount", "2000.00"}, {"description", "Cash sale"}},
                            {{"line_date", "2026-03-20"}, {"amount", "-150.00"}, {"description", "Fee"}},
                            {{"line_date", "2026-04-02"}, {"amount", "-40.00"}, {"description", "Fee April"}}});
  // The lines are allocated first, so that each has a ledger transaction; the reversal near the
  // end needs the fee's.
  for (auto [line, account] :
       std::vector<std::pair<std::int64_t, std::int64_t>>{{ids[0], sales}, {ids[1], fees}, {ids[2], fees}}) {
    auto r = s.post(b.base() + "/bank-lines/" + std::to_string(line) + "/allocate", {{"account_id", account}}, b.token);
    ASSERT_EQ(r.status, 200) << r.raw;
  }

  auto started = s.post(b.bankPath(bank) + "/reconciliations",
                        {{"statement_date", "2026-03-31"}, {"closing_balance", "1850.00"}}, b.token);
  ASSERT_EQ(started.status, 201) << started.raw;
  json view = started.body["data"];
  const std::string rec = b.base() + "/bank-reconciliations/" + view["reconciliation"]["id"].dump();
  ASSERT_EQ(view["lines"].size(), 2U) << "the April line is after the statement date";
  // The difference is the opening balance plus the ticked lines, less the closing balance. With
  // nothing ticked that is 0 + 0 - 1850.00.
  EXPECT_EQ(view["summary"]["difference"], "-1850.00");
  EXPECT_EQ(s.post(b.bankPath(bank) + "/reconciliations", {{"statement_date", "2026-03-31"}, {"closing_balance", "0"}},
                   b.token)
                .status,
            409)
      << "one in progress per account";

  // Reads the reconciliation's version just before ticking, because an earlier tick has moved it
  // on and an old one would be refused. Returns the fresh view, from which the callers take the
  // next version and the difference.
  auto tick = [&](const json& lineIds) {
    auto current = s.get(rec, b.token).body["data"]["reconciliation"]["version"];
    auto r = s.post(rec + "/ticks", {{"line_ids", lineIds}, {"ticked", true}, {"version", current}}, b.token);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"];
  };
  // Ticks the cash sale: 2000.00 - 1850.00 leaves 150.00, the size of the fee that is not ticked
  // yet.
  view = tick(json::array({view["lines"][0]["id"]}));
  EXPECT_EQ(view["summary"]["difference"], "150.00");
  // The version from the start is out of date since the tick. The difference is not zero either,
  // yet the answer is 409 and not 422, so the version is judged first.
  EXPECT_EQ(s.post(rec + "/finish", {{"version", started.body["data"]["reconciliation"]["version"]}}, b.token).status,
            409)
      << "a save from a stale copy";
  // With the current version the difference is the only obstacle left, and the status changes to
  // 422.
  auto refused = s.post(rec + "/finish", {{"version", view["reconciliation"]["version"]}}, b.token);
  EXPECT_EQ(refused.status, 422) << refused.raw;
  EXPECT_NE(refused.raw.find("150.00"), std::string::npos) << "names the difference";

  // Ticking the fee takes off the remaining 150.00, so the reconciliation can be finished.
  view = tick(json::array({view["lines"][1]["id"]}));
  EXPECT_EQ(view["summary"]["difference"], "0.00");
  auto finished = s.post(rec + "/finish", {{"version", view["reconciliation"]["version"]}}, b.token);
  ASSERT_EQ(finished.status, 200) << finished.raw;
  EXPECT_EQ(finished.body["data"]["reconciliation"]["status"], "finished");
  EXPECT_EQ(s.get(b.bankPath(bank), b.token).body["data"]["bank_account"]["last_reconciled_date"], "2026-03-31");

  // The unreconciled items as at the end of April: the April fee only.
  auto report = s.get(b.bankPath(bank) + "/unreconciled?as_at=2026-04-30", b.token);
  ASSERT_EQ(report.status, 200) << report.raw;
  // The March lines are dated before the end of April too, but they are reconciled and so no
  // longer listed.
  EXPECT_EQ(report.body["data"]["lines"].size(), 1U);
  EXPECT_EQ(report.body["data"]["totals"]["net"], "-40.00");
  auto csv = s.get(b.bankPath(bank) + "/unreconciled?as_at=2026-04-30&format=csv", b.token);
  EXPECT_NE(csv.raw.find("Fee April"), std::string::npos);

  // A reconciled line's transaction is locked until the reconciliation is undone.
  const std::string tx = b.books() + "/transactions/" + view["lines"][1]["transaction_id"].dump();
  auto locked = s.post(tx + "/reverse", {{"transaction_date", "2026-04-05"}}, b.token);
  EXPECT_EQ(locked.status, 409) << locked.raw;
  // The next statement opens at the reconciled balance.
  auto next = s.post(b.bankPath(bank) + "/reconciliations",
                     {{"statement_date", "2026-04-30"}, {"closing_balance", "1810.00"}}, b.token);
  ASSERT_EQ(next.status, 201) << next.raw;
  // The finished statement's closing balance of 1850.00 is carried over. With the April fee it
  // leads to the closing balance given here: 1850.00 - 40.00 = 1810.00.
  EXPECT_EQ(next.body["data"]["summary"]["opening"], "1850.00");
  EXPECT_EQ(next.body["data"]["lines"].size(), 1U);
  // Undo only the latest finished one, and only once nothing is in progress.
  EXPECT_EQ(s.post(rec + "/undo", json::object(), b.token).status, 409);
  const std::string nextRec = b.base() + "/bank-reconciliations/" + next.body["data"]["reconciliation"]["id"].dump();
  // Undoing a reconciliation in progress removes the obstacle that made the undo of the finished
  // one fail just above.
  ASSERT_EQ(s.post(nextRec + "/undo", json::object(), b.token).status, 200) << "cancels the open one";
  auto undone = s.post(rec + "/undo", json::object(), b.token);
  ASSERT_EQ(undone.status, 200) << undone.raw;
  // No finished reconciliation remains for the account, so the date goes back to null and not to
  // some earlier statement.
  EXPECT_TRUE(s.get(b.bankPath(bank), b.token).body["data"]["bank_account"]["last_reconciled_date"].is_null());
  // The very request that was refused with 409 now succeeds: the lock came from the reconciliation
  // and went with it.
  EXPECT_EQ(s.post(tx + "/reverse", {{"transaction_date", "2026-04-05"}}, b.token).status, 201);
}

}  // namespace
}  // namespace vessra::test
