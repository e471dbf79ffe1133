#pragma once
// Portfolio records as the front end reads them, shared by the sign-in replies and the
// portfolio routes.
#include "store/soci.hpp"

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace vessra::portfolios {

using nlohmann::json;

struct Portfolio {
  std::int64_t id = 0;
  std::string name, description, tradingName, companyType, industry, registrationNumber, taxNumber, registrationDate,
      phoneNumber, email, websiteUrl, addressStreet, addressCity, addressProvince, addressPostalCode, addressCountry,
      currency, timezone, colorPrimary, colorSecondary, colorTertiary, status, notes, logoUrl;
  std::string createdAt, updatedAt;
};

// The editable fields by column name (only names of formFields()), as the forms send them.
using PortfolioFields = std::vector<std::pair<std::string, std::string>>;

// The editable fields, in the order the create and edit dialogs keep them.
const std::vector<std::string>& formFields();

// The reply's portfolio with the caller's `role` (also as `user_role`), `is_active` as a
// boolean, `settings` and `logo_url` null when there is none.
json toJson(const Portfolio& p, const std::string& role);

// Creates a portfolio with `fields` and makes `ownerId` its owner. Returns the new id.
std::int64_t create(soci::session& sql, std::int64_t ownerId, const PortfolioFields& fields);

// Changes the fields given; with `removeLogo` also clears the logo. Returns the logo path
// the portfolio held before ("" when unchanged), for the caller to remove after the commit.
std::string update(soci::session& sql, std::int64_t portfolioId, const PortfolioFields& fields, bool removeLogo);

// Points the portfolio at a new logo; returns the path it held before.
std::string setLogo(soci::session& sql, std::int64_t portfolioId, const std::string& path);

// Deletes the portfolio and everything it owns (ON DELETE CASCADE); returns its logo path.
std::string remove(soci::session& sql, std::int64_t portfolioId);

// The portfolios `userId` belongs to, each with role, user_role, users and list figures.
json listFor(soci::session& sql, std::int64_t userId);
// One portfolio with role, user_role, users and stats; null when it does not exist.
json details(soci::session& sql, std::int64_t portfolioId, const std::string& role);
// One portfolio with role and user_role only (sign-in replies).
json brief(soci::session& sql, std::int64_t portfolioId, const std::string& role);

// A family's figures (client_count, total_invoices, total_revenue, pending_amount,
// overdue_amount, recent_activity) added to a portfolio's `stats`; listed in families().
using StatsContributor = std::function<void(soci::session&, std::int64_t portfolioId, json& stats)>;
// The contributors a portfolio's stats are gathered from; set once at start, before any
// request is served (the service passes every family's, families.hpp).
void setStatsContributors(std::vector<StatsContributor> contributors);

}  // namespace vessra::portfolios
