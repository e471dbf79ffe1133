// What the sales pages must keep straight: one numbering per business that never hands a
// number out twice, payments reversed rather than deleted, clients with history archived,
// due dates by the client's terms and one "outstanding" figure everywhere.
#include <cstdio>
#include <fstream>

#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Exercises the rules that keep a business's sales records consistent: numbering, payment terms,
// reversals, client credit and the amounts still owed. business registers an owner with one client
// and invoiceBody gives an untaxed invoice already marked sent, so a test can go straight to
// paying, reversing or deleting it. Most checks act through one endpoint and read the result
// through another, because the same balance must appear wherever it is shown. Settings and records
// are edited with the version last read, and a stale one is expected to be refused.
class SalesBooksTest : public ServiceTest {};

// Text in a PDF is usually compressed, so searching the raw bytes would not do; pdftotext has to
// be installed. If it cannot be run the result is empty, and the caller's search fails with that
// empty text shown.
std::string pdfText(ServiceProcess& s, const std::string& bytes) {
  auto file = s.folder() / "document.pdf";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the command reads it. Binary mode keeps the bytes unchanged.
  std::ofstream(file, std::ios::binary) << bytes;
  // The final "-" sends the text to standard output, where the pipe picks it up, and -layout keeps
  // words that share a printed line together. The address check relies on that.
  std::string out, command = "pdftotext -layout '" + file.string() + "' -";
  FILE* pipe = popen(command.c_str(), "r");
  char buf[4096];
  while (pipe && fgets(buf, sizeof buf, pipe)) out += buf;
  if (pipe) pclose(pipe);
  return out;
}

struct Business {
  std::string token, base, client;
};

// The terms are the days the client has to pay, 30 unless a test says otherwise; due dates are
// derived from them.
Business business(ServiceProcess& s, int paymentTerms = 30) {
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  Business b{accessToken(owner), "/portfolios/" + owner["portfolio"]["id"].dump(), ""};
  auto c = s.post(b.base + "/clients", {{"company", "Mokoena Holdings"}, {"payment_terms", paymentTerms}}, b.token);
  b.client = c.body["data"]["client"]["id"].dump();
  return b;
}

// The number and the due date are left out on purpose, so that the service has to supply them.
// There is no tax rate either, so the total equals the unit price.
json invoiceBody(const Business& b, const std::string& total = "1000.00") {
  return {{"client_id", std::stoll(b.client)},
          {"status", "sent"},
          {"issue_date", "2026-03-01"},
          {"items", {{{"description", "Bookkeeping"}, {"quantity", 1}, {"unit_price", total}}}}};
}

