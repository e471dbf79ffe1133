// Credit notes: part or all of an issued invoice credited, each one balanced entry in the
// books; an over-credit becomes client credit or a refund; a paid or credited invoice is
// corrected only by a credit note; a tax invoice over R5 000 names its recipient in full; the
// printed credit note and invoice (draft mark, page numbers, wide totals, banking details).
#include <cstdio>
#include <fstream>

#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Drives a running service over HTTP and checks its JSON replies, PDFs and outbox mail. Each test
// starts its own ServiceProcess, registers an owner through open and works through the Shop it
// gets back, which adds the portfolio path and token to the requests. Amounts are compared as
// decimal strings, so "805.00" has to match to the character. The two tests that look at ledger
// entries call confirmBooks before they raise an invoice. Edits send back the version of the
// record they change, so a test reads or keeps that version first.
class CreditNotesTest : public ServiceTest {};

struct Shop {
  // Held by reference: the ServiceProcess must outlive the Shop, which is why each test declares
  // it first.
  ServiceProcess& s;
  std::string token, portfolio;
  std::string base() const { return "/portfolios/" + portfolio; }
  std::string books() const { return base() + "/bookkeeping"; }

  // Creates the missing posting settings, reads them back for their version and saves them with a
  // cutover of 2026-01-01, ahead of the entry dates the tests use. An ASSERT in a helper leaves
  // only the helper, so after a failure here the calling test still runs on.
  void confirmBooks() {
    ASSERT_EQ(s.post(books() + "/posting-settings/create-missing", json::object(), token).status, 200);
    auto current = s.get(books() + "/posting-settings", token).body["data"]["settings"];
    auto saved = s.send("PUT", books() + "/posting-settings",
                        json{{"cutover_date", "2026-01-01"}, {"version", current["version"]}}.dump(), token);
    ASSERT_EQ(saved.status, 200) << saved.raw;
  }
  // Takes the fields by value so it can fill them in: the email is always overwritten, the company
  // only when the caller gave none. A refused request is recorded by the EXPECT, and reading the
  // missing id then throws.
  std::int64_t client(json fields) {
    fields["email"] = "accounts@mokoena.co.za";
    if (!fields.contains("company")) fields["company"] = "Mokoena Holdings";
    auto r = s.post(base() + "/clients", fields, token);
    EXPECT_EQ(r.status, 201) << r.raw;
    return r.body["data"]["client"]["id"].get<std::int64_t>();
  }
  std::int64_t addressedClient() { return client({{"address", "1 Long Street"}, {"city", "Cape Town"}}); }
  // Returns the reply unchecked, so a caller can test the status or go straight to the body. The
  // 15% rate and the 2026-03-02 issue date are fixed here, and the amounts and dates expected in
  // the tests rest on them.
  Reply invoice(const json& clientId, const json& items, const std::string& status = "sent") {
    return s.post(base() + "/invoices",
                  {{"client_id", clientId},
                   {"status", status},
                   {"issue_date", "2026-03-02"},
                   {"due_date", "2099-03-31"},
                   {"tax_rate", 15},
                   {"items", items}},
                  token);
  }
  // Ids are passed as JSON and dumped into the path, which works for numbers; a string id would
  // carry its quotes into the URL.
  json getInvoice(const json& id) { return s.get(base() + "/invoices/" + id.dump(), token).body["data"]["invoice"]; }
  // Defaults go in only where the key is absent, so a test can still send an empty reason and see
  // it refused.
  Reply credit(const json& invoiceId, json body) {
    if (!body.contains("reason")) body["reason"] = "Goods returned";
    if (!body.contains("credit_date")) body["credit_date"] = "2026-03-10";
    return s.post(base() + "/invoices/" + invoiceId.dump() + "/credit-notes", body, token);
  }
  // The one entry a credit note posted.
  json entryOf(const std::string& number) {
    // One page of 100 transactions is searched, so a test has to keep its books within that for
    // the entry to be found.
    const json all = s.get(books() + "/transactions?per_page=100", token).body["data"]["transactions"];
    for (const auto& t : all)
      if (t["source_type"] == "credit_note" && t["reference_number"] == number) return t;
    // ADD_FAILURE records the miss without stopping, and the caller gets a JSON null. Fields read
    // from that null compare unequal to the expected strings instead of crashing the test.
    ADD_FAILURE() << "no entry of " << number << " in " << all.dump();
    return nullptr;
  }
  // Asks the service for its own control checks and requires each one listed to balance; the text
  // in "when" tells which stage of a test a failure belongs to.
  void expectChecksBalanced(const std::string& when) {
    auto r = s.get(books() + "/control-checks", token);
    ASSERT_EQ(r.status, 200) << r.raw;
    for (const auto& c : r.body["data"]["checks"]) EXPECT_TRUE(c["balanced"].get<bool>()) << when << ": " << c.dump();
  }
  std::string clientCredit(std::int64_t clientId) {
    return s.get(base() + "/clients/" + std::to_string(clientId) + "/credits", token).body["data"]["balance"];
  }
};

