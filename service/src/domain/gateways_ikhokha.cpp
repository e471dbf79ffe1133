/*
 * Talks to iKhokha's API for one payment session: makes a payment link, checks the callback about
 * it, then asks for the link's status. Requests out and callbacks in carry the same kind of
 * signature, an HMAC over path and body keyed with the gateway's merchant key. A callback only
 * yields a CheckedNotice, whose amount and currency come from the stored session; confirm then
 * compares these with the status answer. The link id must therefore be stored on the session
 * before its callback can pass.
 */
#include "domain/gateways_ikhokha.hpp"

#include <openssl/hmac.h>

#include <cstdio>

#include "core/api_error.hpp"
#include "domain/gateways_remote.hpp"
#include "domain/gateways_rows.hpp"
#include "security/crypto.hpp"

namespace vessra::gateways::ikhokha {
namespace {

// Parses without throwing: malformed text or a non-object such as an array becomes an empty
// object, so callers see missing fields and refuse through their ordinary checks.
json parsed(const std::string& body) {
  json j = json::parse(body, nullptr, false);
  return j.is_object() ? j : json::object();
}

// The text to sign is the path followed by the body, or the path alone for a GET; the host is not
// part of it.
remote::Headers signedHeaders(const std::string& appId, const std::string& secret, const std::string& text) {
  return {{"IK-APPID", appId}, {"IK-SIGN", sign(secret, text)}, {"Content-Type", "application/json"}};
}

}  // namespace

std::string sign(const std::string& secret, const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &length);
  std::string hex;
  // Two hex digits and the terminating null; a SHA-256 digest of 32 bytes gives 64 characters.
  char buf[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", digest[i]);
    hex += buf;
  }
  return hex;
}

Paylink createPaylink(const Settings& settings, const RemoteCheckout& c) {
  json body = {{"entityID", c.appId},
               {"externalEntityID", c.invoiceNumber},
               {"amount", c.amountCents},
               {"currency", c.currency},
               {"requesterUrl", settings.publicUrl},
               {"mode", c.testMode ? "test" : "live"},
               {"description", "Invoice #" + c.invoiceNumber},
               {"externalTransactionID", c.ref},
               {"urls",
                {{"callbackUrl", settings.publicUrl + "/business-api/public/payments/ikhokha/callback"},
                 {"successPageUrl", settings.publicUrl + "/public/payment/complete"},
                 {"failurePageUrl", settings.publicUrl + "/public/payment/cancelled"},
                 {"cancelUrl", settings.publicUrl + "/public/payment/cancelled"}}}};
  // Serialized once, so the bytes signed are exactly the bytes sent.
  std::string text = body.dump();
  auto reply = remote::send("POST", settings.ikhokhaApiBase + kPaymentPath, text,
                            signedHeaders(c.appId, c.apiKey, std::string(kPaymentPath) + text));
  if (reply.status == 0) throw ApiError(503, "iKhokha could not be reached. Please try again.");
  json answer = parsed(reply.body);
  std::string id = answer.value("paylinkID", ""), redirect = answer.value("paylinkUrl", "");
  // A plain http redirect passes only when the configured API base is not https itself; with the
  // default base the link must be https.
  bool secureApi = settings.ikhokhaApiBase.rfind("https://", 0) == 0;
  bool redirectOk = redirect.rfind("https://", 0) == 0 || (!secureApi && redirect.rfind("http://", 0) == 0);
  if (reply.status != 200 || answer.value("responseCode", "") != "00" || id.empty() || !redirectOk)
    throw ApiError(502, "iKhokha refused the payment.");
  return {id.substr(0, 128), redirect};
}

CheckedNotice checkCallback(soci::session& sql, const Callback& c) {
  json body = parsed(c.body);
  // The session is looked up before the signature is checked, because the key to check with
  // belongs to the session's gateway.
  auto t = rows::transactionByRef(sql, body.value("externalTransactionID", ""));
  auto g = t && t->gatewayId ? rows::findGateway(sql, *t->gatewayId, std::nullopt) : std::nullopt;
  // An empty checkoutId is refused here; otherwise a body without paylinkID would equal it in the
  // later comparison.
  if (!g || g->type != "ikhokha" || t->checkoutId.empty()) throw badRequest("Unknown payment.");
  // Signed over the body as received, since parsing and dumping it again could change the bytes.
  if (c.appId != g->merchantId || !crypto::equalConstantTime(sign(g->merchantKey, c.path + c.body), c.signature))
    throw badRequest("The signature does not match.");
  if (body.value("paylinkID", "") != t->checkoutId) throw badRequest("Unknown payment.");
  std::string status = body.value("status", "");
  if (status != "SUCCESS" && status != "FAILURE") throw badRequest("Unknown payment status.");
  CheckedNotice out;
  out.transactionId = t->id;
  out.status = status == "SUCCESS" ? "COMPLETE" : "FAILED";
  out.gatewayReference = t->checkoutId;
  out.gatewayType = "ikhokha";
  out.checkoutId = t->checkoutId;
  out.appId = g->merchantId;
  out.apiKey = g->merchantKey;
  out.amountCents = t->amountCents;
  out.currency = t->currency;
  return out;
}

void confirm(const CheckedNotice& n, const Settings& settings) {
  std::string id;
  // The id becomes part of the URL path, so other characters are dropped: "ab/c?d" becomes "abcd".
  for (char ch : n.checkoutId)
    if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-') id += ch;
  std::string path = std::string(kStatusPath) + id;
  auto reply = remote::send("GET", settings.ikhokhaApiBase + path, "", signedHeaders(n.appId, n.apiKey, path));
  if (reply.status == 0 || reply.status >= 500) throw ApiError(503, "iKhokha could not be asked about the payment.");
  json status = parsed(reply.body);
  // The integer test comes first, so a missing, text or fractional amount counts as a mismatch and
  // get is not reached.
  bool amountMatches = status.contains("amount") && status["amount"].is_number_integer() &&
                       status["amount"].get<std::int64_t>() == n.amountCents;
  // Only a COMPLETE notice needs the status PAID; a FAILED one still needs matching amount and
  // currency.
  bool statusMatches = n.status == "COMPLETE" ? status.value("status", "") == "PAID" : true;
  if (reply.status != 200 || !amountMatches || status.value("currency", "") != n.currency || !statusMatches)
    throw badRequest("iKhokha did not confirm the payment.");
}

void probe(const Settings& settings, const std::string& appId, const std::string& secret) {
  std::string path = std::string(kStatusPath) + "vessra-connection-test";
  auto reply = remote::send("GET", settings.ikhokhaApiBase + path, "", signedHeaders(appId, secret, path));
  if (reply.status == 0) throw ApiError(503, "iKhokha could not be reached.");
  // Only 401 and 403 count as refused credentials; another status, such as 404 for the made-up
  // link, returns normally.
  if (reply.status == 401 || reply.status == 403) throw ApiError(422, "iKhokha refused the application id or key.");
}

}  // namespace vessra::gateways::ikhokha