// Walks one series through its cases in turn. The expected numbers build on each other, so a step
// added in the middle shifts those after it.
TEST_F(SalesBooksTest, InvoiceNumbersComeFromTheSeriesAndAreNeverReused) {
  ServiceProcess s;
  Business b = business(s);
  auto numbering = s.get(b.base + "/invoice-numbering", b.token);
  // Looking at the proposed number does not use it up: the first invoice below still gets
  // INV-000001.
  EXPECT_EQ(numbering.body["data"]["series"]["proposed_number"], "INV-000001");

  auto first = s.post(b.base + "/invoices", invoiceBody(b), b.token);
  ASSERT_EQ(first.status, 201) << first.raw;
  EXPECT_EQ(first.body["data"]["invoice"]["invoice_number"], "INV-000001");
  // A deleted draft's number stays used.
  ASSERT_EQ(s.del(b.base + "/invoices/" + first.body["data"]["invoice"]["id"].dump(), b.token).status, 200);
  // No invoice is left at this point, so a number worked out from the stored invoices would start
  // at 1 again. Getting 2 shows that the series keeps its own count.
  auto second = s.post(b.base + "/invoices", invoiceBody(b), b.token);
  EXPECT_EQ(second.body["data"]["invoice"]["invoice_number"], "INV-000002");

  // A number typed by hand is kept, refused when in use, and the series moves past it.
  json typed = invoiceBody(b);
  typed["invoice_number"] = "INV-000005";
  EXPECT_EQ(s.post(b.base + "/invoices", typed, b.token).status, 201);
  // The same body sent twice: the first keeps the typed number, the second finds it in use and
  // conflicts.
  EXPECT_EQ(s.post(b.base + "/invoices", typed, b.token).status, 409);
  // The series stood at 3 and goes on from 6, leaving 3 and 4 unused.
  EXPECT_EQ(s.post(b.base + "/invoices", invoiceBody(b), b.token).body["data"]["invoice"]["invoice_number"],
            "INV-000006");

  // A new prefix and a higher next number; a lower one would hand out old numbers and is refused.
  json series = s.get(b.base + "/invoice-numbering", b.token).body["data"]["series"];
  // The series has reached 7 by now. The version is current, so the 422 is about the number 3 and
  // not about a stale copy.
  auto lowered = s.patch(b.base + "/invoice-numbering", {{"next_number", 3}, {"version", series["version"]}}, b.token);
  EXPECT_EQ(lowered.status, 422) << lowered.raw;
  // The refused change did not move the version, so the one read before still holds here. After
  // this change it is out of date, which the last check uses.
  auto changed = s.patch(b.base + "/invoice-numbering",
                         {{"prefix", "2026/"}, {"next_number", 100}, {"version", series["version"]}}, b.token);
  ASSERT_EQ(changed.status, 200) << changed.raw;
  // The number is padded to six digits behind the new prefix: 100 becomes 000100.
  EXPECT_EQ(changed.body["data"]["series"]["proposed_number"], "2026/000100");
  EXPECT_EQ(s.post(b.base + "/invoices", invoiceBody(b), b.token).body["data"]["invoice"]["invoice_number"],
            "2026/000100");
  // The editor's copy from before is stale.
  EXPECT_EQ(s.patch(b.base + "/invoice-numbering", {{"prefix", "X"}, {"version", series["version"]}}, b.token).status,
            409);
}

// Compares an invoice created directly with one converted from a quote. Both must end up with the
// business's terms and a due date nobody typed in.
TEST_F(SalesBooksTest, NewAndConvertedInvoicesAreDueByTheClientsTermsWithTheBusinessTerms) {
  ServiceProcess s;
  Business b = business(s, 30);
  json series = s.get(b.base + "/invoice-numbering", b.token).body["data"]["series"];
  ASSERT_EQ(s.patch(b.base + "/invoice-numbering",
                    {{"default_terms", "EFT within 30 days"}, {"version", series["version"]}}, b.token)
                .status,
            200);
  auto invoice = s.post(b.base + "/invoices", invoiceBody(b), b.token).body["data"]["invoice"];
  EXPECT_EQ(invoice["due_date"], "2026-03-31");  // 1 March + 30 days
  EXPECT_EQ(invoice["terms"], "EFT within 30 days");

  // The address is added only now, for the PDF check below. The version is read within the same
  // request body, so it is the latest one.
  ASSERT_EQ(s.patch(b.base + "/clients/" + b.client,
                    {{"address", "12 Loop Street"},
                     {"city", "Cape Town"},
                     {"state", "Western Cape"},
                     {"zip_code", "8001"},
                     {"version", s.get(b.base + "/clients/" + b.client, b.token).body["data"]["client"]["version"]}},
                    b.token)
                .status,
            200);
  // The quote has terms of its own that speak of the offer. They must not travel to the invoice,
  // which is why they differ from the business's terms.
  auto quote = s.post(b.base + "/quotes",
                      {{"client_id", std::stoll(b.client)},
                       {"expiry_date", "2099-12-31"},
                       {"terms", "Valid for 14 days"},
                       {"items", {{{"description", "Audit"}, {"quantity", 1}, {"unit_price", 500}}}}},
                      b.token);
  ASSERT_EQ(quote.status, 201) << quote.raw;
  EXPECT_EQ(quote.body["data"]["quote"]["quote_number"], "QUO-000001");
  // The quote's PDF carries the client's address.
  auto pdf = s.get(b.base + "/quotes/" + quote.body["data"]["quote"]["id"].dump() + "/pdf", b.token);
  ASSERT_EQ(pdf.status, 200);
  std::string text = pdfText(s, pdf.raw);
  EXPECT_NE(text.find("12 Loop Street"), std::string::npos) << text;
  // Province and postal code have to stand side by side on one line, not merely both appear.
  EXPECT_NE(text.find("Western Cape 8001"), std::string::npos) << text;
  auto converted =
      s.post(b.base + "/quotes/" + quote.body["data"]["quote"]["id"].dump() + "/convert-to-invoice", {}, b.token);
  ASSERT_LT(converted.status, 300) << converted.raw;
  auto made =
      s.get(b.base + "/invoices/" + converted.body["data"]["invoice_id"].dump(), b.token).body["data"]["invoice"];
  // Converted invoices draw from the same series as those created directly, so this one follows
  // INV-000001 made above.
  EXPECT_EQ(made["invoice_number"], "INV-000002");
  EXPECT_EQ(made["terms"], "EFT within 30 days");
  // No date was given for the conversion, so the two dates are compared with each other and not
  // with a fixed day.
  EXPECT_NE(made["due_date"], made["issue_date"]);
}

