// Gateways reached through their APIs (Yoco, iKhokha): the checkout or payment link made with the
// documented fields, and only a signed (for Yoco: recent) notice that the API confirms records
// the payment, once.
#include <atomic>
#include <ctime>

#include "domain/gateways_ikhokha.hpp"
#include "domain/gateways_yoco.hpp"
#include "support/fixture.hpp"
#include "support/gateway_standin.hpp"

namespace vessra::test {
namespace {

class GatewayApisTest : public ServiceTest {};

// Stored as the gateway's passphrase and used by webhook() to sign, so both sides agree unless a
// test passes another secret.
const std::string kWebhookSecret = "whgxl_GkQU2h4JPWokZwrDPK2CPUAMx9UaZoTo";

struct YocoSide {
  GatewayStandIn yoco;
  // Set by the test while a handler reads it on another thread, hence atomic.
  std::atomic<bool> completed{false};
  std::unique_ptr<ServiceProcess> service;
  YocoSide() {
    // The answer is the same whatever was sent; the test checks the request itself later, through
    // seen().
    yoco.on("POST", "/api/checkouts", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(
          json{{"id", "ch_8mMPyLxa"}, {"redirectUrl", "https://c.yoco.com/checkout/ch_8mMPyLxa"}, {"status", "created"}}
              .dump(),
          "application/json");
    });
    yoco.on("GET", "/api/checkouts/ch_8mMPyLxa", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(json{{"id", "ch_8mMPyLxa"},
                           {"status", completed ? "completed" : "started"},
                           {"amount", 115000},
                           {"currency", "ZAR"}}
                          .dump(),
                      "application/json");
    });
    // Succeeds each time it is asked, so a second refund would show up as a second entry in seen()
    // and not as an error from here.
    yoco.on("POST", "/api/checkouts/ch_8mMPyLxa/refund", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(json{{"id", "rf_1"}, {"status", "succeeded"}}.dump(), "application/json");
    });
    // Nothing exists under this id, so the status speaks for the key alone: 404 means the key was
    // accepted and the checkout is unknown, 401 means the key was refused.
    yoco.on("GET", "/api/checkouts/vessra-connection-test", [](const httplib::Request& req, httplib::Response& res) {
      res.status = req.get_header_value("Authorization") == "Bearer sk_test_960bfde0VBrLlpK098e4ffeb53e1" ? 404 : 401;
    });
    yoco.start();
    service = std::make_unique<ServiceProcess>(ServiceProcess::Options{
        {{"VESSRA_YOCO_API_BASE", yoco.url()}, {"VESSRA_PUBLIC_URL", "https://billing.example.co.za"}}, {}});
  }
  // Sends one signed notice. The defaults make a valid one, and each argument spoils a single
  // property. The default time is taken anew at each call, while the id stays the same, so a
  // repeated call looks like a redelivery.
  Reply webhook(const json& event, const std::string& secret = kWebhookSecret, std::time_t at = std::time(nullptr),
                const std::string& id = "msg_2mV1") {
    // The event is turned into text once and that string is both signed and sent, since a
    // signature covers exact bytes.
    std::string body = event.dump(), stamp = std::to_string(at);
    // Id, stamp and body all enter the signature, so the headers below must carry these same
    // values.
    std::string signature = gateways::yoco::webhookSignature(secret, id, stamp, body);
    return service->rawExchange(
        "POST /business-api/public/payments/yoco/webhook HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/json\r\nwebhook-id: " +
        id + "\r\nwebhook-timestamp: " + stamp + "\r\nwebhook-signature: " + signature +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  }
};

json paymentEvent(std::int64_t amount = 115000, const std::string& currency = "ZAR",
                  const std::string& checkout = "ch_8mMPyLxa") {
  return {{"id", "evt_1"},
          {"type", "payment.succeeded"},
          {"payload",
           {{"id", "p_7Lq"},
            {"amount", amount},
            {"currency", currency},
            {"status", "succeeded"},
            {"metadata", {{"checkoutId", checkout}}}}}};
}

// `portfolio` and `item` hold request paths, not ids; `item` is the path of the invoice.
struct Billing {
  std::string token, portfolio, item, publicToken;
};

