#pragma once
// Client records (a portfolio's customers) as the list, dialogs and pickers read them, and
// the portfolio-wide client overview.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/paging.hpp"

namespace vessra::clients {

using nlohmann::json;

inline constexpr const char* kDefaultCountry = "South Africa";

struct Client {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string firstName, lastName, email, phone, company, address, city, state, zipCode, country;
  std::int64_t paymentTerms = 30;
  std::string notes, taxNumber;  // taxNumber: the client's VAT number
  bool isActive = true;
  bool vatVendor = false;  // registered for VAT: its tax invoices over R5 000 must carry its VAT number
  std::string createdAt, updatedAt;
  std::int64_t version = 1;
};

// The fields a create or update names; absent ones keep their value (or the default).
struct ClientFields {
  std::optional<std::string> firstName, lastName, email, phone, company, address, city, state, zipCode, country;
  std::optional<std::int64_t> paymentTerms;
  std::optional<std::string> notes, taxNumber;
  std::optional<bool> isActive, vatVendor;
};

// The address as documents print it: street, city, "province postal code", country, one a
// line, blank parts left out.
std::string postalAddress(const std::string& street, const std::string& city, const std::string& province,
                          const std::string& postalCode, const std::string& country);

// The reply's client, with `company_name` beside `company` for older readers.
json toJson(const Client& c);

// One client of the portfolio, or 404 "Client not found".
Client require(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId);

// A create needs a contact name or a company (422 on first_name and company otherwise).
Client create(soci::session& sql, std::int64_t portfolioId, const ClientFields& fields);
// Changes the fields given; refuses to leave the client without any name (422), and 409 when
// the client has changed since the editor loaded `version`.
Client update(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId, std::optional<std::int64_t> version,
              const ClientFields& fields);

// What removing a client did: a client without documents or credit is deleted; one with
// invoices, quotes, contracts or a credit history is archived (made inactive) instead, so
// that history keeps its client.
struct Removal {
  bool archived = false;
  std::int64_t invoices = 0, quotes = 0, contracts = 0, creditEntries = 0;
  std::string reason() const;  // "" when deleted
};
Removal remove(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId);

struct ListQuery {
  std::string search;                // matched in names, company, e-mail and phone
  std::string status;                // "", "active" or "inactive"
  std::optional<paging::Page> page;  // none: every client
};

// {clients, total, pagination}; newest first.
json list(soci::session& sql, std::int64_t portfolioId, const ListQuery& query);

// {totals, statuses, financials, aging, top}: client counts, and billing figures in the
// portfolio's currency (zero until invoices exist).
json overview(soci::session& sql, std::int64_t portfolioId);

// The portfolio figure this family contributes: stats.client_count.
void addStats(soci::session& sql, std::int64_t portfolioId, json& stats);

}  // namespace vessra::clients
