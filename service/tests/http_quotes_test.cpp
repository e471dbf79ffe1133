// Quotes end to end at the service: figures in cents, clearing fields on edit, the lock once
// answered, the mail and its link, the public page that answers only on a confirmed POST and
// only once, one invoice per quote, the PDF, and the client page with credit that never goes
// below zero.
#include <chrono>
#include <fstream>
#include <thread>

#include "support/fixture.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

// Drives a running service over HTTP through the life of a quote: created, edited, mailed,
// answered by its recipient, converted to an invoice and printed as a PDF. Each test starts its
// own ServiceProcess, then shopFor registers an owner with one client, whose token and ids the
// later requests need. quoteBody gives each test the same figures, 115.01 with tax, so amounts can
// be followed from quote to invoice to client page. Owner calls carry the access token, while the
// public pages get only the quote's own token. Edits send the version they expect, so their order
// within a test matters.
class QuotesTest : public ServiceTest {};

// Ids are held as the text dump() gives, bare digits for a numeric id, ready to be joined into
// paths. Request bodies need numbers, so clientId goes back through std::stoll there.
struct Shop {
  std::string token, portfolio, base, clientId;
};

// The base path needs the portfolio id, which is known only after registration, so it is filled in
// a second step. The client gets an e-mail address because the mail tests look for messages sent
// to it.
Shop shopFor(ServiceProcess& s, const std::string& email) {
  json owner = registerUser(s, email, "Owner Co");
  Shop x{accessToken(owner), owner["portfolio"]["id"].dump(), "", ""};
  x.base = "/portfolios/" + x.portfolio + "/quotes";
  auto client =
      s.post("/portfolios/" + x.portfolio + "/clients",
             {{"first_name", "Thandi"}, {"company", "Mokoena Holdings"}, {"email", "thandi@example.co.za"}}, x.token);
  x.clientId = client.body["data"]["client"]["id"].dump();
  return x;
}

// The price is a string so that 33.335 reaches the service as written, not as the nearest binary
// fraction. The second item, with no description and a zero price, is a blank row that the service
// is expected to drop: only one item comes back.
json quoteBody(const Shop& x) {
  return {{"client_id", std::stoll(x.clientId)},
          {"issue_date", "2026-03-01"},
          {"expiry_date", "2099-03-08"},
          {"tax_rate", 15},
          {"notes", "Thanks"},
          {"items",
           {{{"description", "Design"}, {"quantity", 3}, {"unit_price", "33.335"}},
            {{"description", ""}, {"quantity", 1}, {"unit_price", 0}}}}};
}

// The values are joined without URL encoding, so they must not hold characters such as "&", "+" or
// "%".
std::string form(const std::string& token, const std::string& action) { return "token=" + token + "&action=" + action; }

// The one mail in the outbox (written just after the reply, so it is waited for).
std::string lastMail(ServiceProcess& s) {
  // Up to 100 looks with 50 ms between them give the mail about five seconds to appear. On a
  // timeout the text stays empty, and the caller's search for the link then fails.
  std::string mail;
  for (int attempt = 0; attempt < 100 && mail.empty(); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const auto& m : outboxMessages(s)) mail = m;
  }
  // The body is quoted-printable: join soft line breaks and decode "=3D".
  std::string text;
  // Each branch adds one less than the length it matched, as the loop's own ++i covers the last
  // character. "token=3Dab" thus becomes "token=ab". Without this a link broken over two lines
  // would not be found; other escapes are left as they are.
  for (std::size_t i = 0; i < mail.size(); ++i) {
    if (mail.compare(i, 3, "=\r\n") == 0) i += 2;
    else if (mail.compare(i, 2, "=\n") == 0) i += 1;
    else if (mail.compare(i, 3, "=3D") == 0) {
      text += '=';
      i += 2;
    } else text += mail[i];
  }
  return text;
}

