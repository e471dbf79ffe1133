// Paying invoices from outside: gateways whose secrets never come back, the public token
// routes, signed sessions and notifications (tampered ones refused, replays ignored), the
// built-in test gateway, the invoice PDF and the reminder mail.
#include <cstdio>
#include <fstream>
#include <memory>

#include "domain/gateways.hpp"
#include "support/fixture.hpp"
#include "support/gateway_standin.hpp"
#include "support/outbox.hpp"

namespace vessra::test {
namespace {

// Drives a running service over HTTP as the business owner, the paying client and the gateway, and
// reads its database or outbox where a reply cannot show the result. A test starts its own
// service, lets invoiceFor register an owner and issue an invoice of 1150.00, then carries the
// owner's access token and the invoice's public token through the later requests. A payment goes
// from a session to the signed fields it returns, then to a notice or a test gateway post, and
// last to the invoice's balance. signedNotice signs and form encodes, so a field changed between
// the two plays tampering. Where age matters, created_at is moved back in the database instead of
// waiting.
class PaymentsTest : public ServiceTest {};

// The ids are kept as the text that goes into a path, while publicToken is the plain string a
// client would carry in a link. token signs the owner in and must not be mixed up with
// publicToken, which opens one invoice without a login.
struct Shop {
  std::string token, portfolio, invoiceBase, invoiceId, publicToken;
};

// Registers the owner, adds a client and issues the invoice, in that order because each request
// needs an id from the reply before it. Nothing is asserted here, so a failed step shows up as a
// wrong or missing value in the calling test. Tests that need two businesses call it twice with
// different emails.
Shop invoiceFor(ServiceProcess& s, const std::string& email, const std::string& number) {
  json owner = registerUser(s, email, "Owner Co");
  // dump() writes a numeric id as bare digits, ready to be joined into a path; the remaining
  // members stay empty until their replies arrive.
  Shop x{accessToken(owner), owner["portfolio"]["id"].dump(), "", "", ""};
  auto client = s.post("/portfolios/" + x.portfolio + "/clients",
                       {{"first_name", "Thandi"},
                        {"company", "Mokoena Holdings"},
                        {"email", "thandi@example.co.za"},
                        {"tax_number", "4987654321"}},
                       x.token);
  x.invoiceBase = "/portfolios/" + x.portfolio + "/invoices";
  // One item of 1000.00 at 15% tax gives 150.00 tax and a total of 1150.00, the figure the later
  // balance, payment and PDF checks rest on. Status "sent" matters, since a draft cannot be sent
  // or reminded of, and the due date in 2099 keeps the invoice from falling due while the tests
  // run.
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

// The merchant id and passphrase here must match the ones signedNotice is called with, or genuine
// notices would be refused. Tests change the returned copy, for instance by erasing the
// passphrase, without touching one another.
json payfast() {
  return {{"gateway_type", "payfast"},
          {"gateway_name", "Owner Payfast"},
          {"merchant_id", "10000100"},
          {"merchant_key", "46f0cd694581a"},
          {"passphrase", "jt7NOE43FZPn"},
          {"is_active", true},
          {"is_default", true}};
}

// Builds a URL-encoded body in the order of the fields. Letters and digits pass through and other
// bytes of a value become %XX, so "400.00" is sent as "400%2E00" and a space as %20. Keys are
// written as they are, which holds while they consist of letters, digits and underscores.
std::string form(const gateways::FormFields& fields) {
  std::string out;
  for (const auto& [k, v] : fields) {
    out += (out.empty() ? "" : "&") + k + "=";
    // The bytes are taken as unsigned because isalnum is undefined for negative values, and a
    // negative char would also print as more than two hex digits.
    for (unsigned char c : v) {
      // Room for the percent sign, two hex digits and the closing null that snprintf writes.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(buf);
    }
  }
  return out;
}

// Builds the notice PayFast would send for session ref. The defaults make it a genuine completion;
// a test overrides one argument to get a notice that is still signed consistently but wrong in
// that respect. The field order is relied on by callers, which reach amount_gross by index 4 and
// the signature as the last element.
gateways::FormFields signedNotice(const std::string& ref, const std::string& amount, const std::string& merchant,
                                  const std::string& status = "COMPLETE",
                                  const std::string& passphrase = "jt7NOE43FZPn",
                                  const std::string& gatewayId = "1089250") {
  gateways::FormFields f = {{"m_payment_id", ref},         {"pf_payment_id", gatewayId}, {"payment_status", status},
                            {"item_name", "Invoice #A-1"}, {"amount_gross", amount},     {"merchant_id", merchant}};
  // Signed before the signature itself is added, so it covers the six fields above and not its own
  // value.
  f.emplace_back("signature", gateways::signature(f, passphrase));
  return f;
}

// PayFast's side: notices come from 127.0.0.9 (the range the service is told), and the
// stand-in confirms only the notices PayFast itself sent (their ids start with 10).
struct PayfastSide {
  // Declared before the service so that it is destroyed after it: the service can still reach its
  // validation address for as long as it runs.
  GatewayStandIn payfast;
  std::unique_ptr<ServiceProcess> service;
  PayfastSide() {
    // Answers by looking for "pf_payment_id=10" in the posted body: 1089250 is confirmed as VALID,
    // while 666 gets INVALID even though its signature is right.
    payfast.on("POST", "/eng/query/validate", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.body.find("pf_payment_id=10") != std::string::npos ? "VALID" : "INVALID", "text/plain");
    });
    // Must come before the options below, which build the validation address from payfast.url().
    payfast.start();
    service = std::make_unique<ServiceProcess>(
        ServiceProcess::Options{{{"VESSRA_TEST_GATEWAY", "1"},
                                 {"VESSRA_PUBLIC_URL", "https://billing.example.co.za"},
                                 {"VESSRA_PAYFAST_NOTIFY_SOURCES", "127.0.0.9/32"},
                                 {"VESSRA_PAYFAST_VALIDATE_URL", payfast.url() + "/eng/query/validate"}},
                                {}});
  }
  // Delivers a notice from a chosen local address, which an ordinary client call would not let the
  // test pick. The request is therefore written by hand, with the full /business-api path that the
  // session hands out as notify_url.
  Reply notify(const gateways::FormFields& f, const std::string& from = "127.0.0.9") {
    std::string body = form(f);
    // Content-Length has to be the size of the encoded body, not of the fields, or the service
    // would read too little or wait for more. Connection: close ends the exchange after one reply.
    return service->rawExchange(
        "POST /business-api/public/payments/payfast/notify HTTP/1.1\r\nHost: "
        "127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body,
        from);
  }
};

// The order of the steps carries the proof: refused notices first, with the balance untouched,
// then a cancellation, then the completion, then replays. A refused notice that had left a trace
// would upset the counts and amounts checked after it.
TEST_F(PaymentsTest, GatewayNotificationsAreCheckedAndRecordedOnce) {
  PayfastSide side;
  ServiceProcess& s = *side.service;
  Shop x = invoiceFor(s, "owner@example.com", "A-1");
  auto created = s.post("/portfolios/" + x.portfolio + "/payment-gateways", payfast(), x.token);
  ASSERT_EQ(created.status, 201) << created.raw;
  // Searches the raw reply instead of a named field, so a secret returned under an unexpected key
  // would be caught too.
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
    // Both columns are read straight from the table, past the API's masking. The test has created
    // a single gateway, so the query needs no WHERE clause.
    std::string key, passphrase;
    store.read([&](soci::session& sql) {
      sql << "SELECT merchant_key, passphrase FROM payment_gateways", soci::into(key), soci::into(passphrase);
    });
    for (const auto& stored : {key, passphrase}) {
      // rfind with position 0 can match only at the start, so a result of 0 means the stored text
      // begins with the prefix.
      EXPECT_EQ(stored.rfind("sealed:v1:", 0), 0u) << stored;
      EXPECT_EQ(stored.find("46f0cd694581a"), std::string::npos);
      EXPECT_EQ(stored.find("jt7NOE43FZPn"), std::string::npos);
    }
  }

