#pragma once
// Rows and helpers the gateway settings, sessions and notices share (internal to them).
#include "domain/gateways.hpp"
#include "store/bound_query.hpp"

namespace vessra::gateways::rows {

struct Transaction {
  std::int64_t id = 0, portfolioId = 0, invoiceId = 0;
  std::optional<std::int64_t> gatewayId;
  std::string ref, gatewayReference, status;
  std::int64_t amountCents = 0;
  std::string currency, description;
  std::optional<std::string> paidAt;
  std::string createdAt, invoiceNumber, checkoutId;
};

json toJson(const Transaction& t);
std::optional<Transaction> transactionByRef(soci::session& sql, const std::string& ref);
std::optional<Transaction> transactionById(soci::session& sql, std::int64_t id);
std::optional<Transaction> transactionByCheckout(soci::session& sql, const std::string& checkoutId);
std::vector<Transaction> transactionsWhere(soci::session& sql, const std::string& fromWhere, const SqlValues& values);

// A gateway with its secrets opened; `portfolioId` empty: of any portfolio.
std::optional<Gateway> findGateway(soci::session& sql, std::int64_t gatewayId, std::optional<std::int64_t> portfolioId);

// The value of the first field of that name; "" when absent.
std::string field(const FormFields& fields, const std::string& name);

// The secret a gateway signs with: PayFast's passphrase, the test gateway's own.
inline const std::string& signingSecret(const Gateway& g) { return g.passphrase; }

}  // namespace vessra::gateways::rows