// Creates a quote, clears fields with one edit, then sends bad edits. The last read shows that the
// figures of the good edit still stand.
TEST_F(QuotesTest, FiguresAreTheServicesAndAnEditCanClearFields) {
  ServiceProcess s;
  Shop x = shopFor(s, "owner@example.com");
  auto created = s.post(x.base + "?portfolio_id=" + x.portfolio, quoteBody(x), x.token);
  ASSERT_EQ(created.status, 201) << created.raw;
  json q = created.body["data"]["quote"];
  // 3 x 33.335 = 100.005 -> 100.01; 15 % -> 15.00 (half-up on 1500.15 cents).
  EXPECT_EQ(q["subtotal"], "100.01");
  EXPECT_EQ(q["tax_amount"], "15.00");
  EXPECT_EQ(q["total_amount"], "115.01");
  EXPECT_EQ(q["items"].size(), 1u);
  EXPECT_EQ(q["status"], "draft");
  EXPECT_EQ(q["quote_number"], "QUO-000001");
  EXPECT_EQ(created.body["data"]["quote_id"], q["id"]);
  EXPECT_FALSE(created.body["data"]["token"].get<std::string>().empty());
  std::string item = x.base + "/" + q["id"].dump();

  // Zero, an empty string and null are all values to store here, not fields left out. A new quote
  // has version 1, and this edit moves it to 2. The items go back just as the service returned
  // them, so its own output must be valid input.
  auto cleared = s.patch(
      item, {{"tax_rate", 0}, {"notes", ""}, {"expiry_date", nullptr}, {"items", q["items"]}, {"version", 1}}, x.token);
  ASSERT_EQ(cleared.status, 200) << cleared.raw;
  json c = cleared.body["data"]["quote"];
  EXPECT_EQ(c["tax_amount"], "0.00");
  // With the tax gone the total falls back to the subtotal: 115.01 - 15.00 = 100.01.
  EXPECT_EQ(c["total_amount"], "100.01");
  EXPECT_EQ(c["notes"], "");
  EXPECT_TRUE(c["expiry_date"].is_null());

  // Bad input is refused field by field and changes nothing.
  for (json bad : {json{{"tax_rate", "abc"}}, json{{"tax_rate", 101}}, json{{"items", "x"}},
                   json{{"items", {{{"description", ""}, {"unit_price", 5}}}}}, json{{"expiry_date", "2000-01-01"}},
                   json{{"client_id", 999999}}}) {
    // Version 2 is the current one, so a 422 comes from the bad field and not from a stale copy,
    // which would mix two reasons for refusal.
    bad["version"] = 2;
    EXPECT_EQ(s.patch(item, bad, x.token).status, 422) << bad.dump();
  }
  // The raw send is needed because this body is not JSON at all. It gives 400, where readable JSON
  // with a bad value gives 422.
  EXPECT_EQ(s.send("PATCH", item, "{not json", x.token).status, 400);
  EXPECT_EQ(s.get(item, x.token).body["data"]["quote"]["total_amount"], "100.01");
}

// Follows one quote from draft to sent to accepted. The stored status is read back after the
// harmless visit and after the second answer, because the replies alone would not show a change
// made behind them.
TEST_F(QuotesTest, TheLinkAsksFirstAnswersOnceAndLocksTheQuote) {
  ServiceProcess s;
  Shop x = shopFor(s, "owner@example.com");
  json q = s.post(x.base, quoteBody(x), x.token).body["data"]["quote"];
  std::string item = x.base + "/" + q["id"].dump();
  std::string token = q["token"];

  // Mailing is what moves the draft to "sent"; the client answers from that state.
  auto mailed = s.post(item + "/email?portfolio_id=" + x.portfolio, json::object(), x.token);
  ASSERT_EQ(mailed.status, 200) << mailed.raw;
  EXPECT_EQ(mailed.body["data"]["quote"]["status"], "sent");
  std::string mail = lastMail(s);
  EXPECT_NE(mail.find("/quotes/respond?token=" + token), std::string::npos) << mail;

  // Following the link (a person or a mail scanner) shows the quote and a form; nothing changes.
  auto page = s.get("/quotes/respond?token=" + token + "&action=accept");
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.raw.find("Confirm acceptance"), std::string::npos);
  EXPECT_NE(page.raw.find("Design"), std::string::npos);
  EXPECT_EQ(s.get(item, x.token).body["data"]["quote"]["status"], "sent");
  // An unknown token gets 404 on the page and on the form alike, so neither way in treats it as a
  // quote.
  EXPECT_EQ(s.get("/quotes/respond?token=nope").status, 404);
  EXPECT_EQ(s.send("POST", "/quotes/respond", form("nope", "accept"), "", "application/x-www-form-urlencoded").status,
            404);

  // The empty fourth argument means no access token is sent: the quote's token in the form is all
  // that the client has to show.
  auto accepted = s.send("POST", "/quotes/respond", form(token, "accept"), "", "application/x-www-form-urlencoded");
  ASSERT_EQ(accepted.status, 200) << accepted.raw;
  EXPECT_NE(accepted.raw.find("accepted"), std::string::npos);
  // A second answer, either way, changes nothing.
  auto again = s.send("POST", "/quotes/respond", form(token, "decline"), "", "application/x-www-form-urlencoded");
  // The opposite answer is the harder case, since repeating "accept" would leave the same status
  // even if it were stored again.
  EXPECT_EQ(again.status, 409);
  EXPECT_NE(again.raw.find("already been accepted"), std::string::npos);
  json stored = s.get(item, x.token).body["data"]["quote"];
  EXPECT_EQ(stored["status"], "accepted");

  // The edit carries the version just read, so the 409 cannot be blamed on a stale copy. The text
  // of the reply confirms that the lock is the reason.
  auto late = s.patch(item, {{"notes", "late change"}, {"version", stored["version"]}}, x.token);
  EXPECT_EQ(late.status, 409);
  EXPECT_NE(late.raw.find("Editing is disabled"), std::string::npos) << late.raw;
  EXPECT_EQ(s.post(item + "/send", json::object(), x.token).status, 409);
  EXPECT_EQ(s.get(x.base + "?status=accepted", x.token).body["data"]["total"], 1);
}