  // A session through the public token: a signed form for the gateway, whose links all use
  // the one public address.
  auto session = s.post("/public/invoices/payment-session?token=" + x.publicToken,
                        {{"gateway_id", gateway["id"]}, {"amount", "400.00"}, {"item_name", "Invoice #A-1"}});
  ASSERT_EQ(session.status, 200) << session.raw;
  json fields = session.body["data"]["fields"];
  EXPECT_EQ(session.body["data"]["action"], "https://sandbox.payfast.co.za/eng/process");
  EXPECT_EQ(fields["amount"], "400.00");
  EXPECT_EQ(fields["notify_url"], "https://billing.example.co.za/business-api/public/payments/payfast/notify");
  EXPECT_EQ(fields["return_url"], "https://billing.example.co.za/public/payment/complete");
  EXPECT_FALSE(fields["signature"].get<std::string>().empty());
  // One cent above the 1150.00 due. The open session for 400.00 has not lowered the balance, and
  // an amount beyond it is refused before any session is made: the count of one transaction below
  // confirms this.
  EXPECT_EQ(s.post("/public/invoices/payment-session?token=" + x.publicToken,
                   {{"gateway_id", gateway["id"]}, {"amount", "1150.01"}})
                .status,
            422);
  // This reference ties a later notice to the session, and through it to the invoice and the
  // agreed amount.
  std::string ref = fields["m_payment_id"];

