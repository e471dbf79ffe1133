/*
 * Creates, verifies and refunds Yoco checkouts, with remote::send for the network and the rows
 * helpers for the database. A webhook passes through checkWebhook, which matches it to a stored
 * session and returns a notice holding the key, amount and currency, so confirm can then ask the
 * API without a database session. Refunds are split the same way: refundFor reads and decides,
 * refund makes the call. Each network step treats status 0 apart from a refusal.
 */
#include "domain/gateways_yoco.hpp"

#include <openssl/hmac.h>

#include <sstream>

#include "core/api_error.hpp"
#include "domain/gateways_remote.hpp"
#include "domain/gateways_rows.hpp"
#include "domain/money.hpp"
#include "security/crypto.hpp"

namespace vessra::gateways::yoco {
namespace {

// Turns the URL-safe alphabet into the standard one and pads to a multiple of four: "-_8" becomes
// "+/8=". The signature entries are compared as text, so alphabet and padding must agree exactly.
std::string toBase64(const std::string& bytes) {
  std::string text = crypto::base64UrlEncode(bytes);
  for (char& c : text) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (text.size() % 4 != 0) text += '=';
  return text;
}

// The reverse of toBase64: the standard alphabet is mapped to the URL-safe one and the padding
// dropped before decoding. False means the text did not decode.
bool fromBase64(std::string text, std::string& out) {
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!text.empty() && text.back() == '=') text.pop_back();
  return crypto::base64UrlDecode(text, out);
}

// Returns the 32 raw digest bytes, not hex. The explicit length matters because a digest may
// contain zero bytes.
std::string hmacSha256(const std::string& key, const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), digest, &length);
  return std::string(reinterpret_cast<char*>(digest), length);
}

// With exceptions off, bad JSON gives a discarded value; that and any non-object become an empty
// object, so callers can look fields up by name and find them absent.
json parsed(const std::string& body) {
  json j = json::parse(body, nullptr, false);
  return j.is_object() ? j : json::object();
}

// One of the space-separated "v1,{signature}" entries matches.
bool signatureMatches(const std::string& secret, const Webhook& w) {
  // The expected text already starts with "v1,", so whole entries are compared and one with
  // another version prefix cannot match.
  std::string expected = webhookSignature(secret, w.id, w.timestamp, w.body);
  std::istringstream entries(w.signature);
  std::string entry;
  // The comparison stands left of || in the loop, so it runs for each entry even after a match. An
  // empty signature leaves this false.
  bool matched = false;
  while (entries >> entry) matched = crypto::equalConstantTime(entry, expected) || matched;
  return matched;
}

}  // namespace

// With "whsec_AQID" the prefix is cut and the HMAC key is the bytes 1, 2, 3. A secret that does
// not decode is used as it stands, prefix included. `body` must be the text exactly as received,
// since JSON written out again may differ in spacing or order and give another signature.
std::string webhookSignature(const std::string& secret, const std::string& id, const std::string& timestamp,
                             const std::string& body) {
  std::string key;
  std::string encoded = secret.rfind("whsec_", 0) == 0 ? secret.substr(6) : secret;
  if (!fromBase64(encoded, key)) key = secret;
  return "v1," + toBase64(hmacSha256(key, id + "." + timestamp + "." + body));
}

