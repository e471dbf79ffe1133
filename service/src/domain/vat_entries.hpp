#pragma once
// The VAT of every document as the returns read it: one row per source document and VAT code,
// written in the same transaction as the document's posting. Rows are never changed: a
// change of a document writes the reversal of its rows and its rows as they are now.
#include "store/soci.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "domain/invoices.hpp"

namespace vessra::vat_entries {

struct VatLine {
  std::string vatCode, box;
  std::int64_t netCents = 0, vatCents = 0;  // signed: a credit note's are negative
};

struct VatDocument {
  std::string sourceType;  // "invoice", "credit_note", "payment", "transaction" ...
  std::int64_t sourceId = 0;
  std::string sourceNumber, partyName, date;
  bool sales = true;  // sales are refused in a filed period; purchases move to the first open one
  std::vector<VatLine> lines;
};

// Writes the document's rows (lines of the same code summed, zero lines left out) in the
// period it is reported in (vat_periods::reportingPeriodEnd), after the reversal of whatever
// rows the same source holds, when those differ. Nothing for a business that is not a VAT
// vendor. Returns the period end used ("" when nothing was written).
std::string recordDocument(soci::session& sql, std::int64_t portfolioId, const VatDocument& document);

// Writes the reversal of the source's rows, dated `date` and reported in the first open
// period at or after it (a void never rewrites a filed return).
void reverseDocument(soci::session& sql, std::int64_t portfolioId, const std::string& sourceType, std::int64_t sourceId,
                     const std::string& date);

// The lines of an issued invoice by VAT code (nothing for a draft or a void one).
std::vector<VatLine> invoiceLines(soci::session& sql, std::int64_t portfolioId, const invoices::Invoice& invoice);

// After an invoice is created or changed: on the invoice basis its rows follow it (issued:
// recorded, void: reversed); on the payments basis the payments carry the VAT instead.
void invoiceChanged(soci::session& sql, std::int64_t portfolioId, const invoices::Invoice& after);

// On the payments basis: the share of each of the invoice's VAT codes a payment of
// `amountCents` settles (half-up; the payment that settles the invoice takes what is left),
// recorded as the payment's rows dated `date`. Returns the VAT the payment moves from
// "not yet due" to output (0 on the invoice basis).
std::int64_t paymentRecorded(soci::session& sql, std::int64_t portfolioId, const invoices::Invoice& invoice,
                             std::int64_t paymentId, std::int64_t amountCents, const std::string& date);

}  // namespace vessra::vat_entries