  auto tamperedAmount = signedNotice(ref, "400.00", "10000100");
  // Index 4 is amount_gross. Changing it after signing leaves a signature made for 400.00 beside
  // an amount of 4000.00.
  tamperedAmount[4].second = "4000.00";  // signature no longer matches
  auto wrongSignature = signedNotice(ref, "400.00", "10000100");
  wrongSignature.back().second = "0123456789abcdef0123456789abcdef";
  auto otherCurrency = signedNotice(ref, "400.00", "10000100");
  // The currency goes in just before the signature, which must stay last because the next line
  // overwrites back().
  otherCurrency.insert(otherCurrency.end() - 1, {"currency", "USD"});
  // Signs again over everything but the last element, so the signature is right for the changed
  // notice and the refusal has to come from the currency.
  otherCurrency.back().second = gateways::signature({otherCurrency.begin(), otherCurrency.end() - 1}, "jt7NOE43FZPn");
  // A row that leaves out from comes from the accepted address, so its refusal is due to what the
  // notice says.
  struct Bad {
    const char* why;
    gateways::FormFields notice;
    std::string from = "127.0.0.9";
  };
  for (const auto& bad : std::vector<Bad>{
           {"tampered amount", tamperedAmount},
           {"wrong signature", wrongSignature},
           {"signed without the passphrase", signedNotice(ref, "400.00", "10000100", "COMPLETE", "")},
           {"amount a rand short", signedNotice(ref, "399.00", "10000100")},
           {"another merchant", signedNotice(ref, "400.00", "99999999")},
           {"unknown session", signedNotice("unknown", "400.00", "10000100")},
           {"another currency", otherCurrency},
           {"from outside the gateway's ranges", signedNotice(ref, "400.00", "10000100"), "127.0.0.1"},
           {"not confirmed by the gateway", signedNotice(ref, "400.00", "10000100", "COMPLETE", "jt7NOE43FZPn", "666")},
           {"forged cancellation", signedNotice(ref, "400.00", "10000100", "CANCELLED", "jt7NOE43FZPn", "666")}})
    EXPECT_EQ(side.notify(bad.notice, bad.from).status, 400) << bad.why;
  std::string item = x.invoiceBase + "/" + x.invoiceId;
  // After ten refusals the full 1150.00 is still due and the one session still waits, so no
  // refused notice changed the money or the state.
  EXPECT_EQ(s.get(item, x.token).body["data"]["invoice"]["balance_due"], "1150.00");
  auto pending = s.get(item + "/payment-transactions", x.token).body["data"]["items"];
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0]["status"], "PENDING");

  // A genuine cancellation, then the genuine completion (within the cent the gateway may
  // round by): the completion is recorded at the session's amount, once.
  auto cancelled = side.notify(signedNotice(ref, "400.00", "10000100", "CANCELLED", "jt7NOE43FZPn", "1089249"));
  ASSERT_EQ(cancelled.status, 200) << cancelled.raw;
  // One cent short of the session's 400.00 and still applied. The balance check below tells which
  // amount was booked: 750.00 means 400.00 was recorded, where 399.99 would have left 750.01.
  auto good = side.notify(signedNotice(ref, "399.99", "10000100"));
  ASSERT_EQ(good.status, 200) << good.raw;
  EXPECT_EQ(good.body["data"]["applied"], true);
  // The first is the completion again under the same gateway id, the second a late cancellation
  // under a new one. Both get 200, as a sender that sees an error would try again, but applied is
  // false and the payment stands.
  for (const auto& again : {signedNotice(ref, "400.00", "10000100"),
                            signedNotice(ref, "400.00", "10000100", "CANCELLED", "jt7NOE43FZPn", "1089251")}) {
    auto replay = side.notify(again);
    EXPECT_EQ(replay.status, 200);
    EXPECT_EQ(replay.body["data"]["applied"], false);
  }
  json invoice = s.get(item, x.token).body["data"]["invoice"];
  // 1150.00 less 400.00 paid once; a replay that counted would have left 350.00.
  EXPECT_EQ(invoice["balance_due"], "750.00");
  EXPECT_EQ(invoice["status"], "pending");
  auto done = s.get(item + "/payment-transactions?status=COMPLETE&limit=100", x.token);
  ASSERT_EQ(done.body["data"]["items"].size(), 1u) << done.raw;
  // The reference kept is the id of the completion, not that of the cancellation before it or the
  // one after.
  EXPECT_EQ(done.body["data"]["items"][0]["gateway_reference"], "1089250");
  // Nothing became the client's credit: the payment did not exceed the balance.
  auto clientId = s.get(item, x.token).body["data"]["invoice"]["client_id"].dump();
  auto credits = s.get("/portfolios/" + x.portfolio + "/clients/" + clientId + "/credits", x.token);
  EXPECT_EQ(credits.raw.find("Overpayment"), std::string::npos) << credits.raw;

  // Signed-in members read the public address the gateway and clients are sent to.
  auto address = s.get("/service/public-address", x.token);
  ASSERT_EQ(address.status, 200) << address.raw;
  EXPECT_EQ(address.body["data"]["public_url"], "https://billing.example.co.za");
  EXPECT_EQ(address.body["data"]["is_loopback"], false);
  // The same address without a token is refused, so the 200 above depends on being signed in.
  EXPECT_EQ(s.get("/service/public-address").status, 401);
}

