#pragma once
// The members of a portfolio and their roles. A portfolio always keeps an owner: the last
// owner can be neither removed nor given another role, only an owner may make someone an
// owner, and an owner is demoted or removed by nobody but themselves.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "domain/roles.hpp"

namespace vessra::members {

using nlohmann::json;

// Each member: {id (the user's), user_id, first_name, last_name, email, global_role,
// portfolio_role (the base role), role, role_id, role_name, is_owner, joined_at}.
json list(soci::session& sql, std::int64_t portfolioId);

// The base role the member's role builds on ("owner", "admin", ...); 404 for a non-member.
std::string baseRole(soci::session& sql, std::int64_t portfolioId, std::int64_t userId);

bool isMember(soci::session& sql, std::int64_t portfolioId, std::int64_t userId);
// 404 "Member not found" unless the user belongs to the portfolio.
void requireMember(soci::session& sql, std::int64_t portfolioId, std::int64_t userId);

// Adds the user with `role`; 409 when already a member.
void join(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const roles::Role& role);

// Gives the member the role and tells them so. `keys` are every permission key (what the
// acting member must hold of the role's, unless an owner).
void assignRole(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t userId,
                std::int64_t roleId, const std::vector<std::string>& keys);
// Back to the portfolio's default role.
void clearRole(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t userId,
               const std::vector<std::string>& keys);
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t userId);

// "First Last", else the e-mail address.
std::string displayName(soci::session& sql, std::int64_t userId);

}  // namespace vessra::members
