#pragma once
// iKhokha payment links: a link made through its API with the application id and secret (each
// request signed with HMAC-SHA256 over its path and body), the payer sent to it, and the
// outcome taken only from a callback signed the same way and confirmed by the status operation.
#include <string>

#include "domain/gateways.hpp"

namespace vessra::gateways::ikhokha {

constexpr const char* kPaymentPath = "/public-api/v1/api/payment";
constexpr const char* kStatusPath = "/public-api/v1/api/getStatus/";

struct Paylink {
  std::string id, redirectUrl;
};
// POST {ikhokhaApiBase}/public-api/v1/api/payment: amount in cents, ZAR, the callback and landing
// pages, the session reference as external transaction id. 502 when refused, 503 unreachable.
Paylink createPaylink(const Settings& settings, const RemoteCheckout& checkout);

struct Callback {
  std::string appId, signature, path, body;
};
// Refuses (400) a callback with another application id, a bad signature, for an unknown
// session or link, or with an unknown status.
CheckedNotice checkCallback(soci::session& sql, const Callback& callback);
// The status operation must report the link paid, for the session's amount and currency.
void confirm(const CheckedNotice& notice, const Settings& settings);

// Lower-case hex HMAC-SHA256 of `text` under the application secret.
std::string sign(const std::string& secret, const std::string& text);

// Asks the status of a link that does not exist, signed: a refusal of the signature (401, 403)
// is 422 here; no answer is 503.
void probe(const Settings& settings, const std::string& appId, const std::string& secret);

}  // namespace vessra::gateways::ikhokha