// Checks the two conditions separately: first activation with and without a passphrase, then an
// active gateway against an invoice in another currency.
TEST_F(PaymentsTest, OnlyAPassphraseGatewayInTheInvoicesCurrencyTakesPayments) {
  ServiceProcess s;
  Shop x = invoiceFor(s, "owner@example.com", "A-1");
  std::string gateways = "/portfolios/" + x.portfolio + "/payment-gateways";
  json bare = payfast();
  bare.erase("passphrase");
  EXPECT_EQ(s.post(gateways, bare, x.token).status, 422);  // active without a passphrase
  // An inactive gateway may be stored incomplete; the passphrase is demanded at the moment it
  // becomes active.
  bare["is_active"] = false;
  auto inactive = s.post(gateways, bare, x.token);
  ASSERT_EQ(inactive.status, 201) << inactive.raw;
  std::string one = gateways + "/" + inactive.body["data"]["gateway"]["id"].dump();
  // Activation by update is held to the same rule as creation, so saving inactive first is no way
  // round it.
  EXPECT_EQ(s.post(one, {{"is_active", true}}, x.token).status, 422);
  // Passphrase and activation arrive in one request and are judged together. From here the gateway
  // is active, so the refusals below are due to the currency.
  ASSERT_EQ(s.post(one, {{"is_active", true}, {"passphrase", "jt7NOE43FZPn"}}, x.token).status, 200);

  // A dollar invoice is not offered the rand gateway, and cannot start a session through it.
  auto usd =
      s.post(x.invoiceBase,
             {{"client_id", s.get(x.invoiceBase + "/" + x.invoiceId, x.token).body["data"]["invoice"]["client_id"]},
              {"invoice_number", "USD-1"},
              {"status", "sent"},
              {"currency", "USD"},
              {"items", {{{"description", "Consulting"}, {"quantity", 1}, {"unit_price", "100.00"}}}}},
             x.token);
  ASSERT_EQ(usd.status, 201) << usd.raw;
  std::string usdItem = x.invoiceBase + "/" + usd.body["data"]["invoice"]["id"].dump();
  EXPECT_TRUE(s.get(usdItem + "/payment-gateways", x.token).body["data"]["gateways"].empty());
  // The rand invoice of the same business is offered the gateway, which shows that the empty list
  // above is not caused by the gateway's own state.
  EXPECT_EQ(s.get(x.invoiceBase + "/" + x.invoiceId + "/payment-gateways", x.token).body["data"]["gateways"].size(),
            1u);
  // The id comes from the creation reply, when the gateway was still inactive, but it names the
  // gateway activated since.
  auto refused =
      s.post(usdItem + "/payment-session", {{"gateway_id", inactive.body["data"]["gateway"]["id"]}}, x.token);
  EXPECT_EQ(refused.status, 422) << refused.raw;
  // The message is checked as well, because 422 is also the answer to other faults, such as too
  // large an amount.
  EXPECT_NE(refused.raw.find("ZAR only"), std::string::npos) << refused.raw;
  EXPECT_TRUE(s.get("/public/invoices/details?token=" + usd.body["data"]["invoice"]["public_token"].get<std::string>())
                  .body["data"]["gateways"]
                  .empty());
}

