// VAT for a registered vendor: the VAT201 of a period from its VAT records (sales per line VAT
// code, input VAT split off allocated transactions), each box opened to its documents, the
// audit report, the payments basis against the invoice basis on the same invoice, and a filed
// period that refuses a back-dated sale and takes a back-dated purchase in the next open one.
#include <fstream>
#include <iostream>

#include "support/fixture.hpp"

namespace vessra::test {
namespace {

// Every test starts its own service process, registers a business and drives it over HTTP, then
// compares status codes and amounts in the replies with figures worked out by hand. Vendor carries
// the session (token, portfolio, client, accounts) and turns short calls into posted invoices and
// purchases. Its setUp has to run before those calls, because purchase looks accounts up in the
// map that setUp fills and invoice needs the client it creates. Documents go in through these
// helpers and come back as boxes through vatReturn, which is asked for one period at a time by its
// last day.
class VatTest : public ServiceTest {};

// Holds a reference to the process, so the ServiceProcess must outlive it; the tests declare the
// process first for that reason. It is filled as an aggregate, so the order of the fields matters
// to the braces in vendor and in the settings test.
struct Vendor {
  ServiceProcess& s;
  std::string token, portfolio, clientId;
  // Keyed by the name the service lists, not by the account code. purchase reads it with at(), so
  // an unknown name throws instead of posting to account 0.
  std::map<std::string, std::int64_t> accounts;  // name -> id
  std::string base() const { return "/portfolios/" + portfolio; }
  std::string vat() const { return base() + "/vat"; }

  Reply put(const std::string& path, const json& body) { return s.send("PUT", path, body.dump(), token); }

  // The steps build on one another: missing accounts and posting settings first, then the cutover
  // date, then the accounts that purchases debit, then VAT registration and a client. ASSERT needs
  // a void function and leaves only that function, so a failure here is recorded but the calling
  // test still goes on with a vendor that is partly set up.
  void setUp(const std::string& basis) {
    auto created = s.post(base() + "/bookkeeping/posting-settings/create-missing", json::object(), token);
    ASSERT_EQ(created.status, 200) << created.raw;
    // Read after create-missing, so that the version sent back with the cutover date is the
    // current one.
    auto current = s.get(base() + "/bookkeeping/posting-settings", token).body["data"]["settings"];
    ASSERT_EQ(
        put(base() + "/bookkeeping/posting-settings", {{"cutover_date", "2026-01-01"}, {"version", current["version"]}})
            .status,
        200);
    // The tuples decay to const char*, which gives both the same type in spite of the different
    // text lengths; the list would not compile otherwise. Purchases use the expense account with
    // code IN and the asset account with INC.
    for (const auto& [code, name, type] :
         {std::tuple{"6400", "Office Expenses", "expense"}, std::tuple{"1500", "Equipment", "asset"}})
      ASSERT_EQ(s.post(base() + "/bookkeeping/accounts",
                       {{"account_code", code}, {"account_name", name}, {"account_type", type}}, token)
                    .status,
                201);
    // The reply is kept in a named variable because the loop below walks a reference into its
    // body. Looping straight over the temporary reply would leave that reference dangling before
    // C++23.
    const auto listed = s.get(base() + "/bookkeeping/accounts", token);
    for (const auto& a : listed.body["data"]["accounts"]) accounts[a["account_name"]] = a["id"].get<std::int64_t>();
    // Category B gives two-month periods, here ending 2026-04-30, 2026-06-30 and 2026-08-31.
    // Registration starts on the cutover date, before any document the tests post. The basis is
    // the one setting that differs between vendors.
    auto saved = put(vat() + "/settings", {{"registered", true},
                                           {"vat_number", "4123456789"},
                                           {"registration_date", "2026-01-01"},
                                           {"category", "B"},
                                           {"basis", basis}});
    ASSERT_EQ(saved.status, 200) << saved.raw;
    const auto client = s.post(base() + "/clients", {{"first_name", "Thandi"}, {"company", "Mokoena Holdings"}}, token);
    // Kept as the text of the number; invoice turns it back with stoll, because client_id is sent
    // as a JSON number.
    clientId = client.body["data"]["client"]["id"].dump();
  }