// Takes one invoice through payment, refused reversals, a reversal and a second payment. The
// reversal has to leave the original payment in the list and still free its amount.
TEST_F(SalesBooksTest, AReversedPaymentReopensTheBalanceAndKeepsItsRecord) {
  ServiceProcess s;
  Business b = business(s);
  auto invoice = s.post(b.base + "/invoices", invoiceBody(b), b.token).body["data"]["invoice"];
  std::string path = b.base + "/invoices/" + invoice["id"].dump();
  // Pending and overdue follow from payments and dates: choosing them is refused, not ignored.
  for (const char* status : {"pending", "overdue"})
    EXPECT_EQ(s.patch(path, {{"status", status}, {"version", invoice["version"]}}, b.token).status, 422) << status;
  auto paid = s.post(path + "/record-payment",
                     {{"amount", "1000.00"}, {"payment_date", "2026-03-10"}, {"payment_method", "eft"}}, b.token);
  EXPECT_EQ(paid.body["data"]["invoice"]["status"], "paid");
  EXPECT_EQ(paid.body["data"]["invoice"]["paid_at"], "2026-03-10");  // the payment's date, not the recording's
  // The id is needed for the path of the reversal; it is read from the invoice, where the payment
  // is listed.
  auto payment = s.get(path, b.token).body["data"]["invoice"]["payments"][0];
  std::string reverse = path + "/payments/" + payment["id"].dump() + "/reverse";

  EXPECT_EQ(s.post(reverse, {{"reason", ""}}, b.token).status, 422);
  // The payment is dated 10 March and cannot be reversed the day before. Both refusals leave it
  // untouched, or the valid reversal that follows would fail.
  EXPECT_EQ(s.post(reverse, {{"reason", "Bounced"}, {"reversal_date", "2026-03-09"}}, b.token).status, 422);
  auto reversed = s.post(reverse, {{"reason", "Cheque bounced"}, {"reversal_date", "2026-03-12"}}, b.token);
  ASSERT_EQ(reversed.status, 200) << reversed.raw;
  // The stored status is checked because the displayed one follows the calendar: with 30 days from
  // 1 March the invoice is due on 31 March 2026 and can read as overdue after that.
  EXPECT_EQ(reversed.body["data"]["invoice"]["stored_status"], "sent");
  EXPECT_EQ(reversed.body["data"]["invoice"]["balance_due"], "1000.00");
  EXPECT_TRUE(reversed.body["data"]["invoice"]["paid_at"].is_null());
  // A second reversal would free the same amount twice, so it conflicts even with a valid reason.
  EXPECT_EQ(s.post(reverse, {{"reason", "Again"}}, b.token).status, 409);

  auto kept = s.get(path, b.token).body["data"]["invoice"]["payments"];
  // Still one entry: the reversal is kept on the payment itself, with its reason, and not as a
  // payment of its own.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0]["reversed"].get<bool>());
  EXPECT_EQ(kept[0]["reversal"]["reason"], "Cheque bounced");
  // The balance can be paid again, and a payment of another invoice is not found on this one.
  EXPECT_EQ(s.post(path + "/record-payment", {{"amount", "1000.00"}}, b.token).status, 200);
  auto other = s.post(b.base + "/invoices", invoiceBody(b), b.token).body["data"]["invoice"];
  // The payment exists in the same business, but the path names another invoice. It has been
  // reversed already, so 404 in place of 409 shows that it is not even looked at under this one.
  EXPECT_EQ(s.post(b.base + "/invoices/" + other["id"].dump() + "/payments/" + payment["id"].dump() + "/reverse",
                   {{"reason", "Wrong invoice"}}, b.token)
                .status,
            404);
}

