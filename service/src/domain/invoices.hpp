#pragma once
// Invoices and their lines: totals computed here in integer cents, numbers unique per
// portfolio, the stored status and the derived "overdue", the billing summary and the
// portfolio figures.
#include "store/soci.hpp"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/document_totals.hpp"
#include "domain/paging.hpp"

namespace vessra::invoices {

using nlohmann::json;

constexpr int kQuantityScale = 3;   // thousandths
constexpr int kUnitPriceScale = 4;  // ten-thousandths of the currency unit

struct Item {
  std::int64_t id = 0;
  std::int64_t invoiceId = 0;
  std::string description;
  std::int64_t quantityMilli = 0;
  std::int64_t unitPriceE4 = 0;
  std::int64_t totalCents = 0;
  std::optional<std::int64_t> serviceId;
  std::int64_t sortOrder = 0;
  // Empty figures: a line saved before VAT was worked out per line.
  std::string vatCode;
  std::optional<std::int64_t> vatRateBp, discountCents, netCents, vatCents;
};

struct Invoice {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::optional<std::int64_t> clientId;
  std::string invoiceNumber, status;
  std::string clientName, clientCompany, clientEmail, clientPhone, clientAddress, clientTaxNumber;
  std::string issueDate, dueDate;
  std::optional<std::string> paidAt;
  std::int64_t subtotalCents = 0, taxRateBp = 0, taxCents = 0, discountCents = 0, totalCents = 0, paidCents = 0;
  std::int64_t creditedCents = 0;  // the part of paidCents that credit notes took off the balance
  std::string currency, terms, notes, publicToken;
  std::string createdAt, updatedAt;
  std::int64_t version = 1;
  bool pricesIncludeVat = false;
  std::vector<Item> items;

  std::int64_t balanceCents() const { return totalCents - paidCents; }
  // "overdue" when unpaid, not void and due before `today` (a local date), else the stored status.
  std::string shownStatus(const std::string& today) const;
};

// One line as a create or update sends it.
struct LineInput {
  std::string description;
  std::int64_t quantityMilli = 0;
  std::int64_t unitPriceE4 = 0;
  std::optional<std::int64_t> serviceId;
  std::optional<std::string> vatCode;  // none: the service's, else the business's default
  std::int64_t vatRateBp = 0;          // set by resolveVat
};

using Totals = document_totals::Totals;

// The document figures of lines whose VAT rates are resolved (document_totals::compute).
Totals computeTotals(const std::vector<LineInput>& lines, std::int64_t discountCents, bool pricesIncludeVat);

// Sets each line's VAT code and its rate on `date`: a VAT vendor's line takes its code, else
// its service's, else standard-rated; a business that is not registered charges none; one
// that never said charges the document's rate on every line without a code. 422 on
// items.N.vat_code for an unknown or purchase code.
void resolveVat(soci::session& sql, std::int64_t portfolioId, const std::string& date, std::vector<LineInput>& lines,
                std::int64_t documentRateBp);

struct InvoiceFields {
  std::optional<std::int64_t> clientId;
  std::optional<std::string> invoiceNumber, status, issueDate, dueDate, currency, terms, notes;
  std::optional<std::int64_t> taxRateBp, discountCents;
  std::optional<bool> pricesIncludeVat;
  std::optional<std::vector<LineInput>> lines;
};

json toJson(const Invoice& invoice, const std::string& today);
json itemJson(const Item& item);

// One invoice of the portfolio with its lines, or 404 "Invoice not found".
Invoice require(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId);
// The invoice holding this public token; nullopt for any other text.
std::optional<Invoice> findByToken(soci::session& sql, const std::string& token);

// The due date `paymentTermsDays` after the issue date ("Net 30"); the issue date itself for
// terms of 0 (due on receipt).
std::string dueByTerms(const std::string& issueDate, std::int64_t paymentTermsDays);

// 409 for a number in use, 422 for a foreign client or service, no lines, a blank
// description on a priced line or a negative total. Without a number the invoice takes the
// next of the business's series; without a due date it is due by the client's payment terms;
// without terms it carries the business's invoice terms.
// `userId` is who acted, for the postings and the audit trail (0: the service itself).
Invoice create(soci::session& sql, std::int64_t portfolioId, const InvoiceFields& fields, std::int64_t userId = 0);
// A tax invoice over R5 000 (VAT included) names its recipient and the recipient's address,
// and the recipient's VAT number when the client is a VAT vendor: 422 saying what is missing.
void requireFullTaxInvoice(soci::session& sql, std::int64_t portfolioId, const Invoice& invoice);

// A new invoice is a draft, sent or pending (422 on `status` otherwise).
// A paid invoice keeps everything but notes and terms (409: it is corrected by a credit note);
// an issued one never returns to draft (409); the number never changes (422).
// `version` is the one the editor loaded: 409 when the invoice has changed since; the lines
// are written in the same transaction as the version's rise.
Invoice update(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId,
               std::optional<std::int64_t> version, const InvoiceFields& fields, std::int64_t userId = 0);
// 409 for a paid invoice or one with recorded payments. A draft is deleted; an issued invoice
// is voided instead (status "void", its posting reversed): returns true then.
bool remove(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId, std::int64_t userId = 0);

// Every status an invoice shows: the stored ones and the derived "overdue".
inline constexpr std::array<const char*, 5> kStatuses = {"draft", "sent", "pending", "paid", "overdue"};
bool isStatus(const std::string& status);
std::string statusChoices();  // "draft, sent, pending, paid or overdue"

// Stored status set by the sending of the invoice; raises the version like an edit.
void setStatus(soci::session& sql, std::int64_t portfolioId, std::int64_t invoiceId, const std::string& status,
               std::int64_t userId = 0);

struct ListQuery {
  std::string search;
  std::string status;  // "" or one of draft, sent, pending, paid, overdue
  paging::Page page;
};
json list(soci::session& sql, std::int64_t portfolioId, const ListQuery& query);

// What the business's clients still owe: the open balance (total less payments and credit
// applied) of every issued invoice (a draft owes nothing), and the part of it past its due
// date. The one source of "Outstanding" for the dashboard, billing, clients and reports.
struct OpenBalances {
  std::int64_t outstandingCents = 0, overdueCents = 0, overdueCount = 0, openCount = 0;
};
struct BalanceScope {
  std::optional<std::int64_t> clientId;             // one client's invoices
  std::optional<std::string> issuedFrom, issuedTo;  // invoices issued in the period (dates included)
};
OpenBalances openBalances(soci::session& sql, std::int64_t portfolioId, const std::string& today,
                          const BalanceScope& scope = {});

// Money received (payments not reversed) dated from `fromDate` up to and excluding `toDate`.
std::int64_t receivedBetween(soci::session& sql, std::int64_t portfolioId, const std::string& fromDate,
                             const std::string& toDate);

// The billing view's figures and charts over every invoice of the portfolio.
json summary(soci::session& sql, std::int64_t portfolioId);

// stats.total_invoices, total_revenue, pending_amount, overdue_amount.
void addStats(soci::session& sql, std::int64_t portfolioId, json& stats);

}  // namespace vessra::invoices
