/*
 * Decides whether a member of a portfolio may use a permission key. `check` reads the member's
 * role and the stored answers for one key, while `effective` reads the member's stored answers in
 * one query and tests a list of keys against them. Both pass what they read to `decide`, so they
 * apply the same precedence. Where nothing is stored, `decide` falls back on `roleAllows`, which
 * compares the role's rank with the least rank `minimumRole` sets for the key.
 */
#include "security/permissions.hpp"

#include <map>

#include "core/api_error.hpp"
#include "store/bound_query.hpp"
#include "store/rows.hpp"

namespace vessra::permissions {
namespace {

// Ranks are compared as numbers, so a higher role holds by default whatever a lower one does. Any
// other text, "Owner" and the empty string included, ranks 0, which means no base role.
int rank(const std::string& role) {
  if (role == "owner") return 4;
  if (role == "admin") return 3;
  if (role == "editor") return 2;
  if (role == "viewer") return 1;
  return 0;
}

// The least role that holds a key by default.
constexpr const char* kConfidentialRead = "read";

// The table is consulted before the action, so it can raise a single key: "Portfolio.update" needs
// 3, while "Employee.update" is not listed and gets the 2 at the end.
int minimumRole(const std::string& key) {
  // Keys that guard the portfolio itself and who may do what in it.
  static const std::map<std::string, int> explicitKeys = {
      {"Portfolio.delete", 4}, {"Permission.manage", 4},   {"Ownership.transfer", 4}, {"Security.manage", 4},
      {"AuditLog.view", 3},    {"Portfolio.update", 3},    {"Member.manage", 3},      {"Role.manage", 3},
      {"Settings.update", 3},  {"Notification.manage", 3}, {"Timesheet.lock", 3},
  };
  if (auto it = explicitKeys.find(key); it != explicitKeys.end()) return it->second;
  // Without a dot, `rfind` gives npos, adding 1 wraps to 0 and the whole key is taken as the
  // action.
  auto action = key.substr(key.rfind('.') + 1);
  if (action == "view" || action == "list" || action == "export" || action == "download") return 1;
  // Reading pay and HR records (salaries, ID and tax numbers, warnings, terminations) is
  // confidential: those who run payroll and HR hold it, a viewer does not.
  if (action == kConfidentialRead) return 2;
  if (action == "delete") return 3;
  // Unknown actions land here too, so a new key is open to editors and closed to viewers unless it
  // is given a row in the table.
  return 2;  // create, update, send, upload and other everyday writes
}

// A null column and a stored 0 must stay apart: nullopt lets `decide` move on to the next source,
// while false ends the search with a refusal.
std::optional<bool> flag(const soci::row& r, const std::string& column) {
  if (colNull(r, column)) return std::nullopt;
  return colInt(r, column) != 0;
}

}  // namespace

const std::vector<std::string>& baseRoles() {
  static const std::vector<std::string> roles = {"owner", "admin", "editor", "viewer"};
  return roles;
}

bool isBaseRole(const std::string& role) { return rank(role) > 0; }

// An unknown role is refused whatever the key, because rank 0 fails the first test.
bool roleAllows(const std::string& role, const std::string& key) {
  int r = rank(role);
  return r > 0 && r >= minimumRole(key);
}

bool ownerOnlyByDefault(const std::string& key) { return minimumRole(key) >= 4; }

bool confidentialRead(const std::string& key) { return key.substr(key.rfind('.') + 1) == kConfidentialRead; }

// The first source with an answer wins, even when that answer is a refusal. An editor with a user
// grant of false and a role grant of true is refused; without the user grant the role's true
// decides. Membership must be settled before the call, since `kAnyMember` is allowed for any
// `baseRole`.
bool decide(const std::string& baseRole, const Grants& grants, const std::string& key) {
  // Only members are decided on, and every member holds what is addressed to them.
  if (key == kAnyMember) return true;
  // This stands before the stored answers so that no refusal row can take a key from the owner.
  if (baseRole == "owner") return true;
  if (grants.user) return *grants.user;
  if (grants.role) return *grants.role;
  if (grants.portfolioDefault) return *grants.portfolioDefault;
  return roleAllows(baseRole, key);
}

// A non-member matches no row, so the callback does not run and the default Decision, neither
// member nor allowed, is returned. For a member, a subquery without a matching row yields null,
// which `flag` turns into "no answer".
Decision check(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& key) {
  // One statement: the membership and the three stored answers for this key.
  Decision d;
  forEachRow(
      sql,
      std::string("SELECT m.role, "
                  "(SELECT g.allowed FROM permission_grants g WHERE g.portfolio_id = m.portfolio_id AND "
                  "g.permission_key = :k1 AND g.user_id = m.user_id) AS user_grant, "
                  "(SELECT rp.allowed FROM role_permissions rp WHERE rp.portfolio_id = m.portfolio_id AND "
                  "rp.permission_key = :k2 AND rp.role_id = ") +
          kMemberRoleId +
          ") AS role_grant, "
          "(SELECT g.allowed FROM permission_grants g WHERE g.portfolio_id = m.portfolio_id AND "
          "g.permission_key = :k3 AND g.user_id = 0) AS default_grant "
          "FROM portfolio_members m WHERE m.portfolio_id = :p AND m.user_id = :u",
      {key, key, key, std::to_string(portfolioId), std::to_string(userId)}, [&](const soci::row& r) {
        if (colNull(r, "role")) return;
        d.member = true;
        d.role = colText(r, "role");
        // The braces fill `Grants` by position: user, role, portfolioDefault. All three have the
        // same type, so a swapped order would still compile and change the precedence.
        d.allowed = decide(d.role, {flag(r, "user_grant"), flag(r, "role_grant"), flag(r, "default_grant")}, key);
      });
  return d;
}

// Only the portfolio's requirement and the user's two-factor row are looked at, not whether the
// user is an owner; the caller has to know that. A row whose `enabled_at` is null counts as not
// set up.
bool ownerLacksRequiredTwoFactor(soci::session& sql, std::int64_t portfolioId, std::int64_t userId) {
  return selectNumber(sql,
                      "SELECT COUNT(*) FROM portfolios p WHERE p.id = :p AND p.owners_need_two_factor = 1 AND NOT "
                      "EXISTS (SELECT 1 FROM user_two_factor t WHERE t.user_id = :u AND t.enabled_at IS NOT NULL)",
                      {portfolioId, userId}) > 0;
}

// The error is returned, not thrown, so the caller has to throw it.
ApiError twoFactorSetupRequired() {
  const std::string message =
      "This business requires its owners to use two-factor sign-in. Set it up under Account security to continue.";
  return ApiError(403, message, {{"two_factor_setup_required", nlohmann::json::array({message})}});
}

// A non-member is refused as well, since `check` leaves `allowed` false for them.
void requireHeld(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, const std::string& key) {
  if (!check(sql, portfolioId, actorId, key).allowed) throw insufficientPermissions(key);
}

// The LEFT JOIN in the first part yields a row even for a member without grants of their own. That
// row is what sets `member` and `role`; with a plain join such a member would look like a
// stranger.
std::vector<std::string> effective(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                                   const std::vector<std::string>& keys) {
  std::string role;
  bool member = false;
  std::map<std::string, Grants> stored;
  // Every stored answer for this member in one pass: its source names the slot it fills.
  forEachRow(sql,
             std::string("SELECT m.role, 'user' AS source, g.permission_key, g.allowed FROM portfolio_members m "
                         "LEFT JOIN permission_grants g ON g.portfolio_id = m.portfolio_id AND g.user_id = m.user_id "
                         "WHERE m.portfolio_id = :p1 AND m.user_id = :u1 "
                         "UNION ALL SELECT m.role, 'role', rp.permission_key, rp.allowed FROM portfolio_members m "
                         "JOIN role_permissions rp ON rp.portfolio_id = m.portfolio_id AND rp.role_id = ") +
                 kMemberRoleId +
                 " WHERE m.portfolio_id = :p2 AND m.user_id = :u2 "
                 "UNION ALL SELECT m.role, 'default', g.permission_key, g.allowed FROM portfolio_members m "
                 "JOIN permission_grants g ON g.portfolio_id = m.portfolio_id AND g.user_id = 0 "
                 "WHERE m.portfolio_id = :p3 AND m.user_id = :u3",
             {std::to_string(portfolioId), std::to_string(userId), std::to_string(portfolioId), std::to_string(userId),
              std::to_string(portfolioId), std::to_string(userId)},
             [&](const soci::row& r) {
               member = true;
               role = colText(r, "role");
               // This is the row of a member without own grants: it carries the role but no key to
               // store.
               if (colNull(r, "permission_key")) return;
               auto& g = stored[colText(r, "permission_key")];
               std::string source = colText(r, "source");
               bool allowed = colInt(r, "allowed") != 0;
               if (source == "user") g.user = allowed;
               else if (source == "role") g.role = allowed;
               else g.portfolioDefault = allowed;
             });
  std::vector<std::string> out;
  if (!member) return out;
  for (const auto& key : keys) {
    auto it = stored.find(key);
    // A key without stored rows still goes through `decide` with empty Grants, so the role's
    // defaults apply. The result keeps the order of `keys`.
    if (decide(role, it == stored.end() ? Grants{} : it->second, key)) out.push_back(key);
  }
  return out;
}

}  // namespace vessra::permissions
