// Paying invoices from outside: gateways whose secrets never come back, the public token
// routes, signed sessions and notifications (tampered ones refused, replays ignored), the
// built-in test gateway, the invoice PDF and the reminder mail.
#include <cstdio>
#include <fstream>

#include "domain/gateways.hpp"
#include "support/fixture.hpp"

namespace vessra::test {
namespace {

class PaymentsTest : public ServiceTest {};

struct Shop {
  std::string token, portfolio, invoiceBase, invoiceId, publicToken;
};

Shop invoiceFor(ServiceProcess& s, const std::string& email, const std::string& number) {
  json owner = registerUser(s, email, "Owner Co");
  Shop x{accessToken(owner), owner["portfolio"]["id"].dump(), "", "", ""};
  auto client = s.post("/portfolios/" + x.portfolio + "/clients",
                       {{"first_name", "Thandi"},
                        {"company", "Mokoena Holdings"},
                        {"email", "thandi@example.co.za"},
                        {"tax_number", "4987654321"}},
                       x.token);
  x.invoiceBase = "/portfolios/" + x.portfolio + "/invoices";
  auto v = s.post(x.invoiceBase,
                  {{"client_id", client.body["data"]["client"]["id"]},
                   {"invoice_number", number},
                   {"status", "sent"},
                   {"issue_date", "2026-03-01"},
                   {"due_date", "2099-03-08"},
                   {"tax_rate", 15},
                   {"items", {{{"description", "Bookkeeping, March"}, {"quantity", 1}, {"unit_price", "1000.00"}}}}},
                  x.token);
  x.invoiceId = v.body["data"]["invoice"]["id"].dump();
  x.publicToken = v.body["data"]["invoice"]["public_token"];
  return x;
}

json payfast() {
  return {{"gateway_type", "payfast"},
          {"gateway_name", "Owner Payfast"},
          {"merchant_id", "10000100"},
          {"merchant_key", "46f0cd694581a"},
          {"passphrase", "jt7NOE43FZPn"},
          {"is_active", true},
          {"is_default", true}};
}

std::string form(const gateways::FormFields& fields) {
  std::string out;
  for (const auto& [k, v] : fields) {
    out += (out.empty() ? "" : "&") + k + "=";
    for (unsigned char c : v) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(buf);
    }
  }
  return out;
}

gateways::FormFields signedNotice(const std::string& ref, const std::string& amount, const std::string& merchant) {
  gateways::FormFields f = {{"m_payment_id", ref},         {"pf_payment_id", "1089250"}, {"payment_status", "COMPLETE"},
                            {"item_name", "Invoice #A-1"}, {"amount_gross", amount},     {"merchant_id", merchant}};
  f.emplace_back("signature", gateways::signature(f, "jt7NOE43FZPn"));
  return f;
}

TEST_F(PaymentsTest, GatewayNotificationsAreCheckedAndRecordedOnce) {
  ServiceProcess s;
  Shop x = invoiceFor(s, "owner@example.com", "A-1");
  auto created = s.post("/portfolios/" + x.portfolio + "/payment-gateways", payfast(), x.token);
  ASSERT_EQ(created.status, 201) << created.raw;
  EXPECT_EQ(created.raw.find("46f0cd694581a"), std::string::npos);
  EXPECT_EQ(created.raw.find("jt7NOE43FZPn"), std::string::npos);
  json gateway = created.body["data"]["gateway"];
  EXPECT_EQ(gateway["merchant_key_masked"], "••••581a");
  EXPECT_EQ(gateway["has_passphrase"], true);
  auto listed = s.get("/portfolios/" + x.portfolio + "/payment-gateways", x.token);
  EXPECT_EQ(listed.raw.find("46f0cd694581a"), std::string::npos);
  {
    // Stored sealed: the database alone (a copy, a backup) does not give the secrets away.
    Store store(s.database(), 1);
    std::string key, passphrase;
    store.read([&](soci::session& sql) {
      sql << "SELECT merchant_key, passphrase FROM payment_gateways", soci::into(key), soci::into(passphrase);
    });
    for (const auto& stored : {key, passphrase}) {
      EXPECT_EQ(stored.rfind("sealed:v1:", 0), 0u) << stored;
      EXPECT_EQ(stored.find("46f0cd694581a"), std::string::npos);
      EXPECT_EQ(stored.find("jt7NOE43FZPn"), std::string::npos);
    }
  }

  // A session through the public token: a signed form for the gateway.
  auto session = s.post("/public/invoices/payment-session?token=" + x.publicToken,
                        {{"gateway_id", gateway["id"]}, {"amount", "400.00"}, {"item_name", "Invoice #A-1"}});
  ASSERT_EQ(session.status, 200) << session.raw;
  json fields = session.body["data"]["fields"];
  EXPECT_EQ(session.body["data"]["action"], "https://sandbox.payfast.co.za/eng/process");
  EXPECT_EQ(fields["amount"], "400.00");
  EXPECT_FALSE(fields["signature"].get<std::string>().empty());
  EXPECT_EQ(s.post("/public/invoices/payment-session?token=" + x.publicToken,
                   {{"gateway_id", gateway["id"]}, {"amount", "1150.01"}})
                .status,
            422);
  std::string ref = fields["m_payment_id"];
  std::string notify = "/public/payments/payfast/notify";
  auto post = [&](const gateways::FormFields& f) {
    return s.send("POST", notify, form(f), "", "application/x-www-form-urlencoded");
  };

  auto tamperedAmount = signedNotice(ref, "400.00", "10000100");
  tamperedAmount[4].second = "4000.00";  // signature no longer matches
  auto wrongSignature = signedNotice(ref, "400.00", "10000100");
  wrongSignature.back().second = "0123456789abcdef0123456789abcdef";
  for (const auto& bad : {tamperedAmount, wrongSignature, signedNotice(ref, "399.00", "10000100"),
                          signedNotice(ref, "400.00", "99999999"), signedNotice("unknown", "400.00", "10000100")})
    EXPECT_EQ(post(bad).status, 400) << form(bad);
  std::string item = x.invoiceBase + "/" + x.invoiceId;
  EXPECT_EQ(s.get(item, x.token).body["data"]["invoice"]["balance_due"], "1150.00");

  auto good = post(signedNotice(ref, "400.00", "10000100"));
  ASSERT_EQ(good.status, 200) << good.raw;
  EXPECT_EQ(good.body["data"]["applied"], true);
  auto replay = post(signedNotice(ref, "400.00", "10000100"));
  EXPECT_EQ(replay.status, 200);
  EXPECT_EQ(replay.body["data"]["applied"], false);
  json invoice = s.get(item, x.token).body["data"]["invoice"];
  EXPECT_EQ(invoice["balance_due"], "750.00");
  EXPECT_EQ(invoice["status"], "pending");
  auto done = s.get(item + "/payment-transactions?status=COMPLETE&limit=100", x.token);
  ASSERT_EQ(done.body["data"]["items"].size(), 1u) << done.raw;
  EXPECT_EQ(done.body["data"]["items"][0]["gateway_reference"], "1089250");
}

TEST_F(PaymentsTest, PublicTokensRevealOnlyTheirOwnInvoice) {
  ServiceProcess s;
  Shop a = invoiceFor(s, "alice@example.com", "A-1");
  Shop b = invoiceFor(s, "bob@example.com", "B-1");
  auto mine = s.get("/public/invoices/details?token=" + a.publicToken);
  ASSERT_EQ(mine.status, 200) << mine.raw;
  EXPECT_EQ(mine.body["data"]["invoice"]["invoice_number"], "A-1");
  EXPECT_EQ(mine.body["data"]["invoice"]["balance_due"], "1150.00");
  EXPECT_EQ(mine.raw.find("thandi@example.co.za"), std::string::npos);
  EXPECT_EQ(mine.raw.find("B-1"), std::string::npos);
  for (const std::string& wrong : {std::string(""), std::string("x"), a.publicToken + "x", a.invoiceId,
                                   a.publicToken.substr(0, a.publicToken.size() - 1)}) {
    auto r = s.get("/public/invoices/details?token=" + wrong);
    EXPECT_EQ(r.status, 404) << wrong;
    EXPECT_TRUE(r.body["data"].is_null());
    EXPECT_EQ(s.get("/public/invoices/pdf?token=" + wrong).status, 404);
    EXPECT_EQ(s.post("/public/invoices/payment-session?token=" + wrong, {{"gateway_id", 1}}).status, 404);
  }
  // B's gateway is not A's to use, even with A's token.
  auto gw = s.post("/portfolios/" + b.portfolio + "/payment-gateways", payfast(), b.token);
  EXPECT_EQ(s.post("/public/invoices/payment-session?token=" + a.publicToken,
                   {{"gateway_id", gw.body["data"]["gateway"]["id"]}, {"amount", "10.00"}})
                .status,
            422);
}

TEST_F(PaymentsTest, TestGatewayPaysThroughItsCheckoutPage) {
  ServiceProcess plain;
  Shop off = invoiceFor(plain, "off@example.com", "T-0");
  EXPECT_EQ(plain
                .post("/portfolios/" + off.portfolio + "/payment-gateways",
                      {{"gateway_type", "test"}, {"is_active", true}}, off.token)
                .status,
            422);

  ServiceProcess s(ServiceProcess::Options{{{"VESSRA_TEST_GATEWAY", "1"}}, {}});
  Shop x = invoiceFor(s, "owner@example.com", "T-1");
  auto gw = s.post("/portfolios/" + x.portfolio + "/payment-gateways", {{"gateway_type", "test"}, {"is_active", true}},
                   x.token);
  ASSERT_EQ(gw.status, 201) << gw.raw;
  EXPECT_EQ(gw.body["data"]["gateway"]["gateway_name"], "Test Gateway");
  auto session = s.post("/public/invoices/payment-session?token=" + x.publicToken,
                        {{"gateway_id", gw.body["data"]["gateway"]["id"]}, {"amount", "1150.00"}});
  ASSERT_EQ(session.status, 200) << session.raw;
  gateways::FormFields fields;
  for (auto& [k, v] : session.body["data"]["fields"].items()) fields.emplace_back(k, v.get<std::string>());
  auto page = s.send("POST", "/public/test-gateway/checkout", form(fields), "", "application/x-www-form-urlencoded");
  ASSERT_EQ(page.status, 200) << page.raw;
  EXPECT_NE(page.raw.find("1150.00"), std::string::npos);
  EXPECT_NE(page.raw.find(">Pay<"), std::string::npos);
  EXPECT_NE(page.raw.find(">Cancel<"), std::string::npos);
  for (auto& [k, v] : fields)
    if (k == "amount") v = "1.00";
  EXPECT_EQ(s.send("POST", "/public/test-gateway/pay", form(fields), "", "application/x-www-form-urlencoded").status,
            400);
  for (auto& [k, v] : fields)
    if (k == "amount") v = "1150.00";
  auto paid = s.send("POST", "/public/test-gateway/pay", form(fields), "", "application/x-www-form-urlencoded");
  EXPECT_EQ(paid.status, 303);
  std::string location;
  for (const auto& [k, v] : paid.headers)
    if (k == "Location") location = v;
  EXPECT_NE(location.find("/public/payment/complete"), std::string::npos) << location;
  json invoice = s.get(x.invoiceBase + "/" + x.invoiceId, x.token).body["data"]["invoice"];
  EXPECT_EQ(invoice["status"], "paid");
  EXPECT_FALSE(invoice["paid_at"].is_null());
  EXPECT_EQ(s.get("/public/invoices/details?token=" + x.publicToken).body["data"]["invoice"]["status"], "paid");
}

TEST_F(PaymentsTest, PdfIsATaxInvoiceAndTheReminderLinksThePaymentPage) {
  ServiceProcess s;
  Shop x = invoiceFor(s, "owner@example.com", "INV-2026-001");
  std::string item = x.invoiceBase + "/" + x.invoiceId;
  auto plainPdf = s.get(item + "/pdf", x.token);
  ASSERT_EQ(plainPdf.status, 200);
  ASSERT_EQ(s.patch("/portfolios/" + x.portfolio,
                    {{"tax_number", "4123456789"}, {"address_street", "1 Long Street"}, {"address_city", "Cape Town"}},
                    x.token)
                .status,
            200);
  auto pdf = s.get(item + "/pdf", x.token);
  ASSERT_EQ(pdf.status, 200) << pdf.raw.substr(0, 200);
  EXPECT_EQ(pdf.contentType, "application/pdf");
  EXPECT_EQ(pdf.raw.rfind("%PDF", 0), 0u);
  std::string disposition;
  for (const auto& [k, v] : pdf.headers)
    if (k == "Content-Disposition") disposition = v;
  EXPECT_EQ(disposition, "attachment; filename=\"INV-2026-001.pdf\"");
  auto textOf = [&](const std::string& bytes) {
    auto file = s.folder() / "invoice.pdf";
    std::ofstream(file, std::ios::binary) << bytes;
    std::string command = "pdftotext -layout '" + file.string() + "' -";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buf[4096];
    while (pipe && fgets(buf, sizeof buf, pipe)) out += buf;
    if (pipe) pclose(pipe);
    return out;
  };
  std::string text = textOf(pdf.raw);
  for (const char* expected :
       {"Tax Invoice", "4123456789", "INV-2026-001", "Owner Co", "1 Long Street", "Mokoena Holdings", "4987654321",
        "Bookkeeping, March", "2026-03-01", "R 150.00", "R 1 150.00"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
  std::string plainText = textOf(plainPdf.raw);
  EXPECT_EQ(plainText.find("Tax Invoice"), std::string::npos);
  EXPECT_NE(plainText.find("Invoice"), std::string::npos);
  EXPECT_EQ(s.get("/public/invoices/pdf?token=" + x.publicToken).status, 200);

  auto reminder = s.post(item + "/reminder", json::object(), x.token);
  ASSERT_EQ(reminder.status, 200) << reminder.raw;
  EXPECT_EQ(reminder.body["message"], "Reminder sent to thandi@example.co.za");
  std::string mail;
  for (auto& e : std::filesystem::directory_iterator(s.dataDir() / "outbox"))
    if (e.path().extension() == ".eml") {
      std::ifstream in(e.path());
      mail.assign(std::istreambuf_iterator<char>(in), {});
    }
  EXPECT_NE(mail.find("/public/invoice/" + x.publicToken + "/pay"), std::string::npos) << mail;
  EXPECT_EQ(s.post(item + "/resend", json::object(), x.token).body["message"], "Invoice sent to thandi@example.co.za");
  // A draft is not sent, nor reminded of.
  json sentVersion = s.get(item, x.token).body["data"]["invoice"]["version"];
  ASSERT_EQ(s.patch(item, {{"status", "draft"}, {"version", sentVersion}}, x.token).status, 200);
  EXPECT_EQ(s.post(item + "/resend", json::object(), x.token).status, 409);
  EXPECT_EQ(s.post(item + "/reminder", json::object(), x.token).status, 409);
}

}  // namespace
}  // namespace vessra::test
