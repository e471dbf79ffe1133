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
};

std::vector<Gateway> list(soci::session& sql, std::int64_t portfolioId, bool activeOnly = false);
Gateway create(soci::session& sql, std::int64_t portfolioId, const GatewayFields& fields, const Settings& settings);
Gateway update(soci::session& sql, std::int64_t portfolioId, std::int64_t gatewayId, const GatewayFields& fields);
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t gatewayId);

struct SessionRequest {
  std::optional<std::int64_t> gatewayId;
  std::string gatewayType;
  std::optional<std::int64_t> amountCents;  // default: the balance due
  std::string itemName;
};

// A payment session for the invoice: {action, method, fields} (a signed form) or an error.
json createSession(soci::session& sql, const invoices::Invoice& invoice, const SessionRequest& request,
                   const Settings& settings);

// Form fields as received, in order.
using FormFields = std::vector<std::pair<std::string, std::string>>;
FormFields parseForm(const std::string& body);

struct NotifyResult {
  bool applied = false;  // false: a replay of a notification already processed
  std::string message;
};
// Checks merchant, signature and amount against the session; records the payment once.
NotifyResult notify(soci::session& sql, const std::string& gatewayType, const FormFields& fields);

// The built-in test gateway's checkout: checks the signed session form, then either pays
// (through notify, as a real gateway's report would) or cancels. Returns where to send the
// browser next.
struct Checkout {
  std::string amount, itemName, returnUrl, cancelUrl;
  FormFields fields;
};
Checkout verifyTestCheckout(soci::session& sql, const FormFields& fields);
std::string completeTestCheckout(soci::session& sql, const FormFields& fields, bool pay);

struct TransactionQuery {
  std::optional<std::int64_t> invoiceId, clientId;
  std::string status;
  paging::Page page;
};
// {items, transactions, total, pagination}; 404 for another portfolio's invoice or client.
json transactions(soci::session& sql, std::int64_t portfolioId, const TransactionQuery& query);

// PayFast's signature: MD5 of the fields as URL-encoded pairs, the passphrase appended.
std::string signature(const FormFields& fields, const std::string& passphrase);

}  // namespace vessra::gateways
