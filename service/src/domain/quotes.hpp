#pragma once
// Quotes and their lines: totals computed as on invoices, numbers unique per portfolio, the
// stored status (draft, sent, accepted, declined) and the derived "expired", the recipient's
// one answer through the public token, and the one conversion into an invoice.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/invoices.hpp"
#include "domain/paging.hpp"

namespace vessra::quotes {

using nlohmann::json;

struct Item {
  std::int64_t id = 0;
  std::int64_t quoteId = 0;
  std::string description;
  std::int64_t quantityMilli = 0;
  std::int64_t unitPriceE4 = 0;
  std::int64_t totalCents = 0;
  std::int64_t sortOrder = 0;
  std::string vatCode;
  std::optional<std::int64_t> vatRateBp, discountCents, netCents, vatCents;
};

struct Quote {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::optional<std::int64_t> clientId;
  std::string quoteNumber, status, issueDate, expiryDate;
  std::int64_t subtotalCents = 0, taxRateBp = 0, taxCents = 0, discountCents = 0, totalCents = 0;
  std::string currency, terms, notes, publicToken;
  std::optional<std::int64_t> invoiceId;
  std::optional<std::string> respondedAt;
  std::string createdAt, updatedAt;
  std::int64_t version = 1;
  bool pricesIncludeVat = false;
  std::vector<Item> items;
  // Joined from the client when read.
  std::string clientName, clientCompany, clientEmail;
  std::string clientPhone, clientTaxNumber, clientStreet, clientCity, clientProvince, clientPostalCode, clientCountry;

  bool answered() const { return status == "accepted" || status == "declined"; }
  // "expired" when unanswered and its expiry date lies before `today`, else the stored status.
  std::string shownStatus(const std::string& today) const;
};

// A create or update: each field only when the request named it. On an update an empty text
// (or a zero) clears what was stored: no expiry, no tax, no notes.
struct QuoteFields {
  std::optional<std::int64_t> clientId;
  std::optional<std::string> issueDate, expiryDate, terms, notes;
  std::optional<std::int64_t> taxRateBp, discountCents;
  std::optional<bool> pricesIncludeVat;
  std::optional<std::vector<invoices::LineInput>> lines;
};

json toJson(const Quote& quote, const std::string& today);

Quote require(soci::session& sql, std::int64_t portfolioId, std::int64_t quoteId);
std::optional<Quote> findByToken(soci::session& sql, const std::string& token);

// 422 for a missing or foreign client, no lines, a blank description on a priced line, a
// negative total or an expiry before the issue date.
Quote create(soci::session& sql, std::int64_t portfolioId, const QuoteFields& fields);
// 409 once the client has answered, or when the quote has changed since the editor loaded
// `version`.
Quote update(soci::session& sql, std::int64_t portfolioId, std::int64_t quoteId, std::optional<std::int64_t> version,
             const QuoteFields& fields);
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t quoteId);

// Marks a draft as sent (409 once answered); the quote afterwards.
Quote markSent(soci::session& sql, std::int64_t portfolioId, std::int64_t quoteId);

enum class Answer { Accept, Decline };
struct Response {
  Quote quote;
  bool changed = false;  // false: it had been answered before (or expired) and stays as it was
};
// The recipient's answer. Only the first one counts; an expired quote takes none.
Response respond(soci::session& sql, const Quote& quote, Answer answer);

struct Conversion {
  std::int64_t invoiceId = 0;
  bool created = false;  // false: converted before, this is that invoice
};
// Creates the invoice through the invoices domain once; later calls name the same invoice.
// 409 for a declined quote or one without a client.
Conversion convert(soci::session& sql, std::int64_t portfolioId, std::int64_t quoteId);

// The quote in the shape the document renderer draws.
invoices::Invoice asDocument(const Quote& quote);

struct ListQuery {
  std::string search, status;  // status "" or draft, sent, accepted, declined, expired
  std::optional<std::int64_t> clientId;
  paging::Page page;
};
json list(soci::session& sql, std::int64_t portfolioId, const ListQuery& query);

}  // namespace vessra::quotes