// The gateway is set up as active and default first, so that the refusal comes from the invoice
// being a draft and not from having no way to pay.
TEST_F(SalesBooksTest, ADraftsPublicLinkTakesNoMoney) {
  ServiceProcess s;
  Business b = business(s);
  auto gateway = s.post(b.base + "/payment-gateways",
                        {{"gateway_type", "payfast"},
                         {"gateway_name", "Payfast"},
                         {"merchant_id", "10000100"},
                         {"merchant_key", "46f0cd694581a"},
                         {"passphrase", "jt7NOE43FZPn"},
                         {"is_active", true},
                         {"is_default", true}},
                        b.token);
  ASSERT_LT(gateway.status, 300) << gateway.raw;
  json draft = invoiceBody(b);
  draft["status"] = "draft";
  auto invoice = s.post(b.base + "/invoices", draft, b.token).body["data"]["invoice"];
  // No access token is sent: the invoice's public token is enough to reach this endpoint, which is
  // why the draft must be stopped here.
  auto start = s.post("/public/invoices/payment-session?token=" + invoice["public_token"].get<std::string>(),
                      {{"gateway_id", gateway.body["data"]["gateway"]["id"]}, {"amount", "100.00"}});
  EXPECT_EQ(start.status, 409) << start.raw;
}

// Credit goes full circle: 300.00 added, all of it applied to an invoice, and 300.00 back after
// the reversal.
TEST_F(SalesBooksTest, ReversedCreditGoesBackToTheClient) {
  ServiceProcess s;
  Business b = business(s);
  std::string credits = b.base + "/clients/" + b.client + "/credits";
  ASSERT_EQ(s.post(credits + "/add", {{"amount", "300.00"}, {"notes", "Prepaid"}}, b.token).status, 200);
  auto invoice = s.post(b.base + "/invoices", invoiceBody(b), b.token).body["data"]["invoice"];
  std::string path = b.base + "/invoices/" + invoice["id"].dump();
  ASSERT_EQ(s.post(path + "/apply-credit", {{"amount", "300.00"}}, b.token).status, 200);
  EXPECT_EQ(s.get(credits, b.token).body["data"]["balance"], "0.00");
  // Credit applied to an invoice is listed among its payments and is reversed by the same path as
  // money received.
  auto payment = s.get(path, b.token).body["data"]["invoice"]["payments"][0];
  ASSERT_EQ(
      s.post(path + "/payments/" + payment["id"].dump() + "/reverse", {{"reason", "Applied in error"}}, b.token).status,
      200);
  EXPECT_EQ(s.get(credits, b.token).body["data"]["balance"], "300.00");
}

