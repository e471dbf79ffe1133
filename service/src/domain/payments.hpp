#pragma once
// Money received against an invoice: payments recorded by hand, credit applied from the
// client's balance and completed gateway payments. Each one moves the invoice's paid amount
// and status in the same transaction and can never take it past its total.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/invoices.hpp"

namespace vessra::payments {

using nlohmann::json;

struct Payment {
  std::int64_t id = 0;
  std::int64_t invoiceId = 0;
  std::int64_t amountCents = 0;
  std::string paymentDate, paymentMethod, notes, createdAt;
  std::optional<std::string> reversedAt;  // set once reversed: it no longer counts
  std::string reversalDate, reversalReason;
  bool refundable = false;  // a gateway payment whose gateway takes refunds through its API (Yoco)
};

json toJson(const Payment& p);

// Newest first.
std::vector<Payment> forInvoice(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId);

struct PaymentInput {
  std::optional<std::int64_t> amountCents;
  std::optional<std::string> paymentDate;  // default: today in Johannesburg
  std::string method;                      // eft, cash, credit_card; internally also credit, gateway
  std::string notes;
  std::int64_t userId = 0;  // who recorded it, for the posting and the audit trail (0: the service)
  // The ledger account the money reached, when known (a matched bank statement line); else the
  // posting settings' account for the method.
  std::optional<std::int64_t> bankAccountId = std::nullopt;
  // The user was asked and confirmed a date before the invoice's own date.
  bool confirmedBeforeInvoiceDate = false;
};

// 422 for an amount not above zero or above the balance due, for a date after today (money
// not yet received) and for a date before the invoice's unless confirmed; 409 on a void invoice; the
// invoice after the payment, which posts (and posts the invoice if it was still a draft).
// `transactionId`: the gateway session a gateway payment came from (kept for its refund).
invoices::Invoice record(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId,
                         const PaymentInput& input, std::optional<std::int64_t> transactionId = std::nullopt);

// Settles part of the invoice from the client's credit balance (422 beyond the balance
// or the balance due).
invoices::Invoice applyCredit(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId,
                              const PaymentInput& input);

struct ReversalInput {
  std::string reason;                       // required
  std::optional<std::string> reversalDate;  // default: today in Johannesburg
  std::int64_t userId = 0;                  // who reversed it, for the books and the audit trail
};

// Reverses one payment of the invoice: a reversal row with the reason, the payment marked
// (nothing is deleted), the invoice's paid amount lowered and its status reopened (sent, or
// pending while other payments remain). Credit applied from the client's balance goes back
// to it. 404 for another invoice's payment, 409 when it is already reversed, 422 without a
// reason or for a date before the payment's. The books post the reversing entry here.
invoices::Invoice reverse(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId, std::int64_t paymentId,
                          const ReversalInput& input);

}  // namespace vessra::payments