// The limit counts an invoice's open sessions across both routes, so a client cannot get past it
// through the public link, nor a member through the signed-in route.
TEST_F(PaymentsTest, PaymentSessionsPerInvoiceAreBounded) {
  ServiceProcess s;
  Shop x = invoiceFor(s, "owner@example.com", "A-1");
  auto gw = s.post("/portfolios/" + x.portfolio + "/payment-gateways", payfast(), x.token);
  json start = {{"gateway_id", gw.body["data"]["gateway"]["id"]}, {"amount", "10.00"}};
  // Reads the limit from the domain code, so a changed limit needs no change here. The sessions
  // are opened and left unpaid; i is printed to show which one failed.
  for (int i = 0; i < gateways::kLiveSessionsPerInvoice; ++i)
    ASSERT_EQ(s.post("/public/invoices/payment-session?token=" + x.publicToken, start).status, 200) << i;
  auto capped = s.post("/public/invoices/payment-session?token=" + x.publicToken, start);
  EXPECT_EQ(capped.status, 429) << capped.raw;
  // The sessions were opened through the public route, yet the signed-in route is refused too.
  EXPECT_EQ(s.post(x.invoiceBase + "/" + x.invoiceId + "/payment-session", start, x.token).status, 429);
  {
    // Sessions left open past their time no longer count.
    Store store(s.database(), 1);
    // Moves the age of the open sessions back without touching their status, so the 200 that
    // follows comes from their age alone.
    store.write(
        [&](soci::session& sql) { sql << "UPDATE payment_transactions SET created_at = '2026-01-01T00:00:00Z'"; });
  }
  EXPECT_EQ(s.post(x.invoiceBase + "/" + x.invoiceId + "/payment-session", start, x.token).status, 200);
}

TEST_F(PaymentsTest, PublicLinksExpireAndSendingAgainRenewsThem) {
  // Links live for one day here. The tests that leave this setting out do not depend on the
  // lifetime.
  ServiceProcess s(ServiceProcess::Options{{{"VESSRA_PUBLIC_LINK_DAYS", "1"}}, {}});
  Shop x = invoiceFor(s, "owner@example.com", "A-1");
  std::string item = x.invoiceBase + "/" + x.invoiceId;
  auto q = s.post("/portfolios/" + x.portfolio + "/quotes",
                  {{"client_id", s.get(item, x.token).body["data"]["invoice"]["client_id"]},
                   {"issue_date", "2026-03-01"},
                   {"expiry_date", "2099-03-08"},
                   {"items", {{{"description", "Design"}, {"quantity", 1}, {"unit_price", "100.00"}}}}},
                  x.token);
  ASSERT_EQ(q.status, 201) << q.raw;
  std::string quoteItem = "/portfolios/" + x.portfolio + "/quotes/" + q.body["data"]["quote"]["id"].dump();
  std::string quoteToken = q.body["data"]["quote"]["token"];
  // Asks for the invoice page, its PDF and the quote afresh at each call, so one line compares all
  // three before expiry, after it and after renewal.
  auto links = [&] {
    return std::vector<int>{s.get("/public/invoices/details?token=" + x.publicToken).status,
                            s.get("/public/invoices/pdf?token=" + x.publicToken).status,
                            s.get("/quotes/respond?token=" + quoteToken).status};
  };
  EXPECT_EQ(links(), (std::vector<int>{200, 200, 200}));
  {
    Store store(s.database(), 1);
    // Two statements, each run as its own line ends. With a life of one day, a creation date moved
    // back to January puts both links past their time.
    store.write([&](soci::session& sql) {
      sql << "UPDATE invoices SET created_at = '2026-01-01T00:00:00Z'";
      sql << "UPDATE quotes SET created_at = '2026-01-01T00:00:00Z'";
    });
  }
  // An expired link answers 404, the same as an unknown token, and so does not tell the caller
  // that the document exists.
  EXPECT_EQ(links(), (std::vector<int>{404, 404, 404}));
  EXPECT_EQ(s.post("/public/invoices/payment-session?token=" + x.publicToken, {{"gateway_type", "payfast"}}).status,
            404);
  // Sending is what renews the link: the lambda still uses the tokens read at the start, so the
  // same links must work again without a new token.
  ASSERT_EQ(s.post(item + "/resend", json::object(), x.token).status, 200);
  ASSERT_EQ(s.post(quoteItem + "/email", json::object(), x.token).status, 200);
  EXPECT_EQ(links(), (std::vector<int>{200, 200, 200}));
}

// Both businesses live in one service, so a lookup that ignored the token's owner would have
// another invoice to return.
TEST_F(PaymentsTest, PublicTokensRevealOnlyTheirOwnInvoice) {
  ServiceProcess s;
  Shop a = invoiceFor(s, "alice@example.com", "A-1");
  Shop b = invoiceFor(s, "bob@example.com", "B-1");
  auto mine = s.get("/public/invoices/details?token=" + a.publicToken);
  ASSERT_EQ(mine.status, 200) << mine.raw;
  EXPECT_EQ(mine.body["data"]["invoice"]["invoice_number"], "A-1");
  EXPECT_EQ(mine.body["data"]["invoice"]["balance_due"], "1150.00");
  // The client's email is on record but left out of the public view; the raw reply is searched so
  // that no field can carry it.
  EXPECT_EQ(mine.raw.find("thandi@example.co.za"), std::string::npos);
  EXPECT_EQ(mine.raw.find("B-1"), std::string::npos);
  // Covers an empty token, a single letter, the real token with one character more and one less,
  // and the internal id. The near misses would catch a prefix or partial match. The literals are
  // wrapped as std::string because the braced list needs a single element type.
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
  // The token and the amount are valid for A's invoice, so the gateway is what is refused.
  EXPECT_EQ(s.post("/public/invoices/payment-session?token=" + a.publicToken,
                   {{"gateway_id", gw.body["data"]["gateway"]["id"]}, {"amount", "10.00"}})
                .status,
            422);
}

