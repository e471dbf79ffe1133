#pragma once
// Which ledger account each of a business's postings uses, and the cut-over date from which
// its documents post. A role without a chosen account takes the active account of its
// default name and type, so a chart made from the generic set needs no choosing.
#include "store/soci.hpp"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::posting_settings {

using nlohmann::json;

struct Role {
  const char* key;
  const char* label;
  const char* group;  // "sales", "payments", "payroll" or "equity"
  const char* defaultCode;
  const char* defaultName;
  const char* defaultType;
};

// Every account a posting may need, in the order the settings view lists them.
const std::vector<Role>& roles();
const Role* findRole(const std::string& key);

// Sales income of one service ("service:<id>") or of a service group ("service_group:<id>"),
// where the business sets one; without it a line posts to the sales income role.
std::string serviceRole(std::int64_t serviceId);
std::string serviceGroupRole(std::int64_t categoryId);
// The clearing account of one payment gateway ("gateway:<id>"), where the business sets one; a
// gateway without it clears through the shared gateway clearing role.
std::string gatewayRole(std::int64_t gatewayId);

struct Settings {
  std::string cutoverDate;  // "" until the owner confirms one: nothing posts before that
  std::int64_t version = 0;
  std::map<std::string, std::int64_t> accounts;  // role -> active account (chosen or found by name),
                                                 // with the service and service-group roles set
  std::vector<std::string> missing;              // roles with no active account
};

Settings read(soci::session& sql, std::int64_t portfolioId);

// The start of the financial year holding today, else of the tax year (1 March).
std::string defaultCutover(soci::session& sql, std::int64_t portfolioId);

// The account of a role, or 409 naming every account the business still lacks for `needed`.
struct Accounts {
  std::map<std::string, std::int64_t> byRole;
  std::int64_t operator[](const std::string& role) const;
};
Accounts require(soci::session& sql, std::int64_t portfolioId, const std::vector<std::string>& needed);

struct SettingsInput {
  std::optional<std::string> cutoverDate;
  std::map<std::string, std::optional<std::int64_t>> accounts;  // nullopt: back to the default
};
// 422 for an unknown role or an account that is not one of the business's active accounts, or
// a cut-over confirmed while accounts are missing; 409 for a stale version.
Settings save(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> version,
              const SettingsInput& input);

// Creates an account of its default name, type and (when free) code for each missing role.
// Returns the names of the accounts created.
std::vector<std::string> createMissing(soci::session& sql, std::int64_t portfolioId);

// {settings: {cutover_date, cutover_confirmed, default_cutover, version, accounts: [...], missing: [...],
// income_by_service: [{role, kind, id, name, account_id}], clearing_by_gateway: [{role, id, name, gateway_type,
// account_id}]}} (every service, group and gateway, up to 200 each)
json toJson(soci::session& sql, std::int64_t portfolioId, const Settings& s);

}  // namespace vessra::posting_settings
