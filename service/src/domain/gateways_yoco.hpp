#pragma once
// Yoco's online checkout: a checkout made through its API with the secret key, the payer sent
// to its page, and the outcome taken only from a webhook signed with the webhook secret
// (HMAC-SHA256 over "{webhook-id}.{webhook-timestamp}.{body}"), recent, and confirmed by
// asking the API for the checkout's status.
#include <ctime>
#include <string>

#include "domain/gateways.hpp"

namespace vessra::gateways::yoco {

// A webhook older (or newer) than this is refused: a captured one cannot be sent again later.
constexpr long kWebhookWindowSeconds = 300;

struct Checkout {
  std::string id, redirectUrl;
};
// POST {yocoApiBase}/api/checkouts: amount in cents, ZAR, the landing pages, the invoice
// number and session reference as metadata, the session reference as idempotency key.
// 502 when Yoco refuses, 503 when it cannot be reached.
Checkout createCheckout(const Settings& settings, const RemoteCheckout& checkout);

struct Webhook {
  std::string id, timestamp, signature, body;
};
// Refuses (400) a webhook with a bad or missing signature, outside the time window, for an
// unknown checkout, or with another amount or currency than the session's.
CheckedNotice checkWebhook(soci::session& sql, const Webhook& webhook, std::time_t now);
// GET {yocoApiBase}/api/checkouts/{id} with the secret key: the checkout must be completed,
// for the session's amount and currency (400), and Yoco reachable (503).
void confirm(const CheckedNotice& notice, const Settings& settings);

// "v1,{base64 HMAC}" with the secret ("whsec_" and the base64 key).
std::string webhookSignature(const std::string& secret, const std::string& id, const std::string& timestamp,
                             const std::string& body);

// A recorded Yoco payment as its refund needs it: the checkout, the secret key, the amount and
// an idempotency key of its own (one refund per payment, however often it is asked for).
struct Refund {
  std::string checkoutId, apiKey, idempotencyKey;
  std::int64_t amountCents = 0;
};
// 404 for another invoice's payment; 409 for a payment not made through a Yoco gateway of the
// portfolio, or already reversed.
Refund refundFor(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId, std::int64_t paymentId);
// POST {yocoApiBase}/api/checkouts/{id}/refund with the secret key: 502 when Yoco refuses, 503
// when it cannot be reached. Made outside any transaction; the reversal is recorded after it.
void refund(const Settings& settings, const Refund& refund);

// Asks the API about a checkout that does not exist: any answer but a refusal of the secret key
// (401, 403: 422 here) means the key works; no answer is 503.
void probe(const Settings& settings, const std::string& secretKey);

}  // namespace vessra::gateways::yoco
