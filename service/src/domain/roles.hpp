#pragma once
// Roles of a portfolio: the four base roles (shared rows, never changed) and the portfolio's
// own roles, each built on a base role, with per-portfolio permission answers. A member
// holds exactly one role; an invitation names the role its member will hold.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::roles {

using nlohmann::json;

struct Role {
  std::int64_t id = 0;
  std::optional<std::int64_t> portfolioId;  // none: a base role
  std::string name, description, baseRole;
  bool isDefault = false;
  std::string createdAt, updatedAt;
  bool isBase() const { return !portfolioId.has_value(); }
};

struct RoleFields {
  std::optional<std::string> name, description, baseRole;
  std::optional<bool> isDefault;
};

json toJson(const Role& role);

// Base roles first, then the portfolio's own by name. The default role (the portfolio's own
// default, else Viewer) has is_default set.
std::vector<Role> list(soci::session& sql, std::int64_t portfolioId);
// A base role or one of the portfolio's own; 404 "Role not found" otherwise.
Role require(soci::session& sql, std::int64_t portfolioId, std::int64_t roleId);
// The role new members get when none is named, and what "clear role" returns a member to.
Role defaultRole(soci::session& sql, std::int64_t portfolioId);
Role baseRow(soci::session& sql, const std::string& baseRole);

// Names are unique per portfolio in any letter case (409); the base role defaults to viewer
// and may not be owner (422). One default at a time. `keys` are every permission key.
// Whatever hands a role's keys to members — a new base role, the default flag, a deletion
// moving the holders to the default role — needs the acting member to have held all of
// them before the change (403 naming the first missing key), so nobody widens their own
// role that way.
Role create(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, const RoleFields& fields,
            const std::vector<std::string>& keys);
Role update(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t roleId,
            const RoleFields& fields, const std::vector<std::string>& keys);
// Base roles stay (422). Members holding the role move to the default role.
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t roleId,
            const std::vector<std::string>& keys);

// One entry per key: {key, controller, method, allowed, explicit}, `allowed` being what a
// member holding the role gets without a grant of their own.
json permissions(soci::session& sql, std::int64_t portfolioId, std::int64_t roleId,
                 const std::vector<std::string>& keys);
// Sets the role's answer for one key. The owner role holds everything (422); allowing a key
// needs the acting member to hold it (403).
void setPermission(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t roleId,
                   const std::string& key, bool allowed, const std::vector<std::string>& keys);

// What a member may hand out: everything for an owner, else the keys they hold.
struct Holdings {
  bool owner = false;
  std::vector<std::string> keys;  // sorted like `keys`
};
Holdings holdings(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId,
                  const std::vector<std::string>& keys);
// 403 naming the first key the role gives that `held` lacks.
void requireWithin(soci::session& sql, std::int64_t portfolioId, const Holdings& held, std::int64_t roleId,
                   const std::vector<std::string>& keys);
// A non-owner hands out only a role whose keys they hold themselves: 403 naming the first key
// the role would give and the acting member lacks.
void requireGrantable(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t roleId,
                      const std::vector<std::string>& keys);

// Refuses a key no route uses (422 on permission_key).
void requireKnownKey(const std::string& key, const std::vector<std::string>& keys);

// {key, controller, method, description} of every key, for the permission views.
json definitions(const std::vector<std::string>& keys);

}  // namespace vessra::roles

namespace vessra::grants {

// A member's own answer for a key (the owner's cannot change: 422).
void setForUser(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t userId,
                const std::string& key, bool allowed, const std::vector<std::string>& keys);
// The portfolio default for a key.
void setDefault(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, const std::string& key,
                bool allowed, const std::vector<std::string>& keys);
// Allows every key by default except the owner's own (deleting the portfolio, managing
// permissions), which would hand every member the portfolio, and the confidential reading
// of pay and HR records, which would show every viewer the salaries; those are granted one
// by one. Returns the keys allowed.
std::vector<std::string> allowAllByDefault(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId,
                                           const std::vector<std::string>& keys);

}  // namespace vessra::grants