// The session reference goes out both as metadata and as the idempotency key, so a repeated call
// for one session carries the same key.
Checkout createCheckout(const Settings& settings, const RemoteCheckout& c) {
  json body = {{"amount", c.amountCents},
               {"currency", c.currency},
               {"successUrl", settings.publicUrl + "/public/payment/complete"},
               {"cancelUrl", settings.publicUrl + "/public/payment/cancelled"},
               {"failureUrl", settings.publicUrl + "/public/payment/cancelled"},
               {"metadata", {{"invoiceNumber", c.invoiceNumber}, {"paymentReference", c.ref}}}};
  auto reply = remote::send(
      "POST", settings.yocoApiBase + "/api/checkouts", body.dump(),
      {{"Authorization", "Bearer " + c.apiKey}, {"Content-Type", "application/json"}, {"Idempotency-Key", c.ref}});
  if (reply.status == 0) throw ApiError(503, "Yoco could not be reached. Please try again.");
  json answer = parsed(reply.body);
  std::string id = answer.value("id", ""), redirect = answer.value("redirectUrl", "");
  // Yoco's page is https; plain http only when the API itself is (a stand-in on this machine).
  bool secureApi = settings.yocoApiBase.rfind("https://", 0) == 0;
  bool redirectOk = redirect.rfind("https://", 0) == 0 || (!secureApi && redirect.rfind("http://", 0) == 0);
  // An answer that was not a JSON object left `id` and `redirect` empty, so even a 200 without
  // usable fields ends here.
  if (reply.status < 200 || reply.status > 299 || id.empty() || !redirectOk)
    throw ApiError(502, "Yoco refused the payment.");
  return {id.substr(0, 128), redirect};
}

// The checkout id is read before the signature is checked only because it selects the gateway
// whose secret does the checking. Every other test on the event comes after the signature, and
// nothing is written here.
CheckedNotice checkWebhook(soci::session& sql, const Webhook& w, std::time_t now) {
  json event = parsed(w.body);
  json payload = event.value("payload", json::object());
  if (!payload.is_object()) throw badRequest("Unknown payment.");
  json metadata = payload.value("metadata", json::object());
  std::string checkoutId = metadata.is_object() ? metadata.value("checkoutId", "") : "";
  auto t = rows::transactionByCheckout(sql, checkoutId);
  auto g = t && t->gatewayId ? rows::findGateway(sql, *t->gatewayId, std::nullopt) : std::nullopt;
  // A gateway without a signing secret is refused, as a signature under an empty key would prove
  // nothing about the sender. Passing this test also means `t` is set for the lines below.
  if (!g || g->type != "yoco" || g->passphrase.empty()) throw badRequest("Unknown payment.");
  if (w.id.empty() || !signatureMatches(g->passphrase, w)) throw badRequest("The signature does not match.");
  long long stamp = 0;
  try {
    // Throws on text without leading digits and on a number out of range; both become a 400. The
    // timestamp is part of the signed text, so by now it is known to be the sender's.
    stamp = std::stoll(w.timestamp);
  } catch (const std::exception&) {
    throw badRequest("The webhook's time is missing.");
  }
  // Both ends are included: with now at 1000000, stamps from 999700 to 1000300 pass.
  if (stamp < now - kWebhookWindowSeconds || stamp > now + kWebhookWindowSeconds)
    throw badRequest("The webhook is too old.");
  std::string type = event.value("type", "");
  if (type != "payment.succeeded" && type != "payment.failed") throw badRequest("Unknown event.");
  // A missing amount becomes null and fails the integer test, as does a fraction such as 100.0.
  const json& amount = payload.contains("amount") ? payload["amount"] : json(nullptr);
  if (!amount.is_number_integer() || amount.get<std::int64_t>() != t->amountCents)
    throw badRequest("The amount does not match the payment.");
  // The session's own currency is tested too, so a session stored in another currency is refused
  // even when the event agrees with it.
  if (payload.value("currency", "") != t->currency || t->currency != currencyOf("yoco"))
    throw badRequest("The currency does not match the payment.");

  CheckedNotice out;
  out.transactionId = t->id;
  out.status = type == "payment.succeeded" ? "COMPLETE" : "FAILED";
  out.gatewayReference = payload.value("id", "").substr(0, 128);
  out.gatewayType = "yoco";
  out.checkoutId = checkoutId;
  out.apiKey = g->merchantKey;
  out.amountCents = t->amountCents;
  out.currency = t->currency;
  return out;
}