// The first conversion creates the invoice and answers 201; a repeat answers 200 with the same id.
// A client that lost the first reply can therefore ask again.
TEST_F(QuotesTest, ConvertingTwiceNamesTheSameInvoice) {
  ServiceProcess s;
  Shop x = shopFor(s, "owner@example.com");
  json q = s.post(x.base, quoteBody(x), x.token).body["data"]["quote"];
  std::string item = x.base + "/" + q["id"].dump();
  auto first = s.post(item + "/convert-to-invoice", json::object(), x.token);
  ASSERT_EQ(first.status, 201) << first.raw;
  auto second = s.post(item + "/convert-to-invoice", json::object(), x.token);
  ASSERT_EQ(second.status, 200) << second.raw;
  EXPECT_EQ(first.body["data"]["invoice_id"], second.body["data"]["invoice_id"]);
  // Equal ids would not reveal a second invoice made on the side, so the business's invoices are
  // counted as well.
  auto invoices = s.get("/portfolios/" + x.portfolio + "/invoices", x.token).body["data"];
  ASSERT_EQ(invoices["total"], 1);
  EXPECT_EQ(invoices["invoices"][0]["total_amount"], "115.01");

  // A declined quote is not converted.
  json other = s.post(x.base, quoteBody(x), x.token).body["data"]["quote"];
  // The reply is not checked here, but the next line depends on it: a quote still in draft
  // converts with 201, as the first one did, so the 409 follows from the decline.
  s.send("POST", "/quotes/respond", form(other["token"], "decline"), "", "application/x-www-form-urlencoded");
  EXPECT_EQ(s.post(x.base + "/" + other["id"].dump() + "/convert-to-invoice", json::object(), x.token).status, 409);
}

// The same document is reached by id with the owner's token and by the quote's token alone.
TEST_F(QuotesTest, PdfByIdAndByToken) {
  ServiceProcess s;
  Shop x = shopFor(s, "owner@example.com");
  json q = s.post(x.base, quoteBody(x), x.token).body["data"]["quote"];
  auto pdf = s.get(x.base + "/" + q["id"].dump() + "/pdf?inline=1", x.token);
  ASSERT_EQ(pdf.status, 200);
  // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
  // test on the PDF signature.
  EXPECT_EQ(pdf.raw.rfind("%PDF", 0), 0u);
  EXPECT_EQ(s.get("/quotes/pdf?token=" + q["token"].get<std::string>()).status, 200);
  EXPECT_EQ(s.get("/quotes/pdf?token=x").status, 404);

  // E-mailing the quote attaches its PDF under the download's name.
  auto mailed = s.post(x.base + "/" + q["id"].dump() + "/email", json::object(), x.token);
  ASSERT_EQ(mailed.status, 200) << mailed.raw;
  std::string disposition = pdf.headers.find("Content-Disposition")->second;
  // The 10 is the length of filename=" including its opening quote. What follows runs to the end
  // of the header, and pop_back takes off the closing quote, so the name has to be the header's
  // last part.
  std::string fileName = disposition.substr(disposition.find("filename=\"") + 10);
  fileName.pop_back();
  auto mails = outboxMessagesTo(s, "thandi@example.co.za");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(attachment(mails[0], fileName).rfind("%PDF-", 0), 0u) << fileName;
}

