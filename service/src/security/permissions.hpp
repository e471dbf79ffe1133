#pragma once
// The one permission check of portfolio routes: membership first, then the operation's key.
// A key is "Resource.action". The decision, first match wins:
//   1. the owner holds every key (nobody can lock a portfolio);
//   2. the user's own grant (permission_grants row with the user's id);
//   3. the member's role (role_permissions row of the member's role in this portfolio);
//   4. the portfolio default (permission_grants row with user_id 0);
//   5. the base role the member's role builds on (see minimumRole).
#include "store/soci.hpp"

#include <cstdint>

#include <optional>
#include <string>
#include <vector>
#include "core/api_error.hpp"

namespace vessra::permissions {

const std::vector<std::string>& baseRoles();  // owner, admin, editor, viewer
bool isBaseRole(const std::string& role);

// What the base role allows when nothing else says.
bool roleAllows(const std::string& role, const std::string& key);
// Keys only the owner holds by default (deleting the portfolio, managing permissions).
bool ownerOnlyByDefault(const std::string& key);
// "Resource.read": reading confidential pay and HR records (employees, payroll runs,
// payslips, leave, overtime, commissions, contracts, policies, warnings, terminations).
// Editors and up hold it by default; a viewer does not.
bool confidentialRead(const std::string& key);

// The stored answers for one key; absent where no row says anything.
struct Grants {
  std::optional<bool> user, role, portfolioDefault;
};
bool decide(const std::string& baseRole, const Grants& grants, const std::string& key);

// The key of routes every member may use, whatever their role holds (what is addressed to
// them). It is not a permission one can grant or withhold, so no role lists it.
inline constexpr const char* kAnyMember = "Membership.any";

struct Decision {
  bool member = false;
  bool allowed = false;
  std::string role;
};

Decision check(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& key);

// A business may require two-factor sign-in of its owners: true when this owner has not set it
// up, and so may use nothing of the business until they have.
bool ownerLacksRequiredTwoFactor(soci::session& sql, std::int64_t portfolioId, std::int64_t userId);
// The refusal of such an owner's requests; `two_factor_setup_required` tells the front end
// to send them to set it up.
ApiError twoFactorSetupRequired();

// Nobody hands out what they do not hold: granting `key` (to a role, a member or everyone)
// needs the granting member to hold it. 403 naming the key otherwise.
void requireHeld(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, const std::string& key);

// The keys of `keys` the member holds; empty for a non-member.
std::vector<std::string> effective(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
                                   const std::vector<std::string>& keys);

// SQL of the role row a member `m` holds: its own role_id, else the base row of its role.
inline constexpr const char* kMemberRoleId =
    "COALESCE(m.role_id, (SELECT br.id FROM roles br WHERE br.portfolio_id IS NULL AND br.base_role = m.role))";

}  // namespace vessra::permissions
