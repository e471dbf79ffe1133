// Aged debtors and client statements over HTTP: one seeded business whose open balances fall in
// every kind of bucket on a fixed date, the drill-down, both statement types, the PDF, the mail
// and "send to everyone owing".
#include <fstream>

#include "support/fixture.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

// Drives the aged debtors report, client statements, their PDF and their mailing through the HTTP
// interface. Each test starts its own service process and calls seed, which registers an owner and
// posts clients, invoices and payments through the same interface. The returned Seeded carries the
// token and paths the test then uses. Nearly all requests fix the date at 2026-06-30, so the
// expected amounts follow from the seed data and not from the day the tests run. Changing one
// seeded invoice shifts totals in all three tests.
class CustomerStatementsTest : public ServiceTest {};

// What a test needs after seeding. The ids are kept as text because they are pasted into paths,
// and base already holds the portfolio's path prefix. The member order matters, since seed fills
// the struct by position.
struct Seeded {
  std::string token, base, owing, noEmail;
};

// Ageing on 2026-06-30 (tax 0%, so totals are the prices):
//   A1 due 2026-07-15, R 1 000, R 400 paid on 2026-07-05 (after the date)  -> current  1 000.00
//   A2 due 2026-06-15, R 200, R 50 paid on 2026-06-20 (15 days late)       -> 1-30       150.00
//   A3 due 2026-05-01, R 300 (60 days late, the bucket's last day)         -> 31-60      300.00
//   A4 due 2026-01-01, R 80 (180 days late)                                -> 120+        80.00
//   A5 a draft, A6 issued after the date: not owed on it
//   B1 (client without e-mail) due 2026-06-30, R 50                        -> current     50.00
Seeded seed(ServiceProcess& s) {
  // The company name given here becomes the portfolio name, which the PDF and the mail subject are
  // later checked for.
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  // The client ids start out empty and are filled in below, once the clients exist. The lambdas
  // capture b by reference, so b must be declared before them.
  Seeded b{accessToken(owner), "/portfolios/" + owner["portfolio"]["id"].dump(), "", ""};
  // Posts one client and returns its id as JSON text, which for a number is just its digits. The
  // check is an EXPECT because gtest's ASSERT macros return without a value and would not compile
  // in a lambda that returns one.
  auto client = [&](json body) {
    auto r = s.post(b.base + "/clients", body, b.token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["client"]["id"].dump();
  };
  b.owing = client({{"first_name", "Thandi"}, {"last_name", "Mokoena"}, {"email", "thandi@example.co.za"}});
  // With no first or last name, the company becomes the client's display name in the reports.
  // Leaving out the e-mail address is what makes this client the refused and skipped one in the
  // mail test.
  b.noEmail = client({{"company", "Silent Traders"}});
  // Posts an invoice with a single line of quantity 1 at zero tax, so its total equals price. It
  // returns the invoice id so that a payment can be recorded against it.
  auto invoice = [&](const std::string& clientId, const std::string& number, const std::string& status,
                     const std::string& issued, const std::string& due, int price) {
    auto r = s.post(b.base + "/invoices",
                    {{"client_id", std::stoll(clientId)},
                     {"invoice_number", number},
                     {"status", status},
                     {"issue_date", issued},
                     {"due_date", due},
                     {"tax_rate", 0},
                     {"items", {{{"description", "Work"}, {"quantity", 1}, {"unit_price", price}}}}},
                    b.token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["invoice"]["id"].dump();
  };
  // Records a part payment on an invoice. The payment date decides whether a report for a given
  // day counts it, so it is passed explicitly and not left to today's date.
  auto pay = [&](const std::string& invoiceId, const std::string& amount, const std::string& date) {
    auto r = s.post(b.base + "/invoices/" + invoiceId + "/record-payment",
                    {{"amount", amount}, {"payment_date", date}, {"payment_method", "eft"}}, b.token);
    EXPECT_EQ(r.status, 200) << r.raw;
  };
  // The payment falls five days after the reporting date, so on 2026-06-30 the full 1000 is still
  // open. Dating it in June would lower the expected balance to 600.
  pay(invoice(b.owing, "A1", "sent", "2026-06-01", "2026-07-15", 1000), "400.00", "2026-07-05");
  // This payment is before the reporting date and does count: 200 less 50 leaves 150. It also
  // falls inside June, so it becomes the second line of the activity statement.
  pay(invoice(b.owing, "A2", "sent", "2026-05-16", "2026-06-15", 200), "50.00", "2026-06-20");
  invoice(b.owing, "A3", "sent", "2026-04-01", "2026-05-01", 300);
  invoice(b.owing, "A4", "sent", "2025-12-01", "2026-01-01", 80);
  invoice(b.owing, "A5", "draft", "2025-12-01", "2026-01-01", 500);
  invoice(b.owing, "A6", "sent", "2026-07-10", "2026-07-20", 700);
  // Due on the reporting date itself, so it is zero days late and still belongs to the current
  // bucket. It raises that bucket from 1000 to 1050 across both clients.
  invoice(b.noEmail, "B1", "sent", "2026-06-01", "2026-06-30", 50);
  return b;
}

// Turns PDF bytes into searchable text by writing them to a file and reading what the pdftotext
// program prints. That program must be installed. If the conversion fails, the text stays empty
// and the callers' searches fail.
std::string pdfText(const ServiceProcess& s, const std::string& bytes) {
  // The name is fixed, so each call in the same service folder overwrites the previous file. The
  // text is returned as a string and does not depend on the file afterwards.
  auto file = s.folder() / "statement.pdf";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before pdftotext opens it. Binary mode keeps the bytes unchanged.
  std::ofstream(file, std::ios::binary) << bytes;
  std::string out;
  // The final dash sends the text to standard output, where the pipe picks it up. The layout
  // option keeps the columns of the page side by side.
  FILE* pipe = popen(("pdftotext -layout '" + file.string() + "' -").c_str(), "r");
  char buf[4096];
  while (pipe && fgets(buf, sizeof buf, pipe)) out += buf;
  // Closing waits for the child process to end. It is skipped when the pipe could not be opened.
  if (pipe) pclose(pipe);
  return out;
}

TEST_F(CustomerStatementsTest, AgedDebtorsBucketEachOpenBalanceByDaysPastDue) {
  ServiceProcess s;
  Seeded b = seed(s);
  auto r = s.get(b.base + "/report/aged-debtors?as_of=2026-06-30", b.token);
  ASSERT_EQ(r.status, 200) << r.raw;
  json report = r.body["data"]["report"];
  // The whole object is compared, so a missing, extra or renamed bucket fails as well as a wrong
  // amount. The total is 1050 + 150 + 300 + 80 = 1580.
  EXPECT_EQ(report["totals"], json({{"current", "1050.00"},
                                    {"days_1_30", "150.00"},
                                    {"days_31_60", "300.00"},
                                    {"days_61_90", "0.00"},
                                    {"days_91_120", "0.00"},
                                    {"days_over_120", "80.00"},
                                    {"total", "1580.00"}}));
  ASSERT_EQ(report["clients"].size(), 2u);
  EXPECT_EQ(report["clients"][0]["name"], "Thandi Mokoena");  // largest balance first
  // A1 to A4 count. The draft A5 and A6, issued on 2026-07-10, do not.
  EXPECT_EQ(report["clients"][0]["invoice_count"], 4);
  // The client's share is 1000 + 150 + 300 + 80 = 1530, which leaves 50 of the 1580 for the other
  // client.
  EXPECT_EQ(report["clients"][0]["buckets"]["total"], "1530.00");
  EXPECT_EQ(report["clients"][1]["name"], "Silent Traders");

  // The drill-down lists the client's open invoices, oldest due first, a page at a time.
  auto page1 = s.get(b.base + "/report/aged-debtors/" + b.owing + "?as_of=2026-06-30&per_page=3", b.token);
  ASSERT_EQ(page1.status, 200) << page1.raw;
  json debtor = page1.body["data"]["debtor"];
  // The pagination total counts all open invoices, not the three on this page.
  EXPECT_EQ(debtor["pagination"]["total"], 4);
  ASSERT_EQ(debtor["invoices"].size(), 3u);
  EXPECT_EQ(debtor["invoices"][0]["invoice_number"], "A4");
  // From 2026-01-01 to 2026-06-30 is 30 + 28 + 31 + 30 + 31 + 30 = 180 days.
  EXPECT_EQ(debtor["invoices"][0]["days_past_due"], 180);
  // A3 is exactly 60 days late, so this fixes the upper edge of the bucket as inclusive.
  EXPECT_EQ(debtor["invoices"][1]["bucket"], "days_31_60");
  EXPECT_EQ(debtor["invoices"][2]["balance_due"], "150.00");
  auto page2 = s.get(b.base + "/report/aged-debtors/" + b.owing + "?as_of=2026-06-30&per_page=3&page=2", b.token);
  // Four invoices at three a page leave one for the second page: A1, which has the latest due
  // date.
  ASSERT_EQ(page2.body["data"]["debtor"]["invoices"].size(), 1u);
  EXPECT_EQ(page2.body["data"]["debtor"]["invoices"][0]["invoice_number"], "A1");
  EXPECT_EQ(page2.body["data"]["debtor"]["invoices"][0]["balance_due"], "1000.00");  // paid after the date

  // February has no 30th, so the date must be refused and not rolled over into March.
  EXPECT_EQ(s.get(b.base + "/report/aged-debtors?as_of=2026-02-30", b.token).status, 422);
}

TEST_F(CustomerStatementsTest, StatementsShowOpenItemsOrThePeriodsActivityWithTheirAgeing) {
  ServiceProcess s;
  Seeded b = seed(s);
  const std::string path = b.base + "/clients/" + b.owing + "/statement";
  auto open = s.get(path + "?type=open_item&to=2026-06-30", b.token);
  ASSERT_EQ(open.status, 200) << open.raw;
  // The open item statement lists the same four invoices as the drill-down, and its amount due
  // must match the client's 1530 in the aged debtors report.
  EXPECT_EQ(open.body["data"]["statement"]["open_items"].size(), 4u);
  EXPECT_EQ(open.body["data"]["statement"]["amount_due"], "1530.00");
  EXPECT_EQ(open.body["data"]["statement"]["ageing"]["days_over_120"], "80.00");

  // Brought forward on 2026-05-31: A2 200 + A3 300 + A4 80 = 580; then A1 +1 000, A2's payment -50.
  auto activity = s.get(path + "?type=activity&from=2026-06-01&to=2026-06-30", b.token);
  ASSERT_EQ(activity.status, 200) << activity.raw;
  json st = activity.body["data"]["statement"];
  EXPECT_EQ(st["opening_balance"], "580.00");
  // Only two things happen to this client in June: A1 is issued on the 1st and A2 is part paid on
  // the 20th. A1's own payment falls in July and stays out.
  ASSERT_EQ(st["lines"].size(), 2u);
  // The running balance starts from the opening one: 580 + 1000 = 1580. The issue date equals the
  // first day of the period, so that day is included.
  EXPECT_EQ(st["lines"][0], json({{"date", "2026-06-01"},
                                  {"kind", "invoice"},
                                  {"reference", "A1"},
                                  {"debit", "1000.00"},
                                  {"credit", "0.00"},
                                  {"balance", "1580.00"}}));
  EXPECT_EQ(st["lines"][1]["balance"], "1530.00");
  EXPECT_EQ(st["amount_due"], "1530.00");  // the closing balance is what the ageing says is owed

  // In turn these are an unknown type, a period that ends before it starts, and a month that does
  // not exist.
  for (const char* bad : {"?type=monthly", "?type=activity&from=2026-07-01&to=2026-06-01", "?to=2026-13-01"})
    EXPECT_EQ(s.get(path + bad, b.token).status, 422) << bad;

  auto pdf = s.get(path + "/pdf?to=2026-06-30", b.token);
  ASSERT_EQ(pdf.status, 200) << pdf.raw.substr(0, 200);
  EXPECT_EQ(pdf.contentType, "application/pdf");
  std::string text = pdfText(s, pdf.raw);
  // The PDF writes money with a space between thousands and a decimal comma, unlike the plain
  // 1530.00 of the JSON replies. The amounts are the four bucket values and their total.
  for (const char* expected : {"Statement", "Owner Co", "Thandi Mokoena", "A4", "Current", "1-30 days", "31-60 days",
                               "120+ days", "R 1 000,00", "R 150,00", "R 300,00", "R 80,00", "R 1 530,00"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST_F(CustomerStatementsTest, StatementsGoByMailToOneClientOrEveryoneOwing) {
  ServiceProcess s;
  Seeded b = seed(s);
  // The statement runs up to the date in the body, which also ends up in the attachment's file
  // name.
  auto one = s.post(b.base + "/clients/" + b.owing + "/statement/email", {{"to", "2026-06-30"}}, b.token);
  ASSERT_EQ(one.status, 200) << one.raw;
  auto mails = outboxMessagesTo(s, "thandi@example.co.za");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].find("Statement of account from Owner Co"), std::string::npos);
  // The file name joins the client's names with a hyphen and ends in the statement date. Reading
  // the amount from the attached PDF shows that the mailed document carries the same 1530.
  std::string attached = attachment(mails[0], "statement_Thandi-Mokoena_2026-06-30.pdf");
  EXPECT_NE(pdfText(s, attached).find("R 1 530,00"), std::string::npos);

  // A client without an address is refused by name, and nothing is sent.
  auto none = s.post(b.base + "/clients/" + b.noEmail + "/statement/email", json::object(), b.token);
  EXPECT_EQ(none.status, 422) << none.raw;

  auto all = s.post(b.base + "/statements/send", {{"to", "2026-06-30"}}, b.token);
  ASSERT_EQ(all.status, 200) << all.raw;
  // Both clients owe something on this date, but only one has an address. The other must be
  // reported as skipped without failing the whole request.
  EXPECT_EQ(all.body["data"]["sent"].size(), 1u);
  ASSERT_EQ(all.body["data"]["skipped"].size(), 1u);
  EXPECT_EQ(all.body["data"]["skipped"][0]["name"], "Silent Traders");
  // The outbox keeps earlier messages, so this is one from the single mailing plus one from the
  // bulk run.
  EXPECT_EQ(outboxMessagesTo(s, "thandi@example.co.za").size(), 2u);
}

}  // namespace
}  // namespace vessra::test