// The portfolio id is kept as dumped JSON, plain digits for a number, ready to be joined into a
// path.
Shop open(ServiceProcess& s, const std::string& email) {
  json r = registerUser(s, email, "Owner Co");
  return {s, accessToken(r), r["portfolio"]["id"].dump()};
}

// Writes the bytes to one fixed file, overwritten on each call, and returns what pdftotext prints
// for it. The layout option keeps words in their printed positions, so a label and its amount stay
// on one line of text. If the pipe can't be opened the result is empty, and searches for expected
// text then fail.
std::string pdfText(ServiceProcess& s, const std::string& bytes) {
  auto file = s.folder() / "document.pdf";
  // The stream is a temporary, closed and flushed at the end of this statement, so the file is
  // complete before pdftotext opens it. A named stream would still be open at that point.
  std::ofstream(file, std::ios::binary) << bytes;
  std::string command = "pdftotext -layout '" + file.string() + "' -", out;
  FILE* pipe = popen(command.c_str(), "r");
  char buf[4096];
  while (pipe && fgets(buf, sizeof buf, pipe)) out += buf;
  if (pipe) pclose(pipe);
  return out;
}

std::int64_t itemId(const json& invoice, std::size_t i) { return invoice["items"][i]["id"].get<std::int64_t>(); }