// One line of 1000.00 plus 15% tax is 150.00 more, so 1150.00 is due, which the gateways express
// as 115000 cents.
Billing invoiceOf1150(ServiceProcess& s) {
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  // The last two members stay empty until the invoice exists. dump() writes a numeric id as plain
  // digits, ready for a path.
  Billing b{accessToken(owner), "/portfolios/" + owner["portfolio"]["id"].dump(), "", ""};
  auto client =
      s.post(b.portfolio + "/clients", {{"first_name", "Thandi"}, {"email", "thandi@example.co.za"}}, b.token);
  auto invoice = s.post(b.portfolio + "/invoices",
                        {{"client_id", client.body["data"]["client"]["id"]},
                         {"invoice_number", "Y-1"},
                         {"status", "sent"},
                         {"tax_rate", 15},
                         {"items", {{{"description", "Bookkeeping"}, {"quantity", 1}, {"unit_price", "1000.00"}}}}},
                        b.token);
  b.item = b.portfolio + "/invoices/" + invoice.body["data"]["invoice"]["id"].dump();
  // Converting to a string throws if the token is missing, so a failed invoice stops the test here
  // and not in a later, less obvious place.
  b.publicToken = invoice.body["data"]["invoice"]["public_token"];
  return b;
}

const std::string kAppId = "IKF3SZ0Q9QJ2W6P8";
const std::string kAppSecret = "s3cr3tIKhokhaAppKey0123456789";
// Serves three purposes that must agree: the request target, the beginning of the signed text, and
// the end of the callbackUrl the service is expected to hand out.
const std::string kCallbackPath = "/business-api/public/payments/ikhokha/callback";

// Built like YocoSide, with the service declared last so that it is destroyed first.
struct IkhokhaSide {
  GatewayStandIn ikhokha;
  std::atomic<bool> paid{false};
  std::unique_ptr<ServiceProcess> service;
  IkhokhaSide() {
    // This handler verifies the service's own signature, made over the path followed by the body,
    // without the host. A wrongly signed request gets 401.
    ikhokha.on("POST", "/public-api/v1/api/payment", [](const httplib::Request& req, httplib::Response& res) {
      bool signedWell = req.get_header_value("IK-APPID") == kAppId &&
                        req.get_header_value("IK-SIGN") ==
                            gateways::ikhokha::sign(kAppSecret, "/public-api/v1/api/payment" + req.body);
      // The link is in the reply either way, so a refusal shows in the HTTP status and the
      // responseCode alone.
      res.status = signedWell ? 200 : 401;
      res.set_content(json{{"responseCode", signedWell ? "00" : "10"},
                           {"paylinkUrl", "https://securepay.ikhokha.red/PL7Hk2"},
                           {"paylinkID", "PL7Hk2"}}
                          .dump(),
                      "application/json");
    });
    ikhokha.on("GET", "/public-api/v1/api/getStatus/PL7Hk2", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(json{{"status", paid ? "PAID" : "PENDING"}, {"amount", 115000}, {"currency", "ZAR"}}.dump(),
                      "application/json");
    });
    // A GET has no body, so the path alone is signed. As with Yoco, 404 stands for an accepted key
    // and 401 for a refused one.
    ikhokha.on("GET", "/public-api/v1/api/getStatus/vessra-connection-test",
               [](const httplib::Request& req, httplib::Response& res) {
                 bool signedWell =
                     req.get_header_value("IK-SIGN") ==
                     gateways::ikhokha::sign(kAppSecret, "/public-api/v1/api/getStatus/vessra-connection-test");
                 res.status = signedWell ? 404 : 401;
               });
    ikhokha.start();
    service = std::make_unique<ServiceProcess>(ServiceProcess::Options{
        {{"VESSRA_IKHOKHA_API_BASE", ikhokha.url()}, {"VESSRA_PUBLIC_URL", "https://billing.example.co.za"}}, {}});
  }
  // The signature covers path and body but no time, so there is no age to vary here as there is in
  // webhook(). The application id travels in a header outside the signed text, which lets a test
  // change it while the signature stays valid.
  Reply callback(const json& body, const std::string& secret = kAppSecret, const std::string& appId = kAppId) {
    std::string text = body.dump();
    return service->rawExchange(
        "POST " + kCallbackPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + "application/json\r\nik-appid: " +
        appId + "\r\nik-sign: " + gateways::ikhokha::sign(secret, kCallbackPath + text) +
        "\r\nContent-Length: " + std::to_string(text.size()) + "\r\nConnection: close\r\n\r\n" + text);
  }
};