  // Takes one line or an array of lines, and wraps a single object so that the service receives an
  // array either way. The discount applies to the whole invoice and is shared over its lines by
  // the service. The reply is returned whatever its status, since some tests expect a refusal.
  Reply invoice(const std::string& number, const std::string& date, const json& items,
                const std::string& discount = "0") {
    return logged(s.post(base() + "/invoices",
                         {{"client_id", std::stoll(clientId)},
                          {"invoice_number", number},
                          {"status", "sent"},
                          {"issue_date", date},
                          {"due_date", "2099-01-01"},
                          {"discount_amount", discount},
                          {"items", items.is_array() ? items : json::array({items})}},
                         token));
  }
  // Hands the reply through unchanged, so it can wrap a post inside a return statement. It prints
  // refusals that a test expects as well, so text on stderr does not by itself mean a failure.
  static Reply logged(Reply r) {
    if (r.status >= 400) std::cerr << r.raw << "\n";
    return r;
  }

  // Dr `account` the VAT-inclusive amount under `code`, Cr bank.
  Reply purchase(const std::string& date, const std::string& account, const std::string& code, const std::string& gross,
                 const std::string& reference) {
    // Both entries carry the same gross amount, so the transaction balances as posted. The VAT
    // code goes on the debit alone, and the service splits the VAT off that line.
    return s.post(base() + "/bookkeeping/transactions",
                  {{"transaction_date", date},
                   {"description", "Purchase " + reference},
                   {"reference_number", reference},
                   {"entries",
                    {{{"account_id", accounts.at(account)}, {"debit_amount", gross}, {"vat_code", code}},
                     {{"account_id", accounts.at("Bank Account")}, {"credit_amount", gross}}}}},
                  token);
  }