// R 1 000 invoiced on 1 March; R 400 by EFT on 5 March, reversed on 6 March; R 100 of credit
// added and applied to the invoice today. Owed after each: 1000, 600, 1000, then 900 once the
// credit is added; applying it moves the client's own money and changes nothing.
TEST_F(SalesBooksTest, TheClientAccountListsEveryEntryWithARunningBalance) {
  // The entries are created in the order in which they are dated, the March ones first and the
  // credit today.
  ServiceProcess s;
  Business b = business(s);
  auto invoice = s.post(b.base + "/invoices", invoiceBody(b), b.token).body["data"]["invoice"];
  std::string path = b.base + "/invoices/" + invoice["id"].dump();
  ASSERT_EQ(s.post(path + "/record-payment", {{"amount", "400.00"}, {"payment_date", "2026-03-05"}}, b.token).status,
            200);
  // Read now, while this is the invoice's only payment, so index 0 cannot be another one.
  auto eft = s.get(path, b.token).body["data"]["invoice"]["payments"][0]["id"].dump();
  ASSERT_EQ(
      s.post(path + "/payments/" + eft + "/reverse", {{"reason", "Recalled"}, {"reversal_date", "2026-03-06"}}, b.token)
          .status,
      200);
  // The credit has to exist before it can be applied in the next request.
  ASSERT_EQ(s.post(b.base + "/clients/" + b.client + "/credits/add", {{"amount", "100.00"}}, b.token).status, 200);
  ASSERT_EQ(s.post(path + "/apply-credit", {{"amount", "100.00"}}, b.token).status, 200);

  auto account = s.get(b.base + "/clients/" + b.client + "/account", b.token);
  ASSERT_EQ(account.status, 200) << account.raw;
  std::vector<std::string> kinds, balances;
  for (const auto& e : account.body["data"]["entries"]) {
    kinds.push_back(e["kind"]);
    balances.push_back(e["balance"]);
  }
  // Applying credit shows up as two entries, a payment on the invoice and the credit used for it.
  // They cancel out, so the balance stays at 900.00 across both.
  EXPECT_EQ(kinds, (std::vector<std::string>{"invoice", "payment", "reversal", "credit", "payment", "credit"}));
  EXPECT_EQ(balances, (std::vector<std::string>{"1000.00", "600.00", "1000.00", "900.00", "900.00", "900.00"}));
  EXPECT_EQ(account.body["data"]["balance"], "900.00");
  // The invoice agrees with the account: 1000.00 less 100.00 of credit, with the reversed 400.00
  // counting for nothing.
  EXPECT_EQ(s.get(path, b.token).body["data"]["invoice"]["balance_due"], "900.00");
  // Pages on the service, each row keeping the balance counted from the first.
  auto second = s.get(b.base + "/clients/" + b.client + "/account?page=2&per_page=2", b.token).body["data"];
  ASSERT_EQ(second["entries"].size(), 2u);
  // Page 2 holds the third and fourth entries, and the third is the reversal. A balance started
  // afresh on each page would not give 1000.00 here. The total still counts all six.
  EXPECT_EQ(second["entries"][0]["balance"], "1000.00");
  EXPECT_EQ(second["total"], 6);
}