TEST_F(PaymentsTest, TestGatewayPaysThroughItsCheckoutPage) {
  // Started without VESSRA_TEST_GATEWAY: the type is refused there, so a service that was not told
  // to cannot mark invoices paid without money.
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
  // The request gave no name, so this is the default for the type.
  EXPECT_EQ(gw.body["data"]["gateway"]["gateway_name"], "Test Gateway");
  auto session = s.post("/public/invoices/payment-session?token=" + x.publicToken,
                        {{"gateway_id", gw.body["data"]["gateway"]["id"]}, {"amount", "1150.00"}});
  ASSERT_EQ(session.status, 200) << session.raw;
  // Copies the session's fields, signature included, as a browser would post them from the hidden
  // inputs of a form. The same list is reused for the checkout, cancel and pay requests.
  gateways::FormFields fields;
  for (auto& [k, v] : session.body["data"]["fields"].items()) fields.emplace_back(k, v.get<std::string>());
  auto page = s.send("POST", "/public/test-gateway/checkout", form(fields), "", "application/x-www-form-urlencoded");
  ASSERT_EQ(page.status, 200) << page.raw;
  EXPECT_NE(page.raw.find("1150.00"), std::string::npos);
  EXPECT_NE(page.raw.find(">Pay<"), std::string::npos);
  EXPECT_NE(page.raw.find(">Cancel<"), std::string::npos);
  // Cancelling first does not stand in the way of paying afterwards; a notice not made by the
  // test gateway (signed with a guessed key) is refused.
  auto cancelled = s.send("POST", "/public/test-gateway/cancel", form(fields), "", "application/x-www-form-urlencoded");
  EXPECT_EQ(cancelled.status, 303) << cancelled.raw;
  std::string ref = session.body["data"]["fields"]["m_payment_id"];
  // Every value is right for this session, down to the merchant id taken from the session's own
  // fields; just the signing key is a guess.
  gateways::FormFields forged = {{"m_payment_id", ref},
                                 {"pf_payment_id", "test-1"},
                                 {"payment_status", "COMPLETE"},
                                 {"amount_gross", "1150.00"},
                                 {"currency", "ZAR"},
                                 {"merchant_id", session.body["data"]["fields"]["merchant_id"]}};
  forged.emplace_back("signature", gateways::signature(forged, "guessed"));
  EXPECT_EQ(
      s.send("POST", "/public/payments/test/notify", form(forged), "", "application/x-www-form-urlencoded").status,
      400);
  // Still CANCELLED, so the forged COMPLETE notice was not recorded.
  EXPECT_EQ(
      s.get(x.invoiceBase + "/" + x.invoiceId + "/payment-transactions", x.token).body["data"]["items"][0]["status"],
      "CANCELLED");
  // Changes the amount in place and keeps the session's old signature, so paying 1.00 for an
  // invoice of 1150.00 is refused with 400.
  for (auto& [k, v] : fields)
    if (k == "amount") v = "1.00";
  EXPECT_EQ(s.send("POST", "/public/test-gateway/pay", form(fields), "", "application/x-www-form-urlencoded").status,
            400);
  // With the signed amount back the signature fits again, and the payment goes through although
  // the session was cancelled before.
  for (auto& [k, v] : fields)
    if (k == "amount") v = "1150.00";
  auto paid = s.send("POST", "/public/test-gateway/pay", form(fields), "", "application/x-www-form-urlencoded");
  EXPECT_EQ(paid.status, 303);
  std::string location;
  for (const auto& [k, v] : paid.headers)
    if (k == "Location") location = v;
  // The 303 sends the browser to the completion page, and the test looks at the path alone because
  // the host depends on the service's public address.
  EXPECT_NE(location.find("/public/payment/complete"), std::string::npos) << location;
  json invoice = s.get(x.invoiceBase + "/" + x.invoiceId, x.token).body["data"]["invoice"];
  EXPECT_EQ(invoice["status"], "paid");
  EXPECT_FALSE(invoice["paid_at"].is_null());
  EXPECT_EQ(s.get("/public/invoices/details?token=" + x.publicToken).body["data"]["invoice"]["status"], "paid");
}

