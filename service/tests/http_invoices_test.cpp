// Invoices over HTTP: totals the service computes, numbers unique per portfolio, status and
// payment rules, the billing summary, and bad bodies refused without changing anything.
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Checks invoices through a running service: computed totals, refused bodies, payments and credit,
// lists and summaries. business() prepares a portfolio with one client, and invoiceBody() supplies
// a valid invoice that comes to 1092.50, the figure behind the amounts expected throughout. Tests
// change a field or two of that body and then read the result back through the API. The payment
// test is a running balance, so its steps cannot be reordered without changing the numbers.
class InvoicesTest : public ServiceTest {};

// Ids are kept as text for use in paths, and base is the path of the portfolio's invoices. Bodies
// need the client id as a number, so invoiceBody converts it.
struct Business {
  std::string token, portfolio, base, clientId;
};

// Two businesses made here differ in their e-mail address alone; company and client details are
// the same. Tests that compare portfolios therefore rely on ids, not on names.
Business business(ServiceProcess& s, const std::string& email) {
  json owner = registerUser(s, email, "Owner Co");
  Business b{accessToken(owner), owner["portfolio"]["id"].dump(), "", ""};
  b.base = "/portfolios/" + b.portfolio + "/invoices";
  auto client =
      s.post("/portfolios/" + b.portfolio + "/clients",
             {{"first_name", "Thandi"}, {"company", "Mokoena Holdings"}, {"email", "thandi@example.co.za"}}, b.token);
  b.clientId = client.body["data"]["client"]["id"].dump();
  return b;
}

// The amounts work out as 600 + 2 x 200 = 1000, less 50 = 950, plus 15 % tax of 142.50 = 1092.50.
// One unit price is a number and the other is text, so both forms are exercised. The due date lies
// far ahead so that the invoice is not overdue unless a test changes it.
json invoiceBody(const Business& b, const std::string& number) {
  return {{"client_id", std::stoll(b.clientId)},
          {"invoice_number", number},
          {"issue_date", "2026-01-05"},
          {"due_date", "2099-01-12"},
          {"tax_rate", 15},
          {"discount_amount", 50},
          {"currency", "ZAR"},
          {"items",
           {{{"description", "Design"}, {"quantity", 1}, {"unit_price", 600}},
            {{"description", "Hosting"}, {"quantity", 2}, {"unit_price", "200.00"}}}},
          // Totals a client sends are ignored.
          {"total_amount", "1.00"},
          {"subtotal", "1.00"}};
}

TEST_F(InvoicesTest, CreateComputesTotalsAndRefusesADuplicateNumber) {
  ServiceProcess s;
  Business b = business(s, "owner@example.com");
  auto created = s.post(b.base, invoiceBody(b, "INV-1"), b.token);
  ASSERT_EQ(created.status, 201) << created.raw;
  json v = created.body["data"]["invoice"];
  EXPECT_EQ(v["subtotal"], "1000.00");
  EXPECT_EQ(v["tax_amount"], "142.50");  // 15 % of 1 000 less the 50 discount
  // 950 after the discount plus 142.50 tax. The 1.00 that the body claimed must not show up here
  // or in the subtotal.
  EXPECT_EQ(v["total_amount"], "1092.50");
  EXPECT_EQ(v["balance_due"], "1092.50");
  EXPECT_EQ(v["status"], "draft");
  EXPECT_EQ(v["client_company"], "Mokoena Holdings");
  EXPECT_EQ(v["items"][1]["total_price"], "400.00");
  EXPECT_GE(v["public_token"].get<std::string>().size(), 24u);

  auto again = s.post(b.base, invoiceBody(b, "INV-1"), b.token);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.body["message"], "Invoice number INV-1 is already in use.");
  // Another portfolio may use the same number.
  Business other = business(s, "other@example.com");
  EXPECT_EQ(s.post(other.base, invoiceBody(other, "INV-1"), other.token).status, 201);
  // Three creates were sent, but this portfolio counts one: the duplicate was refused and the
  // third belongs to the other business.
  EXPECT_EQ(s.get(b.base, b.token).body["data"]["total"], 1);
}

