#pragma once
// Credit notes against issued invoices: some lines (a quantity or an amount up to what remains
// uncredited of each) or the whole. A credit note is never edited once issued; it is only
// voided, which reverses it. Issuing lowers the invoice's balance; what goes beyond the open
// balance becomes the client's credit or a refund paid from the bank.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/paging.hpp"

namespace vessra::credit_notes {

using nlohmann::json;

struct Line {
  std::int64_t id = 0;
  std::int64_t creditNoteId = 0;
  std::optional<std::int64_t> invoiceItemId;
  std::string description;
  std::int64_t quantityMilli = 0;  // 0 when an amount was credited rather than a quantity
  std::int64_t unitPriceE4 = 0;
  std::int64_t netCents = 0, vatRateBp = 0, vatCents = 0;
  std::string vatCode;
  std::int64_t sortOrder = 0;
};

struct CreditNote {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::int64_t invoiceId = 0;
  std::optional<std::int64_t> clientId;
  std::string creditNumber, creditDate, reason, invoiceNumber, invoiceDate;
  std::string clientName, clientCompany, clientAddress, clientTaxNumber, clientEmail, currency;
  std::int64_t netCents = 0, vatCents = 0, totalCents = 0;
  std::int64_t appliedCents = 0;  // taken off the invoice's balance
  std::int64_t excessCents = 0;   // beyond the balance: to client credit or refunded
  std::string excessTo;           // "", "credit" or "refund"
  std::string refundMethod;       // eft, cash or credit_card when refunded
  std::string status;             // issued or void
  std::optional<std::string> voidDate;
  std::string voidReason;
  std::int64_t version = 1;
  std::string createdAt, updatedAt;
  std::vector<Line> lines;
};

// One invoice line to credit: a quantity of it, or an amount (excl. VAT), not both.
struct LineInput {
  std::int64_t invoiceItemId = 0;
  std::optional<std::int64_t> quantityMilli;
  std::optional<std::int64_t> amountCents;
};

struct IssueInput {
  bool whole = false;  // every line, all that remains uncredited of it
  std::vector<LineInput> lines;
  std::string reason;
  std::optional<std::string> date;  // default: today in Johannesburg
  std::string excessTo;             // needed when the credit goes beyond the open balance
  std::string refundMethod;         // eft (default), cash or credit_card
  std::int64_t userId = 0;
};

// 409 for a draft or void invoice or a date inside the closed books; 422 for no reason, no
// lines, a line of another invoice, more than remains uncredited, or an excess with nowhere to go.
CreditNote issue(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId, const IssueInput& input);

// Voids an issued credit note: its entry reversed, the invoice's balance and the client's
// credit restored. 409 when already void, refunded, or its credit has since been used.
CreditNote voidNote(soci::session& sql, std::int64_t portfolioId, std::int64_t creditNoteId,
                    std::optional<std::int64_t> version, const std::string& reason,
                    const std::optional<std::string>& date, std::int64_t userId);

CreditNote require(soci::session& sql, std::int64_t portfolioId, std::int64_t creditNoteId);
std::vector<CreditNote> forInvoice(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId);
// Whether the invoice has a credit note that is not void: its lines may no longer change.
bool credited(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId);

struct ListQuery {
  std::string search;
  std::optional<std::int64_t> clientId;
  paging::Page page;
};
json list(soci::session& sql, std::int64_t portfolioId, const ListQuery& query);

json toJson(const CreditNote& note);
// What remains creditable of each line of the invoice: {lines: [{invoice_item_id, ...}]}.
json creditable(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId);

}  // namespace vessra::credit_notes
