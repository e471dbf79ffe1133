#pragma once
// The one permission check of portfolio routes: membership first, then the operation's key.
// A key is "Resource.action". The base roles allow by action (see minimumRole); a portfolio
// default (permission_grants row with user_id 0) or a per-user grant overrides the role,
// the user's grant winning. The owner is always allowed, so nobody can lock a portfolio.
#include "store/soci.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vessra::permissions {

const std::vector<std::string>& baseRoles();  // owner, admin, editor, viewer
bool isBaseRole(const std::string& role);

// What the base role allows when no grant says otherwise.
bool roleAllows(const std::string& role, const std::string& key);

struct Decision {
  bool member = false;
  bool allowed = false;
  std::string role;
};

Decision check(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& key);

}  // namespace vessra::permissions