TEST_F(CreditNotesTest, PartThenTheRestOfAnInvoiceIsCreditedWithBalancedEntries) {
  ServiceProcess s;
  Shop x = open(s, "partial@example.co.za");
  x.confirmBooks();
  // Consulting 2 x 500.00 = 1 000.00, Travel 200.00: subtotal 1 200.00, VAT 15% 180.00, total 1 380.00.
  auto made = x.invoice(x.addressedClient(), {{{"description", "Consulting"}, {"quantity", 2}, {"unit_price", "500"}},
                                              {{"description", "Travel"}, {"quantity", 1}, {"unit_price", "200"}}});
  ASSERT_EQ(made.status, 201) << made.raw;
  json v = made.body["data"]["invoice"];
  const std::int64_t id = v["id"];

  // One of the two hours of consulting: 500.00 + VAT 75.00 = 575.00; balance 1 380.00 - 575.00 = 805.00.
  auto part = x.credit(id, {{"lines", {{{"invoice_item_id", itemId(v, 0)}, {"quantity", 1}}}}});
  ASSERT_EQ(part.status, 201) << part.raw;
  json cn = part.body["data"]["credit_note"];
  EXPECT_EQ(cn["credit_number"], "CN-0001");
  EXPECT_EQ(cn["invoice_number"], v["invoice_number"]);
  EXPECT_EQ(cn["invoice_date"], "2026-03-02");
  EXPECT_EQ(cn["net_amount"], "500.00");
  EXPECT_EQ(cn["vat_amount"], "75.00");
  EXPECT_EQ(cn["total_amount"], "575.00");
  EXPECT_EQ(cn["lines"][0]["vat_code"], "");
  // The invoice is read again because v is a snapshot from its creation. The credit lowers the
  // balance but is kept apart from amount_paid, which stays at 0.00.
  json after = x.getInvoice(id);
  EXPECT_EQ(after["balance_due"], "805.00");
  EXPECT_EQ(after["credited_amount"], "575.00");
  EXPECT_EQ(after["amount_paid"], "0.00");
  EXPECT_EQ(after["credit_notes"].size(), 1u);
  // Dr sales income 500.00, Dr VAT output 75.00, Cr receivable 575.00.
  json entry = x.entryOf("CN-0001");
  ASSERT_FALSE(entry.is_null());
  EXPECT_TRUE(entry["is_balanced"].get<bool>());
  EXPECT_EQ(entry["total_debits"], "575.00");
  EXPECT_EQ(entry["transaction_date"], "2026-03-10");
  // Keyed by account name, so a second line on the same account would replace the first. An
  // account missing from the entry yields a pair of empty strings, which fails the comparison.
  std::map<std::string, std::pair<std::string, std::string>> sides;  // account: debit, credit
  for (const auto& l : entry["lines"]) sides[l["account_name"]] = {l["debit_amount"], l["credit_amount"]};
  EXPECT_EQ(sides["Sales Revenue"], std::make_pair(std::string("500.00"), std::string("0.00")));
  EXPECT_EQ(sides["VAT Output"], std::make_pair(std::string("75.00"), std::string("0.00")));
  EXPECT_EQ(sides["Accounts Receivable"], std::make_pair(std::string("0.00"), std::string("575.00")));
  // Aged on the day before the credit note the client still owed all of it; after, 805.00.
  for (const auto& [asOf, owed] :
       {std::pair<std::string, std::string>{"2026-03-09", "1380.00"}, {"2026-03-31", "805.00"}}) {
    auto aged = s.get(x.base() + "/report/aged-debtors?as_of=" + asOf, x.token);
    EXPECT_EQ(aged.body["data"]["report"]["totals"]["total"], owed) << asOf << aged.raw;
  }

  // Nothing beyond what remains uncredited of a line, nothing of another invoice's line.
  struct Refused {
    json lines;
    // The key expected in the reply's errors: the path to the offending value joined by dots, with
    // the line's index counted from 0.
    const char* field;
  } refused[] = {
      {{{{"invoice_item_id", itemId(v, 0)}, {"quantity", 2}}}, "lines.0.quantity"},
      {{{{"invoice_item_id", itemId(v, 1)}, {"amount", "200.01"}}}, "lines.0.amount"},
      {{{{"invoice_item_id", 999999}, {"amount", "1"}}}, "lines.0.invoice_item_id"},
      {{{{"invoice_item_id", itemId(v, 1)}}}, "lines.0.quantity"},
      {json::array(), "lines"},
  };
  // Item 0 had 2 and 1 is credited, so asking for 2 exceeds the 1 left; item 1 has 200.00 left, so
  // 200.01 is one cent too much. The others name an unknown item, give neither quantity nor
  // amount, and send no lines at all.
  for (const auto& r : refused) {
    auto reply = x.credit(id, {{"lines", r.lines}});
    EXPECT_EQ(reply.status, 422) << r.lines.dump() << reply.raw;
    EXPECT_TRUE(reply.body["errors"].contains(r.field)) << r.field << ": " << reply.raw;
  }
  EXPECT_EQ(x.credit(id, {{"whole", true}, {"reason", ""}}).status, 422);

  // The rest: 500.00 + 200.00 = 700.00, VAT 105.00, total 805.00, which clears the balance.
  auto rest = x.credit(id, {{"whole", true}, {"reason", "Order cancelled"}});
  ASSERT_EQ(rest.status, 201) << rest.raw;
  // The number follows straight on from CN-0001, so the refused requests above used up none.
  EXPECT_EQ(rest.body["data"]["credit_note"]["credit_number"], "CN-0002");
  EXPECT_EQ(rest.body["data"]["credit_note"]["total_amount"], "805.00");
  EXPECT_EQ(rest.body["data"]["credit_note"]["excess_amount"], "0.00");
  after = x.getInvoice(id);
  EXPECT_EQ(after["balance_due"], "0.00");
  EXPECT_EQ(after["status"], "paid");
  EXPECT_EQ(x.entryOf("CN-0002")["total_debits"], "805.00");
  // Nothing is left to credit, which is a conflict with the invoice's state (409) and not a fault
  // in the request's fields (422).
  EXPECT_EQ(x.credit(id, {{"whole", true}}).status, 409);
  x.expectChecksBalanced("after both credit notes");

  // Listed, and on the client's account: 1 380.00 - 575.00 - 805.00 owed = 0.00.
  auto list = s.get(x.base() + "/credit-notes", x.token);
  ASSERT_EQ(list.status, 200) << list.raw;
  EXPECT_EQ(list.body["data"]["credit_notes"].size(), 2u);
  auto account = s.get(x.base() + "/clients/" + after["client_id"].dump() + "/account", x.token);
  EXPECT_EQ(account.body["data"]["balance"], "0.00") << account.raw;
  // A draft is edited, not credited.
  auto draft =
      x.invoice(after["client_id"], {{{"description", "Draft work"}, {"quantity", 1}, {"unit_price", "10"}}}, "draft");
  EXPECT_EQ(x.credit(draft.body["data"]["invoice"]["id"], {{"whole", true}}).status, 409);
}