TEST_F(GatewayApisTest, IkhokhaRecordsOnlyASignedConfirmedCallbackOnce) {
  IkhokhaSide side;
  ServiceProcess& s = *side.service;
  Billing b = invoiceOf1150(s);
  auto created = s.post(b.portfolio + "/payment-gateways",
                        {{"gateway_type", "ikhokha"},
                         {"merchant_id", kAppId},
                         {"merchant_key", kAppSecret},
                         {"is_active", true},
                         {"test_mode", true}},
                        b.token);
  ASSERT_EQ(created.status, 201) << created.raw;
  // The reply to creating a gateway must not give the secret back.
  EXPECT_EQ(created.raw.find(kAppSecret), std::string::npos);

  // No amount is given, so the 115000 checked below comes from the invoice's balance.
  auto session = s.post("/public/invoices/payment-session?token=" + b.publicToken,
                        {{"gateway_id", created.body["data"]["gateway"]["id"]}});
  ASSERT_EQ(session.status, 200) << session.raw;
  EXPECT_EQ(session.body["data"]["redirect_url"], "https://securepay.ikhokha.red/PL7Hk2");
  std::string ref = session.body["data"]["transaction_ref"];
  auto asked = side.ikhokha.seen();
  // One request so far means that saving the gateway did not contact it. A hard assertion, as
  // asked[0] needs an element.
  ASSERT_EQ(asked.size(), 1u);
  json sent = json::parse(asked[0].body);
  EXPECT_EQ(sent["entityID"], kAppId);
  EXPECT_EQ(sent["amount"], 115000);
  EXPECT_EQ(sent["currency"], "ZAR");
  EXPECT_EQ(sent["mode"], "test");
  EXPECT_EQ(sent["externalTransactionID"], ref);
  EXPECT_EQ(sent["urls"]["callbackUrl"], "https://billing.example.co.za" + kCallbackPath);
  EXPECT_EQ(sent["urls"]["successPageUrl"], "https://billing.example.co.za/public/payment/complete");
  EXPECT_EQ(sent["urls"]["failurePageUrl"], "https://billing.example.co.za/public/payment/cancelled");
  EXPECT_EQ(sent["urls"]["cancelUrl"], "https://billing.example.co.za/public/payment/cancelled");

  // An empty transaction stands for `ref`, because a default argument cannot use a local variable.
  auto paidNotice = [&](const std::string& transaction = "", const std::string& link = "PL7Hk2") {
    return json{{"paylinkID", link},
                {"status", "SUCCESS"},
                {"externalTransactionID", transaction.empty() ? ref : transaction},
                {"responseCode", "00"}};
  };
  struct Bad {
    const char* why;
    Reply reply;
  };
  for (const auto& bad : std::vector<Bad>{{"another secret", side.callback(paidNotice(), "guessed")},
                                          {"another application", side.callback(paidNotice(), kAppSecret, "IKOTHER")},
                                          {"unknown session", side.callback(paidNotice("nope"))},
                                          {"another link", side.callback(paidNotice("", "PLother"))},
                                          {"not paid at iKhokha", side.callback(paidNotice())}})
    EXPECT_EQ(bad.reply.status, 400) << bad.why << ": " << bad.reply.raw;
  EXPECT_EQ(s.get(b.item, b.token).body["data"]["invoice"]["balance_due"], "1150.00");

  side.paid = true;
  // Same content as the last refused callback, so that refusal must not have used up the session.
  auto good = side.callback(paidNotice());
  ASSERT_EQ(good.status, 200) << good.raw;
  EXPECT_EQ(good.body["data"]["applied"], true);
  // A repeat is answered with 200 but not applied; applied twice, the amount paid would be
  // 2300.00.
  auto replay = side.callback(paidNotice());
  EXPECT_EQ(replay.status, 200);
  EXPECT_EQ(replay.body["data"]["applied"], false);
  json paid = s.get(b.item, b.token).body["data"]["invoice"];
  EXPECT_EQ(paid["status"], "paid");
  EXPECT_EQ(paid["amount_paid"], "1150.00");

  std::string one = b.portfolio + "/payment-gateways/" + created.body["data"]["gateway"]["id"].dump();
  EXPECT_EQ(s.post(one + "/test-connection", json::object(), b.token).status, 200);
  ASSERT_EQ(s.post(one, {{"merchant_key", "revoked"}}, b.token).status, 200);
  EXPECT_EQ(s.post(one + "/test-connection", json::object(), b.token).status, 422);
}