// A business with two gateways keeps each one's money apart: a payment through a gateway with
// its own clearing account lands there, and that gateway's payout clears it (R 1 150,00 paid,
// R 1 120,00 paid out after R 30,00 fees: clearing back to zero, bank + 1 120,00).
TEST_F(PaymentsTest, EachGatewayClearsThroughItsOwnAccount) {
  ServiceProcess s(ServiceProcess::Options{{{"VESSRA_TEST_GATEWAY", "1"}}, {}});
  Shop x = invoiceFor(s, "clearing@example.com", "G-1");
  const std::string books = "/portfolios/" + x.portfolio + "/bookkeeping";
  // Posting settings come first, as the payment further down has to be posted to accounts that the
  // books already know.
  ASSERT_EQ(s.post(books + "/posting-settings/create-missing", json::object(), x.token).status, 200);
  auto gw = s.post("/portfolios/" + x.portfolio + "/payment-gateways", {{"gateway_type", "test"}, {"is_active", true}},
                   x.token);
  ASSERT_EQ(gw.status, 201) << gw.raw;
  const std::int64_t gatewayId = gw.body["data"]["gateway"]["id"];
  auto account =
      s.post(books + "/accounts",
             {{"account_code", "1025"}, {"account_name", "Test Gateway Clearing"}, {"account_type", "asset"}}, x.token);
  ASSERT_EQ(account.status, 201) << account.raw;
  const std::int64_t clearingId = account.body["data"]["account"]["id"];
  json settings = s.get(books + "/posting-settings", x.token).body["data"]["settings"];
  // Having a gateway is enough to get an entry here. Its role is "gateway:" and the id, and its
  // account stays null until one is chosen.
  ASSERT_EQ(settings["clearing_by_gateway"].size(), 1u) << settings.dump();
  EXPECT_EQ(settings["clearing_by_gateway"][0]["role"], "gateway:" + std::to_string(gatewayId));
  EXPECT_TRUE(settings["clearing_by_gateway"][0]["account_id"].is_null());
  // version is the one just read, so the save builds on current settings. The account is keyed by
  // the gateway's role, and the inner braces hold a name and a value, which json turns into an
  // object. send takes text, hence the dump().
  auto saved = s.send("PUT", books + "/posting-settings",
                      json{{"cutover_date", "2026-03-01"},
                           {"version", settings["version"]},
                           {"accounts", {{"gateway:" + std::to_string(gatewayId), clearingId}}}}
                          .dump(),
                      x.token);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  EXPECT_EQ(saved.body["data"]["settings"]["clearing_by_gateway"][0]["account_id"], clearingId);

  auto session = s.post("/public/invoices/payment-session?token=" + x.publicToken,
                        {{"gateway_id", gatewayId}, {"amount", "1150.00"}});
  ASSERT_EQ(session.status, 200) << session.raw;
  gateways::FormFields fields;
  for (auto& [k, v] : session.body["data"]["fields"].items()) fields.emplace_back(k, v.get<std::string>());
  ASSERT_EQ(s.send("POST", "/public/test-gateway/pay", form(fields), "", "application/x-www-form-urlencoded").status,
            303);

  // Maps account name to balance. Indexing with a name that is not in the chart yields an empty
  // string, which fails against "0.00", so a missing account cannot pass for an empty one.
  auto balances = [&] {
    std::map<std::string, std::string> out;
    // Copied into a named value because the reply is a temporary: a loop straight over its body
    // would run on memory already released. The large page size is there to get the chart in one
    // reply.
    const json chart = s.get(books + "/accounts?per_page=500", x.token).body["data"]["accounts"];
    for (const auto& a : chart) out[a["account_name"]] = a["current_balance"];
    return out;
  };
  auto money = balances();
  EXPECT_EQ(money["Test Gateway Clearing"], "1150.00");
  EXPECT_EQ(money["Payment Gateway Clearing"], "0.00") << "the shared clearing account is not used";

  std::int64_t bankId = 0;
  const json chart = s.get(books + "/accounts?per_page=500", x.token).body["data"]["accounts"];
  for (const auto& a : chart)
    if (a["account_name"] == "Bank Account") bankId = a["id"];
  // amount is what leaves the clearing account, fees included: 1150.00 clears, 30.00 goes to fees
  // and 1120.00 reaches the bank.
  auto payout = s.post(books + "/gateway-payouts",
                       {{"date", "2026-03-10"},
                        {"amount", "1150.00"},
                        {"fees", "30.00"},
                        {"bank_account_id", bankId},
                        {"gateway_id", gatewayId}},
                       x.token);
  ASSERT_EQ(payout.status, 201) << payout.raw;
  money = balances();
  EXPECT_EQ(money["Test Gateway Clearing"], "0.00");
  EXPECT_EQ(money["Bank Account"], "1120.00");
  EXPECT_EQ(money["Payment Gateway Fees"], "30.00");
  // Another business's gateway is not this one's to clear.
  Shop other = invoiceFor(s, "other@example.com", "O-1");
  auto theirs = s.post("/portfolios/" + other.portfolio + "/payment-gateways",
                       {{"gateway_type", "test"}, {"is_active", true}}, other.token);
  // Uses this business's own token and bank account, so the gateway id is the one foreign part of
  // the request.
  EXPECT_EQ(s.post(books + "/gateway-payouts",
                   {{"date", "2026-03-10"},
                    {"amount", "5.00"},
                    {"bank_account_id", bankId},
                    {"gateway_id", theirs.body["data"]["gateway"]["id"]}},
                   x.token)
                .status,
            422);
}