TEST_F(InvoicesTest, BadBodiesAreRefusedAndChangeNothing) {
  ServiceProcess s;
  Business b = business(s, "owner@example.com");
  Business other = business(s, "other@example.com");
  // A product that exists, but in the other portfolio, for the case of a line that points to a
  // foreign service.
  auto product =
      s.post("/portfolios/" + other.portfolio + "/products", {{"name", "Theirs"}, {"unit_price", 10}}, other.token);
  ASSERT_EQ(product.status, 201) << product.raw;
  // change holds the fields to lay over a valid invoice, and field is the key expected among the
  // errors. For a line it includes the position, as in items.0.unit_price.
  struct Case {
    std::string name;
    json change;
    int status;
    std::string field;
  };
  json items = invoiceBody(b, "X")["items"];
  std::vector<Case> cases = {
      {"foreign client", {{"client_id", std::stoll(other.clientId)}}, 422, "client_id"},
      {"client id as words", {{"client_id", "twelve"}}, 422, "client_id"},
      {"no lines", {{"items", json::array()}}, 422, "items"},
      {"items not a list", {{"items", "many"}}, 422, "items"},
      {"priced line without description",
       {{"items", {{{"description", " "}, {"quantity", 1}, {"unit_price", 5}}}}},
       422,
       "items.0.description"},
      {"price with letters",
       {{"items", {{{"description", "A"}, {"quantity", 1}, {"unit_price", "12.3.4"}}}}},
       422,
       "items.0.unit_price"},
      {"negative price",
       {{"items", {{{"description", "A"}, {"quantity", 1}, {"unit_price", -1}}}}},
       422,
       "items.0.unit_price"},
      {"foreign service",
       {{"items", {{{"description", "A"}, {"unit_price", 1}, {"service_id", product.body["data"]["product"]["id"]}}}}},
       422,
       "items.0.service_id"},
      {"negative total", {{"discount_amount", 5000}}, 422, "discount_amount"},
      {"tax above 100", {{"tax_rate", 101}}, 422, "tax_rate"},
      {"tax as object", {{"tax_rate", {{"x", 1}}}}, 422, "tax_rate"},
      {"bad date", {{"due_date", "2026-02-30"}}, 422, "due_date"},
      {"bad currency", {{"currency", "rand"}}, 422, "currency"},
  };
  for (const auto& c : cases) {
    json body = invoiceBody(b, "INV-BAD");
    // Keys are replaced whole at the top level, so a case with its own items drops both standard
    // lines. Everything else stays valid, which leaves the changed field as the cause: a discount
    // of 5000 against a subtotal of 1000, for example, is reported on discount_amount.
    for (auto& [k, v] : c.change.items()) body[k] = v;
    auto r = s.post(b.base, body, b.token);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.raw;
    EXPECT_TRUE(r.body["errors"].contains(c.field)) << c.name << ": " << r.raw;
  }
  // Cut-off JSON and a well-formed array are both 400: the body must be an object before its
  // fields are looked at.
  EXPECT_EQ(s.send("POST", b.base, "{\"client_id\": ", b.token).status, 400);
  EXPECT_EQ(s.send("POST", b.base, "[1, 2]", b.token).status, 400);
  // None of the refused bodies may have left an invoice, not even a draft.
  EXPECT_EQ(s.get(b.base, b.token).body["data"]["total"], 0);
}