void confirm(const CheckedNotice& n, const Settings& settings) {
  // Only letters, digits, '_' and '-' go into the path, so the id cannot add a segment or a query.
  // If something was dropped, the comparison with the full id below fails: "ch_1/2" asks for
  // "ch_12", which is not "ch_1/2".
  std::string id;
  for (char c : n.checkoutId)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') id += c;
  auto reply =
      remote::send("GET", settings.yocoApiBase + "/api/checkouts/" + id, "", {{"Authorization", "Bearer " + n.apiKey}});
  if (reply.status == 0 || reply.status >= 500) throw ApiError(503, "Yoco could not be asked about the payment.");
  json checkout = parsed(reply.body);
  // A FAILED notice sets no expected status; the id, amount and currency must still match.
  std::string expected = n.status == "COMPLETE" ? "completed" : "";
  bool amountMatches = checkout.contains("amount") && checkout["amount"].is_number_integer() &&
                       checkout["amount"].get<std::int64_t>() == n.amountCents;
  if (reply.status != 200 || checkout.value("id", "") != n.checkoutId || !amountMatches ||
      checkout.value("currency", "") != n.currency || (!expected.empty() && checkout.value("status", "") != expected))
    throw badRequest("Yoco did not confirm the payment.");
}

// The LEFT JOIN keeps payments that have no transaction, so a payment recorded by hand answers 409
// rather than 404.
Refund refundFor(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId, std::int64_t paymentId) {
  std::vector<SqlSlot> into(4);
  into[0].kind = into[3].kind = SqlSlot::Kind::Number;
  bool found = false, reversed = false;
  std::string checkoutId;
  std::int64_t amount = 0, gatewayId = 0;
  selectInto(sql,
             "SELECT p.amount_cents, p.reversed_at, COALESCE(t.checkout_id, ''), COALESCE(t.gateway_id, 0) FROM "
             "invoice_payments p LEFT JOIN payment_transactions t ON t.id = p.transaction_id AND t.portfolio_id = "
             "p.portfolio_id WHERE p.id = :id AND p.invoice_id = :i AND p.portfolio_id = :p",
             {paymentId, invoiceId, portfolioId}, into, [&] {
               found = true;
               amount = into[0].number;
               reversed = !into[1].isNull();
               checkoutId = into[2].text;
               gatewayId = into[3].number;
             });
  if (!found) throw notFound("Payment not found");
  if (reversed) throw ApiError(409, "This payment has already been reversed.");
  // 0 is the COALESCE value for a payment without a gateway.
  auto g = gatewayId ? rows::findGateway(sql, gatewayId, portfolioId) : std::nullopt;
  if (!g || g->type != "yoco" || checkoutId.empty())
    throw ApiError(409, "Only a payment made through Yoco can be refunded here; reverse it and refund the payer.");
  // The key depends on the payment id alone: payment 42 gives "refund-payment-42" on each call.
  return {checkoutId, g->merchantKey, "refund-payment-" + std::to_string(paymentId), amount};
}

void refund(const Settings& settings, const Refund& r) {
  std::string id;
  for (char c : r.checkoutId)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') id += c;
  auto reply = remote::send("POST", settings.yocoApiBase + "/api/checkouts/" + id + "/refund",
                            json{{"amount", r.amountCents}}.dump(),
                            {{"Authorization", "Bearer " + r.apiKey},
                             {"Content-Type", "application/json"},
                             {"Idempotency-Key", r.idempotencyKey}});
  // Status 0 may also mean the answer was lost after Yoco had acted; trying again sends the same
  // idempotency key.
  if (reply.status == 0) throw ApiError(503, "Yoco could not be reached. Please try again.");
  if (reply.status < 200 || reply.status > 299) throw ApiError(502, "Yoco refused the refund.");
}

void probe(const Settings& settings, const std::string& secretKey) {
  auto reply = remote::send("GET", settings.yocoApiBase + "/api/checkouts/vessra-connection-test", "",
                            {{"Authorization", "Bearer " + secretKey}});
  if (reply.status == 0) throw ApiError(503, "Yoco could not be reached.");
  // A 404 is the expected answer to a working key, so it passes.
  if (reply.status == 401 || reply.status == 403) throw ApiError(422, "Yoco refused the secret key.");
}

}  // namespace vessra::gateways::yoco