  // Uses EXPECT because ASSERT does not compile in a function that returns a value. After a bad
  // status the failure is recorded and the caller compares against whatever the body holds.
  json vatReturn(const std::string& end) {
    auto r = s.get(vat() + "/returns/" + end, token);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body["data"]["return"];
  }
};

// Registration comes first, since setUp needs its token and portfolio. The portfolio id is dumped
// to text because it goes into URL paths.
Vendor vendor(ServiceProcess& s, const std::string& email, const std::string& basis) {
  json r = registerUser(s, email, "Vendor Co");
  Vendor v{s, accessToken(r), r["portfolio"]["id"].dump(), "", {}};
  v.setUp(basis);
  return v;
}

// The quantity is fixed at 1, so the price is also the line's amount before VAT: 1000 under SR
// becomes 1150.00 gross.
json line(const std::string& description, const std::string& price, const std::string& code) {
  return {{"description", description}, {"quantity", 1}, {"unit_price", price}, {"vat_code", code}};
}

TEST_F(VatTest, TheReturnFillsEveryBoxFromItsRecords) {
  ServiceProcess s;
  Vendor v = vendor(s, "vat@example.com", "invoice");
  // Category B: the period March-April 2026.
  // INV-1: standard 1 000 (VAT 150), zero-rated export 500, exempt 200, capital goods 2 000 (VAT 300).
  ASSERT_EQ(v.invoice("INV-1", "2026-03-05",
                      {line("Consulting", "1000", "SR"), line("Freight abroad", "500", "ZRE"),
                       line("Rent", "200", "EX"), line("Old vehicle", "2000", "SRC")})
                .status,
            201);
  // INV-2: 300 standard + 100 zero-rated less 40 shared 30 / 10: VAT on 270 = 40.50, zero-rated 90.
  auto second = v.invoice("INV-2", "2026-03-10", {line("Training", "300", "SR"), line("Books", "100", "ZR")}, "40");
  ASSERT_EQ(second.status, 201) << second.raw;
  EXPECT_EQ(second.body["data"]["invoice"]["tax_amount"], "40.50");
  // 400 of lines less the discount of 40, plus 40.50 VAT.
  EXPECT_EQ(second.body["data"]["invoice"]["total_amount"], "400.50");
  // Input: office costs 1 150 incl. (VAT 150, box 15); equipment 2 300 incl. (VAT 300, box 14).
  auto office = v.purchase("2026-03-12", "Office Expenses", "IN", "1150.00", "BILL-1");
  ASSERT_EQ(office.status, 201) << office.raw;
  auto lines = office.body["data"]["transaction"]["lines"];
  // Two entries were posted and three lines come back, in this order: the net debit, the VAT split
  // off it, then the bank credit. At 15% the VAT in 1150.00 is 1150 x 15 / 115 = 150.00, which
  // leaves 1000.00.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["debit_amount"], "1000.00");
  EXPECT_EQ(lines[1]["debit_amount"], "150.00");
  EXPECT_TRUE(lines[1]["is_vat_line"].get<bool>());
  ASSERT_EQ(v.purchase("2026-03-15", "Equipment", "INC", "2300.00", "BILL-2").status, 201);
  // An input code on a sales line, and a sales code on a purchase, are refused.
  EXPECT_EQ(v.invoice("INV-X", "2026-03-16", {line("Wrong", "10", "IN")}).status, 422);
  // Both refused documents are dated inside the period, so the exact figures below also rely on
  // neither having been stored.
  EXPECT_EQ(v.purchase("2026-03-16", "Office Expenses", "SR", "10.00", "BILL-X").status, 422);

  json r = v.vatReturn("2026-04-30");
  EXPECT_EQ(r["period"]["start"], "2026-03-01");
  // Totals build on the other boxes: 13 is 4 plus 4A (190.50 + 300.00), 19 is 14 plus 15 (300.00 +
  // 150.00), and 20 is 13 less 19 (490.50 - 450.00 = 40.50). A change to one document above
  // therefore moves several boxes here.
  const std::map<std::string, std::string> expected = {
      {"1", "1460.50"},  // 1 150 + 310.50, VAT-inclusive
      {"4", "190.50"},   // 150 + 40.50
      {"1A", "2300.00"}, {"4A", "300.00"}, {"2", "90.00"},  {"2A", "500.00"}, {"3", "200.00"},
      {"13", "490.50"},  {"14", "300.00"}, {"14A", "0.00"}, {"15", "150.00"}, {"15A", "0.00"},
      {"19", "450.00"},  {"20", "40.50"},  {"12", "0.00"},  {"18", "0.00"}};
  // A box absent from the reply reads as null, so it fails its own comparison and the loop still
  // checks the rest.
  for (const auto& [box, amount] : expected) EXPECT_EQ(r["boxes"][box], amount) << "box " << box;
  // Output 150 + 40.50 + 300 credited, input 450 debited: the control account agrees with box 20.
  EXPECT_EQ(r["control"]["balance"], "40.50");
  EXPECT_EQ(r["control"]["difference"], "0.00");

  const auto box1Reply = s.get(v.vat() + "/returns/2026-04-30/boxes/1", v.token);
  const json box1 = box1Reply.body["data"]["entries"];
  // One entry per invoice, in date order. INV-1 has four lines, but its gross here is 1150.00
  // because just the SR line belongs to box 1.
  ASSERT_EQ(box1.size(), 2u);
  EXPECT_EQ(box1[0]["source_number"], "INV-1");
  EXPECT_EQ(box1[0]["gross"], "1150.00");
  EXPECT_EQ(box1[1]["source_number"], "INV-2");
  EXPECT_EQ(box1[1]["party_name"], "Mokoena Holdings");
  const auto box15Reply = s.get(v.vat() + "/returns/2026-04-30/boxes/15", v.token);
  const json box15 = box15Reply.body["data"]["entries"];
  // BILL-2 is missing on purpose: it was bought under INC and counts in box 14. For a purchase,
  // the source number is its reference number.
  ASSERT_EQ(box15.size(), 1u);
  EXPECT_EQ(box15[0]["source_number"], "BILL-1");

  // The report is compared with the stored file character by character, so a change to the
  // documents above or to the CSV layout means updating that file too.
  auto csv = s.get(v.vat() + "/returns/2026-04-30/audit?format=csv", v.token);
  ASSERT_EQ(csv.status, 200);
  std::ifstream golden(std::string(VESSRA_FIXTURE_DIR) + "/vat_audit.csv");
  // The empty braces make the end-of-stream iterator, and this kind of iterator keeps spaces and
  // line breaks. A file that cannot be opened yields an empty string, which then fails against a
  // report that has content.
  std::string expectedCsv((std::istreambuf_iterator<char>(golden)), {});
  EXPECT_EQ(csv.raw, expectedCsv);
  auto pdf = s.get(v.vat() + "/returns/2026-04-30/audit?format=pdf", v.token);
  EXPECT_EQ(pdf.status, 200);
  // Checks the PDF signature alone; the figures are covered by the CSV comparison.
  EXPECT_EQ(pdf.raw.substr(0, 5), "%PDF-");
}

TEST_F(VatTest, AFiledPeriodKeepsItsFiguresAndRefusesABackDatedSale) {
  ServiceProcess s;
  Vendor v = vendor(s, "filed@example.com", "invoice");
  ASSERT_EQ(v.invoice("INV-1", "2026-03-05", {line("Consulting", "1000", "SR")}).status, 201);
  // A catalogue service gives its lines its VAT code; a purchase code is refused on it.
  EXPECT_EQ(
      s.post(v.base() + "/products", {{"name", "Wrong"}, {"unit_price", "1"}, {"vat_code", "IN"}}, v.token).status,
      422);
  const auto service =
      s.post(v.base() + "/products", {{"name", "Books"}, {"unit_price", "80"}, {"vat_code", "ZR"}}, v.token);
  ASSERT_EQ(service.status, 201) << service.raw;
  // The line names no VAT code of its own, so the ZR expected below can come only from the
  // catalogue service. It is a single object, which invoice wraps into an array.
  auto books = v.invoice("INV-B", "2026-03-06",
                         {{"description", "Books"},
                          {"quantity", 1},
                          {"unit_price", "80"},
                          {"service_id", service.body["data"]["product"]["id"]}});
  ASSERT_EQ(books.status, 201) << books.raw;
  EXPECT_EQ(books.body["data"]["invoice"]["items"][0]["vat_code"], "ZR");
  // At 15% the 80 would carry 12.00, so zero shows that the code drives the tax and is not just
  // stored beside it.
  EXPECT_EQ(books.body["data"]["invoice"]["tax_amount"], "0.00");
  // The period's own last day is still too early.
  EXPECT_EQ(s.post(v.vat() + "/returns/2026-04-30/file", {{"filed_on", "2026-04-30"}}, v.token).status, 422)
      << "filed only after the period ends";
  auto filed =
      s.post(v.vat() + "/returns/2026-04-30/file", {{"filed_on", "2026-05-20"}, {"reference", "SUB-1"}}, v.token);
  ASSERT_EQ(filed.status, 200) << filed.raw;
  EXPECT_EQ(filed.body["data"]["return"]["status"], "filed");
  // A second filing is a conflict even with another date, so the first filing's date and reference
  // stay.
  EXPECT_EQ(s.post(v.vat() + "/returns/2026-04-30/file", {{"filed_on", "2026-05-21"}}, v.token).status, 409);

  // The body is valid, so this is a 409 about the state of the period and not a 422 about a field.
  auto late = v.invoice("INV-2", "2026-04-10", {line("Late work", "100", "SR")});
  EXPECT_EQ(late.status, 409);
  EXPECT_NE(late.body["message"].get<std::string>().find("has been filed"), std::string::npos) << late.raw;
  // A purchase dated in the filed period is reported in the next open one.
  ASSERT_EQ(v.purchase("2026-04-12", "Office Expenses", "IN", "115.00", "BILL-9").status, 201);
  // Box 4 holds the 150.00 of INV-1 alone: INV-B is zero-rated, and the refused INV-2 would have
  // added 15.00. The 15.00 of input VAT in BILL-9 (115 x 15 / 115) shows up in the period ending
  // 2026-06-30.
  json filedReturn = v.vatReturn("2026-04-30");
  EXPECT_EQ(filedReturn["boxes"]["15"], "0.00");
  EXPECT_EQ(filedReturn["boxes"]["4"], "150.00");
  EXPECT_EQ(filedReturn["filed"]["reference"], "SUB-1");
  EXPECT_EQ(v.vatReturn("2026-06-30")["boxes"]["15"], "15.00");

  const auto listReply = s.get(v.vat() + "/returns", v.token);
  const json list = listReply.body["data"]["returns"];
  // Without this flag the loop would pass when the period is not listed at all.
  bool seen = false;
  for (const auto& row : list)
    if (row["period_end"] == "2026-04-30") {
      seen = true;
      EXPECT_EQ(row["status"], "filed");
    }
  EXPECT_TRUE(seen);
}

// A credit note in its invoice's own open period reduces boxes 1 and 4; one dated in a filed
// period is refused; one against an invoice of a filed period is reported in the open period
// as an adjustment (box 18), so the filed return stands.
//   INV-1 2026-03-05: 1 000 SR -> box 1 1 150,00, box 4 150,00
//   CN 2026-03-20, 200 of it -> box 1 1 150 - 230 = 920,00, box 4 150 - 30 = 120,00
//   CN 2026-05-10, 100 of it -> May-June: box 18 15,00, box 19 15,00, box 20 -15,00
TEST_F(VatTest, CreditNotesReduceTheirInvoicesPeriodOrAdjustTheOpenOne) {
  ServiceProcess s;
  Vendor v = vendor(s, "credit-vat@example.com", "invoice");
  auto made = v.invoice("INV-1", "2026-03-05", {line("Consulting", "1000", "SR")});
  ASSERT_EQ(made.status, 201) << made.raw;
  const json invoice = made.body["data"]["invoice"];
  // The amount is before VAT, so crediting 200.00 takes 230.00 off box 1. The note points at the
  // invoice's item and sends no VAT code; the service takes the code from that item.
  auto credit = [&](const std::string& date, const std::string& amount) {
    return Vendor::logged(s.post(v.base() + "/invoices/" + invoice["id"].dump() + "/credit-notes",
                                 {{"reason", "Discount agreed"},
                                  {"credit_date", date},
                                  {"lines", {{{"invoice_item_id", invoice["items"][0]["id"]}, {"amount", amount}}}}},
                                 v.token));
  };
  auto first = credit("2026-03-20", "200.00");
  ASSERT_EQ(first.status, 201) << first.raw;
  EXPECT_EQ(first.body["data"]["credit_note"]["lines"][0]["vat_code"], "SR");
  json march = v.vatReturn("2026-04-30");
  EXPECT_EQ(march["boxes"]["1"], "920.00");
  EXPECT_EQ(march["boxes"]["4"], "120.00");

  // Filing comes after the first credit note, which fixes box 4 at 120.00. From here on the credit
  // date decides the outcome: inside the filed period it is refused, after it the note is
  // accepted.
  ASSERT_EQ(s.post(v.vat() + "/returns/2026-04-30/file", {{"filed_on", "2026-05-20"}}, v.token).status, 200);
  EXPECT_EQ(credit("2026-04-15", "50.00").status, 409) << "dated inside the filed period";
  ASSERT_EQ(credit("2026-05-10", "100.00").status, 201);
  EXPECT_EQ(v.vatReturn("2026-04-30")["boxes"]["4"], "120.00") << "the filed return stands";
  json may = v.vatReturn("2026-06-30");
  EXPECT_EQ(may["boxes"]["18"], "15.00");
  EXPECT_EQ(may["boxes"]["19"], "15.00");
  // The adjustment sits on the input side, through box 18 into box 19. With no output VAT in this
  // period, box 20 is 0 - 15.00, an amount due back to the vendor.
  EXPECT_EQ(may["boxes"]["20"], "-15.00");
}

TEST_F(VatTest, PaymentsBasisReportsByPaymentDate) {
  // The same invoice (100 + 15 VAT) paid 50 in May and 65 in July.
  // Invoice basis: all of it in March-April. Payments basis: 50 x 15 / 115 = 6.52 in May-June
  // (net 43.48), the last payment the rest: 8.48 (net 56.52) in July-August.
  struct Case {
    // Expected box 4 of the three periods, in date order. Each row adds up to the invoice's 15.00
    // of VAT: the basis moves it in time but does not change the total.
    std::string basis, marApr, mayJun, julAug;
  };
  // Each case gets a fresh service, so the same invoice number and dates can be used under both
  // bases.
  for (const auto& c : std::vector<Case>{{"invoice", "15.00", "0.00", "0.00"}, {"payments", "0.00", "6.52", "8.48"}}) {
    ServiceProcess s;
    Vendor v = vendor(s, c.basis + "@example.com", c.basis);
    auto inv = v.invoice("INV-1", "2026-03-05", {line("Consulting", "100", "SR")});
    ASSERT_EQ(inv.status, 201) << inv.raw;
    std::string path = v.base() + "/invoices/" + inv.body["data"]["invoice"]["id"].dump();
    // The two payments add up to exactly 115.00, which makes the July one the last. Giving it the
    // remainder (15.00 - 6.52) means no cent is lost or added by rounding.
    for (const auto& [amount, date] : {std::pair{"50.00", "2026-05-10"}, std::pair{"65.00", "2026-07-02"}})
      ASSERT_EQ(s.post(path + "/record-payment",
                       {{"amount", amount}, {"payment_date", date}, {"payment_method", "eft"}}, v.token)
                    .status,
                200);
    EXPECT_EQ(v.vatReturn("2026-04-30")["boxes"]["4"], c.marApr) << c.basis;
    json may = v.vatReturn("2026-06-30");
    EXPECT_EQ(may["boxes"]["4"], c.mayJun) << c.basis;
    EXPECT_EQ(may["control"]["difference"], "0.00") << c.basis << ": the control account follows box 20";
    EXPECT_EQ(v.vatReturn("2026-08-31")["boxes"]["4"], c.julAug) << c.basis;
    if (c.basis == "payments") {
      // Box 1 includes VAT, so it shows the payment itself: 43.48 net plus 6.52.
      EXPECT_EQ(may["boxes"]["1"], "50.00");
    }
  }
}

TEST_F(VatTest, SettingsAreValidatedAndANonVendorChargesNoVat) {
  ServiceProcess s;
  json r = registerUser(s, "plain@example.com", "Plain Co");
  // Built without setUp, so this business is not registered for VAT and has no accounts map; the
  // client is added further down.
  Vendor v{s, accessToken(r), r["portfolio"]["id"].dump(), "", {}};
  const auto listed = s.get(v.vat() + "/codes", v.token);
  const json codes = listed.body["data"]["codes"];
  ASSERT_GE(codes.size(), 11u) << "seeded for a new business";
  EXPECT_EQ(codes[0]["code"], "SR");
  EXPECT_EQ(codes[0]["rate"], 15.0);
  // One valid number, then a wrong first digit, nine digits, and a letter among the digits. The
  // valid case comes first and is switched off again inside the loop, so the business is
  // unregistered when the invoice is made.
  for (const auto& [number, ok] : {std::pair{"4123456789", true}, std::pair{"5123456789", false},
                                   std::pair{"412345678", false}, std::pair{"41234567a9", false}}) {
    auto saved = v.put(v.vat() + "/settings",
                       {{"registered", true}, {"vat_number", number}, {"registration_date", "2026-01-01"}});
    EXPECT_EQ(saved.status, ok ? 200 : 422) << number << saved.raw;
    if (ok) {
      EXPECT_EQ(v.put(v.vat() + "/settings", {{"registered", false}, {"version", 99}}).status, 409) << "stale";
      // Must succeed, because the zero tax checked below depends on the registration being off. It
      // sends the version that the save just returned.
      auto off =
          v.put(v.vat() + "/settings", {{"registered", false}, {"version", saved.body["data"]["settings"]["version"]}});
      ASSERT_EQ(off.status, 200) << off.raw;
    }
  }
  const auto client = s.post(v.base() + "/clients", {{"first_name", "Sipho"}}, v.token);
  v.clientId = client.body["data"]["client"]["id"].dump();
  auto plain = s.post(v.base() + "/invoices",
                      {{"client_id", std::stoll(v.clientId)},
                       {"tax_rate", 15},
                       {"items", {{{"description", "Work"}, {"quantity", 1}, {"unit_price", "100"}}}}},
                      v.token);
  ASSERT_EQ(plain.status, 201) << plain.raw;
  // The request asks for a tax rate of 15, yet no VAT is charged: registration outweighs the rate
  // sent.
  EXPECT_EQ(plain.body["data"]["invoice"]["tax_amount"], "0.00");

  // A dated rate: a new rate from a date applies from that date only.
  auto added = s.post(v.vat() + "/codes/" + codes[0]["id"].dump() + "/rates",
                      {{"effective_from", "2030-04-01"}, {"rate", "16"}}, v.token);
  ASSERT_EQ(added.status, 201) << added.raw;
  // The code reports the rate in force now, so the 16 starting in 2030 is stored without changing
  // this figure.
  EXPECT_EQ(added.body["data"]["code"]["rate"], 15.0);
  // A code takes one rate per start date, so the same date with another rate is a conflict and
  // does not overwrite the 16.
  EXPECT_EQ(s.post(v.vat() + "/codes/" + codes[0]["id"].dump() + "/rates",
                   {{"effective_from", "2030-04-01"}, {"rate", "17"}}, v.token)
                .status,
            409);
}

}  // namespace
}  // namespace vessra::test