// The balance runs 1092.50, then 992.50 after a payment of 100, 692.50 after a credit of 300, and
// zero after the last payment. Refused requests in between must not move it, or the later figures
// would be off.
TEST_F(InvoicesTest, PaymentsMoveStatusAndAPaidInvoiceIsFixed) {
  ServiceProcess s;
  Business b = business(s, "owner@example.com");
  std::string id = s.post(b.base, invoiceBody(b, "INV-7"), b.token).body["data"]["invoice"]["id"].dump();
  std::string item = b.base + "/" + id;

  // Re-saving the form as the details view sends it (text amounts, derived totals) shifts nothing.
  json form = s.get(item, b.token).body["data"]["invoice"];
  // The form is the invoice just as the service returned it, so it also carries the version that
  // was read.
  form["status"] = "sent";
  auto saved = s.patch(item, form, b.token);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  EXPECT_EQ(saved.body["data"]["invoice"]["total_amount"], "1092.50");
  EXPECT_EQ(saved.body["data"]["invoice"]["status"], "sent");
  EXPECT_EQ(s.patch(item, {{"invoice_number", "INV-8"}}, b.token).status, 422);

  // An empty message means that the status alone is checked.
  struct Case {
    json body;
    int status;
    std::string message;
  };
  // 1092.51 is one cent above the balance, the smallest overpayment there can be. The others are a
  // zero amount, an unlisted payment method and an amount in words.
  for (const auto& c : std::vector<Case>{
           {{{"amount", 0}, {"payment_method", "cash"}}, 422, "The payment must be more than zero."},
           {{{"amount", "1092.51"}, {"payment_method", "eft"}},
            422,
            "The payment is more than the balance due of 1092.50."},
           {{{"amount", 10}, {"payment_method", "cheque"}}, 422, "The selected payment method is invalid."},
           {{{"amount", "ten"}}, 422, ""},
       }) {
    auto r = s.post(item + "/record-payment", c.body, b.token);
    EXPECT_EQ(r.status, c.status) << c.body.dump() << r.raw;
    if (!c.message.empty()) {
      EXPECT_EQ(r.body["message"], c.message) << c.body.dump();
    }
  }
  auto part = s.post(item + "/record-payment",
                     {{"amount", 100}, {"payment_date", "2026-01-06"}, {"payment_method", "eft"}}, b.token);
  ASSERT_EQ(part.status, 200) << part.raw;
  EXPECT_EQ(part.body["data"]["invoice"]["status"], "pending");
  EXPECT_EQ(part.body["data"]["invoice"]["balance_due"], "992.50");
  EXPECT_EQ(s.del(item, b.token).body["message"], "An invoice with recorded payments cannot be deleted.");

  // Credit: never below zero, applied within the balance.
  std::string credits = "/portfolios/" + b.portfolio + "/clients/" + b.clientId + "/credits";
  // The client has no credit yet, so removing even 1 would take the balance below zero.
  EXPECT_EQ(s.post(credits + "/remove", {{"amount", 1}}, b.token).status, 422);
  ASSERT_EQ(s.post(credits + "/add", {{"amount", 300}, {"notes", "Deposit"}}, b.token).status, 200);
  // 301 would fit within the invoice's 992.50, so it is the client's credit of 300 that sets the
  // limit here.
  EXPECT_EQ(s.post(item + "/apply-credit", {{"amount", 301}}, b.token).status, 422);
  auto applied = s.post(item + "/apply-credit", {{"amount", 300}}, b.token);
  ASSERT_EQ(applied.status, 200) << applied.raw;
  EXPECT_EQ(applied.body["data"]["invoice"]["balance_due"], "692.50");
  auto ledger = s.get(credits, b.token).body["data"];
  EXPECT_EQ(ledger["balance"], "0.00");
  // One entry for the deposit and one for its use. The refused removal and the refused 301 leave
  // no trace.
  EXPECT_EQ(ledger["history"].size(), 2u);

  auto rest = s.post(item + "/record-payment", {{"amount", "692.50"}, {"payment_method", "eft"}}, b.token);
  ASSERT_EQ(rest.status, 200) << rest.raw;
  json paid = rest.body["data"]["invoice"];
  EXPECT_EQ(paid["status"], "paid");
  EXPECT_FALSE(paid["paid_at"].is_null());
  // The applied credit counts as a payment: 100, 300 and 692.50 make three.
  EXPECT_EQ(s.get(item, b.token).body["data"]["invoice"]["payments"].size(), 3u);

  // A paid invoice: its lines, tax and number stay; notes may change; it cannot be deleted.
  json change = s.get(item, b.token).body["data"]["invoice"];
  // The change is made to a freshly read invoice, so its version is current and the refusal comes
  // from the paid status, as the message confirms.
  change["items"][0]["unit_price"] = "601.00";
  auto refused = s.patch(item, change, b.token);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body["message"], "A paid invoice is corrected only by a credit note.");
  EXPECT_EQ(s.patch(item, {{"tax_rate", 0}, {"version", change["version"]}}, b.token).status, 409);
  EXPECT_EQ(s.patch(item, {{"invoice_number", "INV-9"}, {"version", change["version"]}}, b.token).status, 422);
  // Sending the status "paid" again is no change, so it does not stand in the way of the new
  // notes.
  auto noted = s.patch(item, {{"notes", "Thank you"}, {"status", "paid"}, {"version", change["version"]}}, b.token);
  EXPECT_EQ(noted.status, 200) << noted.raw;
  EXPECT_EQ(noted.body["data"]["invoice"]["total_amount"], "1092.50");
  EXPECT_EQ(s.del(item, b.token).body["message"], "A paid invoice cannot be deleted.");
  EXPECT_EQ(s.post(item + "/record-payment", {{"amount", 1}}, b.token).status, 422);
}

