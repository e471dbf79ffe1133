// Gateways reached through their APIs (Yoco): the checkout made with the documented fields,
// and only a signed, recent webhook that the API confirms records the payment, once.
#include <atomic>
#include <ctime>

#include "domain/gateways_yoco.hpp"
#include "support/fixture.hpp"
#include "support/gateway_standin.hpp"

namespace vessra::test {
namespace {

class GatewayApisTest : public ServiceTest {};

const std::string kWebhookSecret = "whsec_MfKQ9r8GKYqrTwjUPD8ILPZIo2LaLaSw";

struct YocoSide {
  GatewayStandIn yoco;
  std::atomic<bool> completed{false};
  std::unique_ptr<ServiceProcess> service;
  YocoSide() {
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
    yoco.start();
    service = std::make_unique<ServiceProcess>(ServiceProcess::Options{
        {{"VESSRA_YOCO_API_BASE", yoco.url()}, {"VESSRA_PUBLIC_URL", "https://billing.example.co.za"}}, {}});
  }
  Reply webhook(const json& event, const std::string& secret = kWebhookSecret, std::time_t at = std::time(nullptr),
                const std::string& id = "msg_2mV1") {
    std::string body = event.dump(), stamp = std::to_string(at);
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
  EXPECT_EQ(created.raw.find("sk_test_960bfde0"), std::string::npos);
  EXPECT_EQ(created.raw.find("MfKQ9r8GKYqr"), std::string::npos);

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
  EXPECT_EQ(asked[0].headers.find("Idempotency-Key")->second, session.body["data"]["transaction_ref"]);

  struct Bad {
    const char* why;
    Reply reply;
  };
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
  auto done = s.get(item + "/payment-transactions?status=COMPLETE", token);
  ASSERT_EQ(done.body["data"]["items"].size(), 1u) << done.raw;
  EXPECT_EQ(done.body["data"]["items"][0]["gateway_reference"], "p_7Lq");
}

}  // namespace
}  // namespace vessra::test