TEST_F(PaymentsTest, PdfIsATaxInvoiceAndTheReminderLinksThePaymentPage) {
  ServiceProcess s;
  Shop x = invoiceFor(s, "owner@example.com", "INV-2026-001");
  std::string item = x.invoiceBase + "/" + x.invoiceId;
  // Taken before the business has a tax number, to be compared with the PDF made after the update
  // below.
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
  // Writes the PDF into the service's folder and reads it back as text through pdftotext, which
  // must be installed. If the command cannot run the result is empty, and the searches for
  // expected text then fail. The file is overwritten at each call.
  auto textOf = [&](const std::string& bytes) {
    auto file = s.folder() / "invoice.pdf";
    // The stream is a temporary that closes at the end of this line, so the whole file is on disk
    // before pdftotext opens it.
    std::ofstream(file, std::ios::binary) << bytes;
    // The final dash sends the text to standard output, where the pipe reads it.
    std::string command = "pdftotext -layout '" + file.string() + "' -";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buf[4096];
    while (pipe && fgets(buf, sizeof buf, pipe)) out += buf;
    if (pipe) pclose(pipe);
    return out;
  };
  std::string text = textOf(pdf.raw);
  // R 150,00 is 15% of the 1000.00 item and R 1 150,00 the total, in the written form with a
  // decimal comma and a space for thousands. The list also holds both tax numbers, the seller's
  // and the client's.
  for (const char* expected :
       {"Tax Invoice", "4123456789", "INV-2026-001", "Owner Co", "1 Long Street", "Mokoena Holdings", "4987654321",
        "Bookkeeping, March", "2026-03-01", "R 150,00", "R 1 150,00"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
  std::string plainText = textOf(plainPdf.raw);
  EXPECT_EQ(plainText.find("Tax Invoice"), std::string::npos);
  // Also proves that the text could be read at all: an empty extraction would satisfy the check
  // above it.
  EXPECT_NE(plainText.find("Invoice"), std::string::npos);
  EXPECT_EQ(s.get("/public/invoices/pdf?token=" + x.publicToken).status, 200);

  auto reminder = s.post(item + "/reminder", json::object(), x.token);
  ASSERT_EQ(reminder.status, 200) << reminder.raw;
  EXPECT_EQ(reminder.body["message"], "Reminder sent to thandi@example.co.za");
  std::string mail;
  // Keeps the last message the outbox lists. This is done before the resend below adds another.
  for (const auto& m : outboxMessages(s)) mail = m;
  EXPECT_NE(mail.find("/public/invoice/" + x.publicToken + "/pay"), std::string::npos) << mail;
  EXPECT_EQ(s.post(item + "/resend", json::object(), x.token).body["message"], "Invoice sent to thandi@example.co.za");
  // An issued invoice never returns to draft; a draft is not sent, nor reminded of.
  json sent = s.get(item, x.token).body["data"]["invoice"];
  // The version is read after the resend, so it is current and the 422 is about the status, not a
  // stale edit.
  EXPECT_EQ(s.patch(item, {{"status", "draft"}, {"version", sent["version"]}}, x.token).status, 422);
  // No status is given, which makes it a draft, as the two refusals below rely on.
  auto draft = s.post(x.invoiceBase,
                      {{"client_id", sent["client_id"]},
                       {"invoice_number", "A-DRAFT"},
                       {"items", {{{"description", "Later work"}, {"quantity", 1}, {"unit_price", "10.00"}}}}},
                      x.token);
  ASSERT_EQ(draft.status, 201) << draft.raw;
  std::string draftItem = x.invoiceBase + "/" + draft.body["data"]["invoice"]["id"].dump();
  // 409 and not 422: the request is well formed, but the invoice's state does not allow it.
  EXPECT_EQ(s.post(draftItem + "/resend", json::object(), x.token).status, 409);
  EXPECT_EQ(s.post(draftItem + "/reminder", json::object(), x.token).status, 409);
}

}  // namespace
}  // namespace vessra::test