TEST_F(GatewayApisTest, YocoRecordsOnlyASignedRecentConfirmedWebhookOnce) {
  YocoSide side;
  ServiceProcess& s = *side.service;
  json owner = registerUser(s, "owner@example.com", "Owner Co");
  std::string token = accessToken(owner), portfolio = "/portfolios/" + owner["portfolio"]["id"].dump();
  auto client = s.post(portfolio + "/clients", {{"first_name", "Thandi"}, {"email", "thandi@example.co.za"}}, token);
  auto invoice = s.post(portfolio + "/invoices",
                        {{"client_id", client.body["data"]["client"]["id"]},
                         {"invoice_number", "Y-1"},
                         {"status", "sent"},
                         {"tax_rate", 15},
                         {"items", {{{"description", "Bookkeeping"}, {"quantity", 1}, {"unit_price", "1000.00"}}}}},
                        token);
  std::string item = portfolio + "/invoices/" + invoice.body["data"]["invoice"]["id"].dump();
  std::string publicToken = invoice.body["data"]["invoice"]["public_token"];

  json yoco = {{"gateway_type", "yoco"}, {"merchant_key", "sk_test_960bfde0VBrLlpK098e4ffeb53e1"}, {"is_active", true}};
  EXPECT_EQ(s.post(portfolio + "/payment-gateways", yoco, token).status, 422);  // no webhook secret
  yoco["passphrase"] = kWebhookSecret;
  auto created = s.post(portfolio + "/payment-gateways", yoco, token);
  ASSERT_EQ(created.status, 201) << created.raw;
  // Searching for a part of each secret also catches a reply that shows it shortened.
  EXPECT_EQ(created.raw.find("sk_test_960bfde0"), std::string::npos);
  EXPECT_EQ(created.raw.find("MfKQ9r8GKYqr"), std::string::npos);

  // The amount goes in as a decimal string and must reach Yoco in cents: 1150.00 becomes 115000.
  auto session = s.post("/public/invoices/payment-session?token=" + publicToken,
                        {{"gateway_id", created.body["data"]["gateway"]["id"]}, {"amount", "1150.00"}});
  ASSERT_EQ(session.status, 200) << session.raw;
  EXPECT_EQ(session.body["data"]["redirect_url"], "https://c.yoco.com/checkout/ch_8mMPyLxa");
  auto asked = side.yoco.seen();
  ASSERT_EQ(asked.size(), 1u);
  json sent = json::parse(asked[0].body);
  EXPECT_EQ(sent["amount"], 115000);
  EXPECT_EQ(sent["currency"], "ZAR");
  EXPECT_EQ(sent["successUrl"], "https://billing.example.co.za/public/payment/complete");
  EXPECT_EQ(sent["cancelUrl"], "https://billing.example.co.za/public/payment/cancelled");
  EXPECT_EQ(sent["failureUrl"], "https://billing.example.co.za/public/payment/cancelled");
  EXPECT_EQ(sent["metadata"]["invoiceNumber"], "Y-1");
  EXPECT_EQ(asked[0].headers.find("Authorization")->second, "Bearer sk_test_960bfde0VBrLlpK098e4ffeb53e1");
  // The key equals the session's own reference, so it is tied to this one payment attempt.
  EXPECT_EQ(asked[0].headers.find("Idempotency-Key")->second, session.body["data"]["transaction_ref"]);

  struct Bad {
    const char* why;
    Reply reply;
  };
  // Each case departs from the good webhook in one point: 600 seconds of age, or a single cent in
  // 115001. The last is a proper webhook that arrives before the checkout is completed.
  for (const auto& bad :
       std::vector<Bad>{{"another secret", side.webhook(paymentEvent(), "whsec_" + std::string(32, 'A'))},
                        {"ten minutes old", side.webhook(paymentEvent(), kWebhookSecret, std::time(nullptr) - 600)},
                        {"another amount", side.webhook(paymentEvent(115001))},
                        {"another currency", side.webhook(paymentEvent(115000, "USD"))},
                        {"unknown checkout", side.webhook(paymentEvent(115000, "ZAR", "ch_other"))},
                        {"not completed at Yoco", side.webhook(paymentEvent())}})
    EXPECT_EQ(bad.reply.status, 400) << bad.why << ": " << bad.reply.raw;
  EXPECT_EQ(s.get(item, token).body["data"]["invoice"]["balance_due"], "1150.00");

  side.completed = true;
  auto good = side.webhook(paymentEvent());
  ASSERT_EQ(good.status, 200) << good.raw;
  EXPECT_EQ(good.body["data"]["applied"], true);
  auto replay = side.webhook(paymentEvent());
  EXPECT_EQ(replay.status, 200);
  EXPECT_EQ(replay.body["data"]["applied"], false);
  json paid = s.get(item, token).body["data"]["invoice"];
  EXPECT_EQ(paid["status"], "paid");
  EXPECT_EQ(paid["amount_paid"], "1150.00");
  // Two good webhooks were sent, yet one completed transaction may exist.
  auto done = s.get(item + "/payment-transactions?status=COMPLETE", token);
  ASSERT_EQ(done.body["data"]["items"].size(), 1u) << done.raw;
  EXPECT_EQ(done.body["data"]["items"][0]["gateway_reference"], "p_7Lq");

  // Refunded through Yoco's API, then reversed: the balance reopens and Yoco was asked once,
  // with the secret key, for the whole amount.
  json payment = s.get(item, token).body["data"]["invoice"]["payments"][0];
  EXPECT_TRUE(payment["refundable"].get<bool>());
  std::string reverse = item + "/payments/" + payment["id"].dump() + "/reverse";
  auto refunded = s.post(reverse, {{"reason", "Goods returned"}, {"refund", true}}, token);
  ASSERT_EQ(refunded.status, 200) << refunded.raw;
  EXPECT_EQ(refunded.body["data"]["invoice"]["balance_due"], "1150.00");
  // seen() also holds the checkout and the status lookups, so the refunds are picked out by path.
  std::vector<GatewayStandIn::Seen> refunds;
  for (const auto& seen : side.yoco.seen())
    if (seen.path == "/api/checkouts/ch_8mMPyLxa/refund") refunds.push_back(seen);
  ASSERT_EQ(refunds.size(), 1u);
  EXPECT_EQ(json::parse(refunds[0].body)["amount"], 115000);
  EXPECT_EQ(refunds[0].headers.find("Authorization")->second, "Bearer sk_test_960bfde0VBrLlpK098e4ffeb53e1");
  // The reversed payment stays listed with its reason, and can no longer be refunded.
  auto kept = s.get(item, token).body["data"]["invoice"]["payments"][0];
  EXPECT_EQ(kept["reversal"]["reason"], "Refunded through Yoco: Goods returned");
  EXPECT_FALSE(kept["refundable"].get<bool>());
  EXPECT_EQ(s.post(reverse, {{"reason", "Again"}, {"refund", true}}, token).status, 409);  // Yoco is not asked twice

  // "Test connection": the stored key is accepted; another one is refused.
  std::string one = portfolio + "/payment-gateways/" + created.body["data"]["gateway"]["id"].dump();
  EXPECT_EQ(s.post(one + "/test-connection", json::object(), token).status, 200);
  ASSERT_EQ(s.post(one, {{"merchant_key", "sk_test_revoked"}}, token).status, 200);
  EXPECT_EQ(s.post(one + "/test-connection", json::object(), token).status, 422);
}

}  // namespace
}  // namespace vessra::test