TEST_F(CreditNotesTest, CreditBeyondTheBalanceBecomesClientCreditOrARefund) {
  ServiceProcess s;
  Shop x = open(s, "over@example.co.za");
  x.confirmBooks();
  // Each pass takes a new client and invoice, so the client credit starts from zero, while the
  // books are shared and the control checks in the second pass also cover the first.
  for (const std::string& excessTo : std::vector<std::string>{"credit", "refund"}) {
    const std::int64_t clientId = x.addressedClient();
    // 1 000.00 + VAT 150.00 = 1 150.00; 1 000.00 paid leaves 150.00. Crediting all of it: 150.00 off
    // the balance and 1 000.00 over it.
    auto made = x.invoice(clientId, {{{"description", "Audit"}, {"quantity", 1}, {"unit_price", "1000"}}});
    const std::int64_t id = made.body["data"]["invoice"]["id"];
    ASSERT_EQ(s.post(x.base() + "/invoices/" + std::to_string(id) + "/record-payment",
                     {{"amount", "1000"}, {"payment_date", "2026-03-05"}, {"payment_method", "eft"}}, x.token)
                  .status,
              200);
    // With an excess and no word on where it goes, the request is refused whole; the same credit
    // succeeds below, so nothing was credited here.
    auto nowhere = x.credit(id, {{"whole", true}});
    EXPECT_EQ(nowhere.status, 422) << nowhere.raw;
    EXPECT_TRUE(nowhere.body["errors"].contains("excess_to")) << nowhere.raw;

    auto r = x.credit(id, {{"whole", true}, {"excess_to", excessTo}});
    ASSERT_EQ(r.status, 201) << r.raw;
    json cn = r.body["data"]["credit_note"];
    EXPECT_EQ(cn["applied_amount"], "150.00");
    EXPECT_EQ(cn["excess_amount"], "1000.00");
    EXPECT_EQ(x.getInvoice(id)["balance_due"], "0.00");
    // Only "credit" leaves the excess on the client's account; a refund pays it out, so the
    // client's credit stays at 0.00.
    EXPECT_EQ(x.clientCredit(clientId), excessTo == "credit" ? "1000.00" : "0.00") << excessTo;
    json entry = x.entryOf(cn["credit_number"]);
    EXPECT_TRUE(entry["is_balanced"].get<bool>()) << entry.dump();
    // The full 1 000.00 + 150.00 is posted in one entry, whichever way the 1 000.00 of excess
    // goes.
    EXPECT_EQ(entry["total_debits"], "1150.00");
    x.expectChecksBalanced(excessTo);

    // A void puts everything back; a refund that has left the bank is not undone this way.
    auto voided =
        s.post(x.base() + "/credit-notes/" + cn["id"].dump() + "/void",
               {{"reason", "Issued in error"}, {"void_date", "2026-03-12"}, {"version", cn["version"]}}, x.token);
    if (excessTo == "refund") {
      EXPECT_EQ(voided.status, 409) << voided.raw;
      continue;
    }
    ASSERT_EQ(voided.status, 200) << voided.raw;
    EXPECT_EQ(voided.body["data"]["credit_note"]["status"], "void");
    // Back to 150.00 and not 1 150.00: the void reverses the credit note, while the 1 000.00
    // payment stands.
    EXPECT_EQ(x.getInvoice(id)["balance_due"], "150.00");
    EXPECT_EQ(x.clientCredit(clientId), "0.00");
    x.expectChecksBalanced("after the void");
  }
}