// Builds a history for one client, with a mailed quote, an invoice and a part payment, and reads
// it back through the client's pages. A second business is registered first, to try the same pages
// from outside.
TEST_F(QuotesTest, ClientPageFiguresMailsAndCreditNeverBelowZero) {
  ServiceProcess s;
  Shop x = shopFor(s, "owner@example.com");
  Shop other = shopFor(s, "other@example.com");
  std::string client = "/portfolios/" + x.portfolio + "/clients/" + x.clientId;
  json q = s.post(x.base, quoteBody(x), x.token).body["data"]["quote"];
  s.post(x.base + "/" + q["id"].dump() + "/email", json::object(), x.token);
  auto converted = s.post(x.base + "/" + q["id"].dump() + "/convert-to-invoice", json::object(), x.token);
  std::string invoice = "/portfolios/" + x.portfolio + "/invoices/" + converted.body["data"]["invoice_id"].dump();
  // The far due date keeps the invoice from counting as overdue whenever the test is run, so the
  // summary shows it as pending.
  ASSERT_EQ(s.patch(invoice, {{"status", "sent"}, {"due_date", "2099-01-01"}, {"version", 1}}, x.token).status, 200);
  ASSERT_EQ(s.post(invoice + "/record-payment", {{"amount", "15.01"}, {"payment_method", "eft"}}, x.token).status, 200);

  auto details = s.get(client + "/details", x.token);
  ASSERT_EQ(details.status, 200) << details.raw;
  json summary = details.body["data"]["financial_summary"];
  EXPECT_EQ(summary["totals"]["gross_billed"], "115.01");
  EXPECT_EQ(summary["totals"]["billed_paid"], "15.01");
  // 115.01 billed less 15.01 paid leaves 100.00.
  EXPECT_EQ(summary["totals"]["outstanding"], "100.00");
  EXPECT_EQ(summary["counts"]["pending"]["count"], 1);
  EXPECT_FALSE(summary["dates"]["last_payment"].is_null());
  EXPECT_EQ(details.body["data"]["invoices"].size(), 1u);

  auto mails = s.get(client + "/email-notifications?status=sent&category=billing", x.token);
  ASSERT_EQ(mails.status, 200);
  // One entry, the mailed quote: converting it, marking the invoice sent and recording the payment
  // add no billing mail to this list.
  ASSERT_EQ(mails.body["data"]["items"].size(), 1u);
  EXPECT_EQ(mails.body["data"]["items"][0]["to"], "thandi@example.co.za");

  EXPECT_EQ(s.post(client + "/credits/add", {{"amount", "50.00"}, {"notes", "Refund"}}, x.token).status, 200);
  // One cent more than the 50.00 held is refused, while taking exactly 50.00 further down is
  // allowed and ends at zero.
  auto tooMuch = s.post(client + "/credits/remove", {{"amount", "50.01"}}, x.token);
  EXPECT_EQ(tooMuch.status, 422);
  EXPECT_EQ(s.post(client + "/credits/remove", {{"amount", "-5"}}, x.token).status, 422);
  EXPECT_EQ(s.post(client + "/credits/remove", {{"amount", "50.00"}}, x.token).status, 200);
  json credits = s.get(client + "/credits/history", x.token).body["data"];
  EXPECT_EQ(credits["balance"], "0.00");
  // Two entries, the addition and the removal that succeeded. The two refused removals leave no
  // trace in the history.
  EXPECT_EQ(credits["history"].size(), 2u);

  // Another business sees none of it.
  EXPECT_EQ(s.get(client + "/details", other.token).status, 404);
  // Here the other owner uses a portfolio of their own, so access to it is granted and only the
  // client id is foreign. That has to fail separately from the line above, where the portfolio
  // itself is not theirs.
  EXPECT_EQ(s.get("/portfolios/" + other.portfolio + "/clients/" + x.clientId + "/details", other.token).status, 404);
  EXPECT_EQ(
      s.get("/portfolios/" + other.portfolio + "/clients/" + x.clientId + "/email-notifications", other.token).status,
      404);
  EXPECT_EQ(s.get("/portfolios/" + other.portfolio + "/quotes/" + q["id"].dump(), other.token).status, 404);
  // A foreign client in the body is a bad field, hence 422, where one in the path gives 404.
  EXPECT_EQ(
      s.post(other.base, {{"client_id", std::stoll(x.clientId)}, {"items", {{{"description", "X"}}}}}, other.token)
          .status,
      422);
}

}  // namespace
}  // namespace vessra::test