// Creates 23 equal invoices, INV-100 to INV-122, with only the first past its due date. The
// expected figures are all multiples of 1092.50.
TEST_F(InvoicesTest, ListSummaryAndOverviewCoverEveryInvoice) {
  ServiceProcess s;
  Business b = business(s, "owner@example.com");
  for (int i = 0; i < 23; ++i) {
    json body = invoiceBody(b, "INV-" + std::to_string(100 + i));
    body["status"] = "sent";
    if (i == 0) body["due_date"] = "2026-01-10";  // long past: overdue
    ASSERT_EQ(s.post(b.base, body, b.token).status, 201);
  }
  auto page = s.get(b.base + "?page=2&per_page=20", b.token);
  ASSERT_EQ(page.status, 200) << page.raw;
  // 23 invoices at 20 to a page leave 3 on the second page, while the total still counts them all.
  EXPECT_EQ(page.body["data"]["invoices"].size(), 3u);
  EXPECT_EQ(page.body["data"]["pagination"]["total"], 23);
  // Every number starts with INV-1, so the lower-case search finds all 23 and shows that case is
  // ignored. INV-122 is the last one created, and "mokoena" matches through the client.
  EXPECT_EQ(s.get(b.base + "?search=inv-1", b.token).body["data"]["total"], 23);
  EXPECT_EQ(s.get(b.base + "?search=INV-122", b.token).body["data"]["total"], 1);
  EXPECT_EQ(s.get(b.base + "?search=mokoena", b.token).body["data"]["total"], 23);
  // The first invoice was saved as "sent" but is listed as overdue because of its date. The two
  // filters do not overlap: 1 + 22 = 23.
  EXPECT_EQ(s.get(b.base + "?status=overdue", b.token).body["data"]["total"], 1);
  EXPECT_EQ(s.get(b.base + "?status=sent", b.token).body["data"]["total"], 22);
  EXPECT_EQ(s.get(b.base + "?status=late", b.token).status, 422);

  auto summary = s.get(b.base + "/summary", b.token);
  ASSERT_EQ(summary.status, 200) << summary.raw;
  json f = summary.body["data"]["summary"];
  EXPECT_EQ(f["invoice_count"], 23);
  // 23 x 1092.50, the overdue invoice included. The unpaid figure below leaves it out: 22 x
  // 1092.50 = 24035.00.
  EXPECT_EQ(f["outstanding"], "25127.50");
  EXPECT_EQ(f["overdue"], "1092.50");
  EXPECT_EQ(f["by_status"]["unpaid"], "24035.00");
  // Twelve months are returned although every invoice has the same issue date, so months without
  // billing are listed too.
  EXPECT_EQ(f["by_month"].size(), 12u);

  auto overview = s.get("/portfolios/" + b.portfolio + "/clients/overview", b.token).body["data"]["overview"];
  // The client overview and the portfolio's own figures must agree with the billing summary,
  // whichever view a member opens.
  EXPECT_EQ(overview["financials"]["outstanding_total"], "25127.50");
  EXPECT_EQ(overview["financials"]["billed_total"], "25127.50");
  EXPECT_EQ(overview["aging"]["current"], "24035.00");
  EXPECT_EQ(overview["top"]["outstanding"][0]["name"], "Mokoena Holdings");
  auto stats = s.get("/portfolios/" + b.portfolio, b.token).body["data"]["portfolio"]["stats"];
  EXPECT_EQ(stats["total_invoices"], 23);
  EXPECT_EQ(stats["overdue_amount"], "1092.50");
}

}  // namespace
}  // namespace vessra::test