TEST_F(CreditNotesTest, PaidOrCreditedInvoicesAreCorrectedOnlyByCreditNotes) {
  ServiceProcess s;
  Shop x = open(s, "paid@example.co.za");
  const std::int64_t clientId = x.addressedClient();
  json lines = {{{"description", "Design"}, {"quantity", 1}, {"unit_price", "100"}}};
  // Doubling the quantity changes the invoice's total, which makes this a correction, unlike the
  // edit of the notes further down.
  json changed = {{{"description", "Design"}, {"quantity", 2}, {"unit_price", "100"}}};

  json paid = x.invoice(clientId, lines).body["data"]["invoice"];
  // 115 is the 100 net plus 15% VAT, so this invoice is paid in full with no credit note on it.
  s.post(x.base() + "/invoices/" + paid["id"].dump() + "/record-payment",
         {{"amount", "115"}, {"payment_method", "eft"}}, x.token);
  json credited = x.invoice(clientId, lines).body["data"]["invoice"];
  // Crediting 10 of the 100 net is enough: an invoice credited only in part is locked in the same
  // way.
  ASSERT_EQ(
      x.credit(credited["id"], {{"lines", {{{"invoice_item_id", itemId(credited, 0)}, {"amount", "10"}}}}}).status,
      201);
  for (const json& v : {paid, credited}) {
    // Read afresh so that the edit carries the current version and isn't turned down for a stale
    // one.
    json current = x.getInvoice(v["id"]);
    auto edit = s.patch(x.base() + "/invoices/" + v["id"].dump(), {{"items", changed}, {"version", current["version"]}},
                        x.token);
    EXPECT_EQ(edit.status, 409) << edit.raw;
    // The status alone could come from another conflict; the message ties the refusal to the
    // credit note rule.
    EXPECT_NE(edit.body["message"].get<std::string>().find("credit note"), std::string::npos) << edit.raw;
    // Notes are no correction and stay editable.
    EXPECT_EQ(s.patch(x.base() + "/invoices/" + v["id"].dump(), {{"notes", "Thanks"}, {"version", current["version"]}},
                      x.token)
                  .status,
              200);
  }
}