// Deleting is one request with two outcomes, told apart by the archived flag. What decides is
// whether the client has anything on record.
TEST_F(SalesBooksTest, AClientWithHistoryIsArchivedAndOneWithoutIsDeleted) {
  ServiceProcess s;
  Business b = business(s);
  std::string credits = b.base + "/clients/" + b.client + "/credits";
  ASSERT_EQ(s.post(credits + "/add", {{"amount", "50.00"}}, b.token).status, 200);
  ASSERT_EQ(s.post(b.base + "/invoices", invoiceBody(b), b.token).status, 201);

  auto removed = s.del(b.base + "/clients/" + b.client, b.token);
  ASSERT_EQ(removed.status, 200) << removed.raw;
  EXPECT_TRUE(removed.body["data"]["archived"].get<bool>());
  // The reply says why the client was kept, naming the one invoice, so a user can understand why
  // the entry is still there.
  EXPECT_NE(removed.body["data"]["reason"].get<std::string>().find("1 invoice"), std::string::npos);
  auto client = s.get(b.base + "/clients/" + b.client, b.token);
  ASSERT_EQ(client.status, 200);
  EXPECT_FALSE(client.body["data"]["client"]["is_active"].get<bool>());
  // Archiving does not touch the credit: the 50.00 is still on the client's account.
  EXPECT_EQ(s.get(credits, b.token).body["data"]["balance"], "50.00");
  EXPECT_EQ(s.get(b.base + "/clients?status=inactive", b.token).body["data"]["clients"].size(), 1u);

  // This client has no invoices and no credit, so it is removed for good and gives 404 afterwards,
  // where the archived one can still be read.
  auto fresh = s.post(b.base + "/clients", {{"company", "New Co"}}, b.token).body["data"]["client"]["id"].dump();
  auto deleted = s.del(b.base + "/clients/" + fresh, b.token);
  EXPECT_FALSE(deleted.body["data"]["archived"].get<bool>());
  EXPECT_EQ(s.get(b.base + "/clients/" + fresh, b.token).status, 404);
}

// Three issued invoices of R 1 000, R 500 and R 381; R 500 paid on the first, the second paid
// in full, R 200 of credit on the third; a draft of R 999 owes nothing. Open balances:
// 500 + 0 + 181 = R 681, everywhere.
TEST_F(SalesBooksTest, OutstandingIsTheSumOfOpenBalancesEverywhere) {
  ServiceProcess s;
  Business b = business(s);
  // Returns the invoice's path, so the payments below can be posted straight onto it.
  auto make = [&](const std::string& total, const std::string& status = "sent") {
    json body = invoiceBody(b, total);
    body["status"] = status;
    return b.base + "/invoices/" + s.post(b.base + "/invoices", body, b.token).body["data"]["invoice"]["id"].dump();
  };
  std::string first = make("1000.00"), second = make("500.00"), third = make("381.00");
  // The draft's path is not needed. It is there only to raise the totals if drafts were counted by
  // mistake.
  make("999.00", "draft");
  ASSERT_EQ(s.post(first + "/record-payment", {{"amount", "500.00"}}, b.token).status, 200);
  ASSERT_EQ(s.post(second + "/record-payment", {{"amount", "500.00"}}, b.token).status, 200);
  // The credit is used up completely by the third invoice, so none remains on the account to blur
  // the comparison.
  ASSERT_EQ(s.post(b.base + "/clients/" + b.client + "/credits/add", {{"amount", "200.00"}}, b.token).status, 200);
  ASSERT_EQ(s.post(third + "/apply-credit", {{"amount", "200.00"}}, b.token).status, 200);

  EXPECT_EQ(s.get(b.base + "/invoices/summary", b.token).body["data"]["summary"]["outstanding"], "681.00");
  json overview = s.get(b.base + "/clients/overview", b.token).body["data"]["overview"];
  EXPECT_EQ(overview["financials"]["outstanding_total"], "681.00");
  // "Top Clients" rows carry what the view shows beside the name.
  ASSERT_EQ(overview["top"]["clients"].size(), 1u);
  // 1000 + 500 + 381 = 1881.00: the paid amounts stay in the billed figure, while the draft of
  // 999.00 is left out.
  EXPECT_EQ(overview["top"]["clients"][0]["billed"], "1881.00");
  EXPECT_EQ(overview["top"]["clients"][0]["outstanding"], "681.00");
  // The third place that shows the figure. Anyone changing how a balance is worked out has to keep
  // the invoice summary, the client overview and this dashboard in step.
  EXPECT_EQ(s.get(b.base + "/dashboard/overview", b.token).body["data"]["dashboard"]["financials"]["outstanding_total"],
            "681.00");
}

}  // namespace
}  // namespace vessra::test
