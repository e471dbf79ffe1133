/*
 * Reads and changes the portfolio_members rows, which tie a user to a portfolio through a base
 * role and a role id. assignRole and remove take the same path: baseRole fetches the current role
 * and rejects a non-member, checkOwnerChange applies the owner rules and locks the portfolio if an
 * owner is involved, then the rows are written and an audit event is recorded. No function here
 * opens a transaction, so the caller's must span the whole call; otherwise the lock would be gone
 * before the write it protects.
 */
#include "domain/members.hpp"

#include "domain/audit_events.hpp"
#include "domain/notifications.hpp"
#include "domain/repository.hpp"
#include "security/permissions.hpp"
#include "store/rows.hpp"
#include "store/store.hpp"

namespace vessra::members {
namespace {

// Counts by base role, so a member whose role builds on owner counts as an owner too.
std::int64_t ownerCount(soci::session& sql, std::int64_t portfolioId) {
  return selectNumber(sql, "SELECT COUNT(*) FROM portfolio_members WHERE portfolio_id = :p AND role = 'owner'",
                      {portfolioId});
}

// Owner changes run one at a time per portfolio: the no-op UPDATE takes the portfolio row's
// lock (PostgreSQL) or the write lock (SQLite), so two owners demoting each other cannot
// both see the other one still there.
void lockPortfolio(soci::session& sql, std::int64_t portfolioId) {
  execute(sql, "UPDATE portfolios SET updated_at = updated_at WHERE id = :p", {portfolioId});
}

// The owner rules for a change of `userId` away from (or into) the owner role. An owner
// leaves the role only by their own hand: another owner (say one invited by mistake) cannot
// demote or remove the founder.
void checkOwnerChange(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t userId,
                      const std::string& current, bool becomesOwner) {
  // A change between two non-owner roles returns below without a query or a lock.
  bool touchesOwner = current == "owner" || becomesOwner;
  if (!touchesOwner) return;
  // An actor outside the portfolio gets the 404 from baseRole instead of this 403.
  if (baseRole(sql, portfolioId, actorId) != "owner")
    throw ApiError(403, "Only an owner can change an owner's role or make someone an owner.");
  if (current == "owner" && !becomesOwner && actorId != userId)
    throw ApiError(403, "An owner can only be given another role or removed by themselves.");
  lockPortfolio(sql, portfolioId);
  // Counted after taking the lock, because an earlier count could be stale. If two owners both
  // step down on PostgreSQL at its default isolation level, the first counts 2 and passes; the
  // second waits for that transaction to commit, counts 1 and gets the 409.
  if (current == "owner" && !becomesOwner && ownerCount(sql, portfolioId) <= 1)
    throw ApiError(409, "The last owner cannot be removed or given another role.");
}

// NULLIF turns an empty trading name into NULL, so COALESCE falls back to name. The result is
// empty if no such portfolio exists.
std::string portfolioName(soci::session& sql, std::int64_t portfolioId) {
  std::string name;
  std::vector<SqlSlot> into(1);
  selectInto(sql, "SELECT COALESCE(NULLIF(trading_name, ''), name) FROM portfolios WHERE id = :p", {portfolioId}, into,
             [&] { name = into[0].text; });
  return name;
}

}  // namespace

std::string baseRole(soci::session& sql, std::int64_t portfolioId, std::int64_t userId) {
  std::string role;
  std::vector<SqlSlot> into(1);
  selectInto(sql, "SELECT role FROM portfolio_members WHERE portfolio_id = :p AND user_id = :u", {portfolioId, userId},
             into, [&] { role = into[0].text; });
  // The callback does not run without a matching row, so role stays empty for a non-member.
  if (role.empty()) throw notFound("Member not found");
  return role;
}

json list(soci::session& sql, std::int64_t portfolioId) {
  json users = json::array();
  // The LEFT JOIN keeps members for whom no roles row matches; they are listed with a null
  // role_id. Both portfolio_role and role carry the base role, so the name of the assigned role is
  // found only in role_name.
  forEachRow(sql,
             std::string("SELECT u.id, u.first_name, u.last_name, u.email, u.global_role, m.role, m.created_at, "
                         "r.id AS role_id, r.name AS role_name FROM portfolio_members m JOIN users u ON u.id = "
                         "m.user_id LEFT JOIN roles r ON r.id = ") +
                 permissions::kMemberRoleId + " WHERE m.portfolio_id = :p ORDER BY m.id",
             {std::to_string(portfolioId)}, [&](const soci::row& r) {
               std::string role = colText(r, "role");
               users.push_back({{"id", colInt(r, "id")},
                                {"user_id", colInt(r, "id")},
                                {"first_name", colText(r, "first_name")},
                                {"last_name", colText(r, "last_name")},
                                {"email", colText(r, "email")},
                                {"global_role", colText(r, "global_role")},
                                {"portfolio_role", role},
                                {"role", role},
                                {"role_id", colNull(r, "role_id") ? json(nullptr) : json(colInt(r, "role_id"))},
                                {"role_name", colText(r, "role_name")},
                                {"is_owner", role == "owner"},
                                {"joined_at", colText(r, "created_at")}});
             });
  return users;
}

bool isMember(soci::session& sql, std::int64_t portfolioId, std::int64_t userId) {
  return selectNumber(sql, "SELECT COUNT(*) FROM portfolio_members WHERE portfolio_id = :p AND user_id = :u",
                      {portfolioId, userId}) > 0;
}

void requireMember(soci::session& sql, std::int64_t portfolioId, std::int64_t userId) {
  if (!isMember(sql, portfolioId, userId)) throw notFound("Member not found");
}

void join(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const roles::Role& role) {
  if (isMember(sql, portfolioId, userId)) throw ApiError(409, "You are already a member of this portfolio.");
  // The role column takes the base role, which the owner rules read; role_id points to the role
  // itself.
  execute(
      sql,
      "INSERT INTO portfolio_members (portfolio_id, user_id, role, role_id, created_at) VALUES (:p, :u, :r, :i, :t)",
      {portfolioId, userId, role.baseRole, role.id, nowIso()});
}

void assignRole(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t userId,
                std::int64_t roleId, const std::vector<std::string>& keys) {
  // Must be read before the update: the owner check needs the old role.
  std::string current = baseRole(sql, portfolioId, userId);
  // The base role stands in for the name in the audit event when the join below finds no role row.
  std::string currentName = current;
  std::vector<SqlSlot> named(1);
  selectInto(sql,
             std::string("SELECT r.name FROM portfolio_members m JOIN roles r ON r.id = ") +
                 permissions::kMemberRoleId + " WHERE m.portfolio_id = :p AND m.user_id = :u",
             {portfolioId, userId}, named, [&] { currentName = named[0].text; });
  roles::Role role = roles::require(sql, portfolioId, roleId);
  // This check and the grant check both come before the update, so a refusal leaves the membership
  // as it was.
  checkOwnerChange(sql, portfolioId, actorId, userId, current, role.baseRole == "owner");
  roles::requireGrantable(sql, portfolioId, actorId, role.id, keys);
  // Both columns must change together, or ownerCount and baseRole would go on seeing the old base
  // role.
  execute(sql, "UPDATE portfolio_members SET role = :b, role_id = :r WHERE portfolio_id = :p AND user_id = :u",
          {role.baseRole, role.id, portfolioId, userId});
  // The member's preferences for "system" can suppress this message; the audit event below is
  // recorded either way.
  notifications::notify(sql, portfolioId, userId, "system", "Your role changed",
                        "Your role in " + portfolioName(sql, portfolioId) + " is now " + role.name + ".",
                        "/settings/permissions");
  audit_events::business(sql, portfolioId, actorId, "member_role_changed", "member", std::to_string(userId),
                         {{"member", displayName(sql, userId)}, {"from", currentName}, {"to", role.name}});
}

void clearRole(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t userId,
               const std::vector<std::string>& keys) {
  // Going through assignRole applies the owner rules, the grant check, the notification and the
  // audit event to a reset as well.
  assignRole(sql, portfolioId, actorId, userId, roles::defaultRole(sql, portfolioId).id, keys);
}

void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t userId) {
  std::string current = baseRole(sql, portfolioId, userId);
  // Removal counts as leaving the owner role, so a sole owner removing themselves gets the 409.
  checkOwnerChange(sql, portfolioId, actorId, userId, current, false);
  // Their own grants and notifications here go with the membership.
  execute(sql, "DELETE FROM permission_grants WHERE portfolio_id = :p AND user_id = :u", {portfolioId, userId});
  // Notifications for the whole portfolio have a NULL user_id, which does not match :u, so they
  // stay. A mail still pending on a deleted row is not sent.
  execute(sql, "DELETE FROM notifications WHERE portfolio_id = :p AND user_id = :u", {portfolioId, userId});
  execute(sql, "DELETE FROM portfolio_members WHERE portfolio_id = :p AND user_id = :u", {portfolioId, userId});
  // displayName reads users, not portfolio_members, so it works after the delete; the role was
  // read beforehand.
  audit_events::business(sql, portfolioId, actorId, "member_removed", "member", std::to_string(userId),
                         {{"member", displayName(sql, userId)}, {"role", current}});
}

std::string displayName(soci::session& sql, std::int64_t userId) {
  std::string name;
  std::vector<SqlSlot> into(3);
  selectInto(sql, "SELECT first_name, last_name, email FROM users WHERE id = :u", {userId}, into, [&] {
    // The space is added only between two non-empty parts: "Ann" and "" give "Ann". An unknown
    // user id leaves the result empty.
    name = into[0].text + (into[0].text.empty() || into[1].text.empty() ? "" : " ") + into[1].text;
    if (name.empty()) name = into[2].text;
  });
  return name;
}

}  // namespace vessra::members