TEST_F(CreditNotesTest, ATaxInvoiceOverFiveThousandNamesItsRecipientBeforeItIsSent) {
  ServiceProcess s;
  Shop x = open(s, "s20@example.co.za");
  // Differs from the number accepted for the complete client only in its first digit, 5 instead of
  // 4.
  EXPECT_EQ(s.post(x.base() + "/clients", {{"company", "Bad VAT"}, {"tax_number", "5123456789"}}, x.token).status, 422);
  const std::int64_t bare = x.client(json::object());
  const std::int64_t vendor = x.client({{"address", "2 Bree Street"}, {"vat_vendor", true}});
  const std::int64_t complete =
      x.client({{"address", "3 Loop Street"}, {"vat_vendor", true}, {"tax_number", "4123456789"}});
  struct Case {
    std::int64_t clientId;
    const char* price;  // x 1.15 with VAT
    int status;
    // A word the refusal's message must contain; it is not looked at for cases that are accepted.
    const char* missing;
  } cases[] = {
      {bare, "4347.82", 200, ""},         // 4 999.99 with VAT: an abridged invoice will do
      {bare, "4347.84", 422, "address"},  // 5 000.02
      {vendor, "5000", 422, "VAT number"},
      {complete, "5000", 200, ""},
  };
  // The invoice is made as a draft, which needs no recipient details, and the check falls on the
  // change to sent. A refused change must leave it a draft.
  for (const auto& c : cases) {
    json v = x.invoice(c.clientId, {{{"description", "Fit-out"}, {"quantity", 1}, {"unit_price", c.price}}}, "draft")
                 .body["data"]["invoice"];
    auto sent =
        s.patch(x.base() + "/invoices/" + v["id"].dump(), {{"status", "sent"}, {"version", v["version"]}}, x.token);
    EXPECT_EQ(sent.status, c.status) << c.price << sent.raw;
    EXPECT_EQ(x.getInvoice(v["id"])["status"], c.status == 200 ? "sent" : "draft");
    if (c.status == 422) {
      EXPECT_NE(sent.body["message"].get<std::string>().find(c.missing), std::string::npos) << sent.raw;
    }
  }
  // Details added to the client afterwards reach the invoice when it is sent.
  json v = x.invoice(bare, {{{"description", "Fit-out"}, {"quantity", 1}, {"unit_price", "6000"}}}, "draft")
               .body["data"]["invoice"];
  auto client = s.get(x.base() + "/clients/" + std::to_string(bare), x.token).body["data"]["client"];
  ASSERT_EQ(s.patch(x.base() + "/clients/" + std::to_string(bare),
                    {{"address", "9 Wale Street"}, {"version", client["version"]}}, x.token)
                .status,
            200);
  // 6 000 + 15% is 6 900.00, over the limit, so this would be refused without the new address. The
  // invoice's version from its creation still holds, since only the client was edited in between.
  EXPECT_EQ(s.patch(x.base() + "/invoices/" + v["id"].dump(), {{"status", "sent"}, {"version", v["version"]}}, x.token)
                .status,
            200);
}

