#pragma once
// Payment gateways of a portfolio (PayFast, Yoco, iKhokha and the built-in test gateway),
// the payment sessions handed to them, their notifications and the transactions they report.
// Credentials are written once and never read back out: replies carry a masked key and
// whether a passphrase is stored.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/invoices.hpp"
#include "domain/paging.hpp"

namespace vessra::gateways {

using nlohmann::json;

struct Gateway {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string type, name, merchantId, merchantKey, passphrase;
  bool testMode = true, isActive = false, isDefault = false;
  std::string createdAt;
};

struct GatewayFields {
  std::optional<std::string> type, name, merchantId, merchantKey, passphrase;
  std::optional<bool> testMode, isActive, isDefault;
};

// Public fields only: never the key or the passphrase.
json toJson(const Gateway& g);

// What the gateway code needs from the service's settings.
struct Settings {
  std::string publicUrl;     // base of the front end's landing pages and of this service
  bool testGateway = false;  // the "test" kind is offered
  // This service on its own machine: where the test gateway confirms its notices.
  std::string selfUrl;
  // Address ranges (CIDR) PayFast's notifications come from; empty: PayFast's published ones.
  std::vector<std::string> payfastSources;
  // Where a PayFast notification is confirmed; empty: PayFast's own (live or sandbox).
  std::string payfastValidateUrl;
  // Yoco's and iKhokha's APIs (tests point them at stand-ins).
  std::string yocoApiBase = "https://payments.yoco.com";
  std::string ikhokhaApiBase = "https://api.ikhokha.com";
};

// PayFast's published notification ranges.
const std::vector<std::string>& payfastPublishedSources();

// The currency a gateway kind takes (all of them: rand).
std::string currencyOf(const std::string& gatewayType);

// The active gateways that can take this invoice's payment: its currency, a PayFast
// gateway with its passphrase, the test gateway only where it is offered.
std::vector<Gateway> usableFor(soci::session& sql, const invoices::Invoice& invoice, const Settings& settings);

std::vector<Gateway> list(soci::session& sql, std::int64_t portfolioId, bool activeOnly = false);
Gateway create(soci::session& sql, std::int64_t portfolioId, const GatewayFields& fields, const Settings& settings);
Gateway update(soci::session& sql, std::int64_t portfolioId, std::int64_t gatewayId, const GatewayFields& fields);
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t gatewayId);
// With its secrets opened (for this service's own use only); 404 for another portfolio's.
Gateway get(soci::session& sql, std::int64_t portfolioId, std::int64_t gatewayId);

struct SessionRequest {
  std::optional<std::int64_t> gatewayId;
  std::string gatewayType;
  std::optional<std::int64_t> amountCents;  // default: the balance due
  std::string itemName;
};

// Sessions still open (pending, made within this time) count against the cap per invoice.
constexpr int kSessionLiveMinutes = 30;
constexpr int kLiveSessionsPerInvoice = 5;

// A session at a gateway that makes its checkouts through its API (Yoco): asked for after the
// pending row is written, outside the transaction.
struct RemoteCheckout {
  std::int64_t transactionId = 0;
  std::string gatewayType, ref, appId, apiKey, invoiceNumber, currency;
  std::int64_t amountCents = 0;
  bool testMode = true;
};
struct SessionStart {
  json reply;  // a signed form: {action, method, fields}
  std::optional<RemoteCheckout> remote;
};

// A payment session for the invoice: a signed form, or a checkout still to be made at the
// gateway. 429 while the invoice has kLiveSessionsPerInvoice live sessions.
SessionStart createSession(soci::session& sql, const invoices::Invoice& invoice, const SessionRequest& request,
                           const Settings& settings);
// The gateway's checkout id for the session (its notices name it).
void attachCheckout(soci::session& sql, std::int64_t transactionId, const std::string& checkoutId);
// The gateway refused the checkout: the session is closed as failed.
void abandonSession(soci::session& sql, std::int64_t transactionId);

// Form fields as received, in order.
using FormFields = std::vector<std::pair<std::string, std::string>>;
FormFields parseForm(const std::string& body);

// A gateway's notification of a payment's outcome, as it arrived.
struct Notice {
  std::string gatewayType;
  FormFields fields;
  std::string source;  // the sender's address
};

// A notice that passed every check this service can make alone; `confirmUrl` and
// `confirmBody` ask the gateway whether it sent it.
struct CheckedNotice {
  std::int64_t transactionId = 0;
  std::string status;  // COMPLETE, CANCELLED or FAILED
  std::string gatewayReference, confirmUrl, confirmBody;
  // Gateways confirmed through their API: the checkout asked about, with the key to ask with
  // and what it must report.
  std::string gatewayType, checkoutId, appId, apiKey, currency;
  std::int64_t amountCents = 0;
};

// Refuses (400) a notice for an unknown session, of another gateway kind, of a gateway
// without its passphrase, with a wrong signature, merchant, amount (beyond 0.01) or
// currency, or from an address outside the gateway's ranges (loopback only for the test
// gateway, and only where it is offered). Reads only.
CheckedNotice checkNotice(soci::session& sql, const Notice& notice, const Settings& settings);

// Asks the gateway, server to server, whether it sent the notice: 400 when it says no, 503
// when it cannot be asked (the gateway sends the notice again later). Outside any transaction.
void confirmNotice(const CheckedNotice& notice);

struct NotifyResult {
  bool applied = false;  // false: a replay of a notification already processed
  std::string message;
};
// Records a checked and confirmed notice. A completed payment is recorded once, also after a
// cancellation or failure was reported for the same session; a cancellation or failure never
// undoes a completed payment. What exceeds the invoice's balance becomes the client's credit.
NotifyResult recordNotice(soci::session& sql, const CheckedNotice& notice);

// The built-in test gateway's checkout: checks the signed session form, then either pays or
// cancels by sending its notice through the same checks as a real gateway's. Returns where
// to send the browser next.
struct Checkout {
  std::string amount, itemName, returnUrl, cancelUrl;
  FormFields fields;
};
Checkout verifyTestCheckout(soci::session& sql, const FormFields& fields);
// The signed notice the test gateway sends for the checkout form (remembered as issued),
// and where the browser goes afterwards.
std::pair<Notice, std::string> testGatewayNotice(soci::session& sql, const FormFields& fields, bool pay);
// The test gateway's answer to a confirmation: whether it issued this notice.
bool testGatewayIssued(const std::string& confirmBody);

struct TransactionQuery {
  std::optional<std::int64_t> invoiceId, clientId;
  std::string status;
  paging::Page page;
};
// {items, transactions, total, pagination}; 404 for another portfolio's invoice or client.
json transactions(soci::session& sql, std::int64_t portfolioId, const TransactionQuery& query);

// PayFast's signature: MD5 of the fields as URL-encoded pairs, the passphrase appended.
std::string signature(const FormFields& fields, const std::string& passphrase);
// The fields as URL-encoded pairs in order, empty values left out (what is signed and
// what is sent back for confirmation).
std::string paramString(const FormFields& fields);

}  // namespace vessra::gateways