TEST_F(CreditNotesTest, PrintedCreditNotesAndInvoices) {
  ServiceProcess s;
  Shop x = open(s, "print@example.co.za");
  // The portfolio's description holds the banking details; the PDF, the public page and the mail
  // are each searched for them below.
  ASSERT_EQ(s.patch(x.base(),
                    {{"tax_number", "4111111111"},
                     {"address_street", "5 Main Road"},
                     {"description", "FNB Cheque account 62000000001, branch 250655"}},
                    x.token)
                .status,
            200);
  const std::int64_t clientId = x.client({{"address", "1 Long Street"}, {"tax_number", "4987654321"}});

  // A draft is marked as one and claims to be no tax invoice.
  json draft = x.invoice(clientId, {{{"description", "Draft work"}, {"quantity", 1}, {"unit_price", "10"}}}, "draft")
                   .body["data"]["invoice"];
  std::string text = pdfText(s, s.get(x.base() + "/invoices/" + draft["id"].dump() + "/pdf", x.token).raw);
  EXPECT_NE(text.find("DRAFT"), std::string::npos) << text;
  EXPECT_EQ(text.find("Tax Invoice"), std::string::npos) << text;

  // 10 735 372.96 + VAT 1 610 305.94 = 12 345 678.90 on one line; sixty lines take two pages, each
  // numbered and carrying the invoice number; the banking details are printed.
  json items = {{{"description", "Plant"}, {"quantity", 1}, {"unit_price", "10735372.96"}}};
  // These 59 lines have a tiny quantity and no unit price: they fill the page but leave the total
  // at 12 345 678.90.
  for (int i = 0; i < 59; ++i) items.push_back({{"description", "Fitting " + std::to_string(i)}, {"quantity", 0.001}});
  json big = x.invoice(clientId, items).body["data"]["invoice"];
  // Stops here if the total is off, since the printed form is checked next: the API writes a
  // decimal point and no grouping, the PDF spaces between thousands and a decimal comma.
  ASSERT_EQ(big["total_amount"], "12345678.90");
  text = pdfText(s, s.get(x.base() + "/invoices/" + big["id"].dump() + "/pdf", x.token).raw);
  for (const std::string& expected :
       {std::string("Tax Invoice"), std::string("R 12 345 678,90"), std::string("Page 1 of 2"),
        std::string("Page 2 of 2"), std::string("62000000001")})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
  const std::string number = big["invoice_number"];
  std::size_t pages = 0;
  // Counts the number only where a middle dot stands before it, so other mentions on the page
  // don't add to the count. The search compares bytes, so the dot has to be encoded alike here and
  // in the extracted text.
  for (std::size_t at = text.find("· " + number); at != std::string::npos; at = text.find("· " + number, at + 1))
    ++pages;
  EXPECT_EQ(pages, 2u) << text;

  json small = x.invoice(clientId, {{{"description", "Repairs"}, {"quantity", 1}, {"unit_price", "100"}}})
                   .body["data"]["invoice"];
  json cn = x.credit(small["id"], {{"whole", true}, {"reason", "Repairs not done"}}).body["data"]["credit_note"];
  auto pdf = s.get(x.base() + "/credit-notes/" + cn["id"].dump() + "/pdf", x.token);
  ASSERT_EQ(pdf.status, 200);
  text = pdfText(s, pdf.raw);
  // Covers both sides and both documents: the seller's and the client's VAT numbers, the invoice's
  // date beside the credit note's own, and 100 net giving R 15,00 VAT and R 115,00 in total.
  for (const std::string& expected :
       {std::string("Credit Note"), cn["credit_number"].get<std::string>(), small["invoice_number"].get<std::string>(),
        std::string("2026-03-02"), std::string("2026-03-10"), std::string("Repairs not done"),
        std::string("4111111111"), std::string("4987654321"), std::string("1 Long Street"), std::string("R 15,00"),
        std::string("R 115,00"), std::string("Page 1 of 1")})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;

  // The public page shows them too; the invoice mail carries them and the PDF.
  auto page = s.get("/public/invoices/details?token=" + big["public_token"].get<std::string>());
  EXPECT_EQ(page.body["data"]["portfolio"]["payment_instructions"], "FNB Cheque account 62000000001, branch 250655")
      << page.raw;
  ASSERT_EQ(s.post(x.base() + "/invoices/" + big["id"].dump() + "/resend", json::object(), x.token).status, 200);
  std::string mail;
  // Joins all .eml files in the outbox, as the file name of the resent mail isn't known here. The
  // attachment isn't unpacked: the account number must appear as plain text in a mail, and the PDF
  // is recognised by its content type.
  for (auto& e : std::filesystem::directory_iterator(s.dataDir() / "outbox"))
    if (e.path().extension() == ".eml") {
      std::ifstream in(e.path());
      mail += std::string(std::istreambuf_iterator<char>(in), {});
    }
  EXPECT_NE(mail.find("62000000001"), std::string::npos) << mail.substr(0, 2000);
  EXPECT_NE(mail.find("application/pdf"), std::string::npos);
}

}  // namespace
}  // namespace vessra::test
