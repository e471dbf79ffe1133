// Portfolio members: list, change a member's role, remove a member.
#include "domain/members.hpp"
#include "app.hpp"
#include "domain/ownership.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "security/permissions.hpp"

namespace vessra {
namespace {

// The same list is sent under two keys, "users" and "items", so a change to its shape reaches
// readers of both.
void listMembers(RequestContext& ctx) {
  json users = ctx.app.store->read([&](soci::session& sql) { return members::list(sql, ctx.portfolioId); });
  ctx.ok({{"users", users}, {"items", users}}, "Users retrieved");
}

// The permission keys of the route table are handed to assignRole along with the caller's id and
// the target's. The list is read back in the same store call as the change, so the reply shows the
// new role.
void changeMemberRole(RequestContext& ctx) {
  auto userId = ctx.idParam("user");
  FieldReader f(ctx);
  auto roleId = f.integer("role_id", true);
  // Has to run before *roleId is dereferenced below, since a missing role_id leaves the optional
  // empty.
  f.check();
  auto keys = ctx.app.routes.permissionKeys();
  json users = ctx.app.store->write([&](soci::session& sql) {
    members::assignRole(sql, ctx.portfolioId, ctx.userId, userId, *roleId, keys);
    return members::list(sql, ctx.portfolioId);
  });
  ctx.ok({{"users", users}}, "Role updated");
}

// Two user ids are passed on: ctx.userId is the signed-in caller and userId is the member named in
// the path. Swapping them would still compile.
void removeMember(RequestContext& ctx) {
  auto userId = ctx.idParam("user");
  ctx.app.store->write([&](soci::session& sql) { members::remove(sql, ctx.portfolioId, ctx.userId, userId); });
  ctx.ok(nullptr, "User removed");
}

void pendingTransfer(RequestContext& ctx) {
  json offer = ctx.app.store->read([&](soci::session& sql) { return ownership::pending(sql, ctx.portfolioId); });
  ctx.ok({{"transfer", offer}}, "Ownership transfer");
}

// giver_stays_as is optional: when it is missing or empty the giver is set to stay as "admin", and
// "owner" has to be asked for. user_id is required, and f.check() must come before it is
// dereferenced.
void offerOwnership(RequestContext& ctx) {
  FieldReader f(ctx);
  auto to = f.integer("user_id", true);
  auto stays = f.oneOf("giver_stays_as", {"owner", "admin"});
  f.check();
  json offer = ctx.app.store->write([&](soci::session& sql) {
    return ownership::offer(sql, ctx.portfolioId, ctx.userId, *to, stays && !stays->empty() ? *stays : "admin");
  });
  ctx.ok({{"transfer", offer}}, "Ownership offered. It changes hands once the member accepts.", 201);
}

// Takes no id from the path or body beyond the portfolio: the member who accepts is the signed-in
// caller.
void acceptOwnership(RequestContext& ctx) {
  ctx.app.store->write([&](soci::session& sql) { ownership::accept(sql, ctx.portfolioId, ctx.userId); });
  ctx.ok(nullptr, "You are now an owner of this business");
}

// As with accepting, the domain gets just the portfolio and the caller, and decides from these
// which offer to close.
void declineOwnership(RequestContext& ctx) {
  ctx.app.store->write([&](soci::session& sql) { ownership::decline(sql, ctx.portfolioId, ctx.userId); });
  ctx.ok(nullptr, "Ownership offer closed");
}

}  // namespace

void registerMemberRoutes(RouteTable& routes) {
  routes.portfolio("GET", "/portfolios/{portfolio}/users", "Member.view", listMembers);
  routes.portfolio("PATCH", "/portfolios/{portfolio}/users/{user}", "Member.manage", changeMemberRole);
  routes.portfolio("DELETE", "/portfolios/{portfolio}/users/{user}", "Member.manage", removeMember);
  // The offer is an owner's (the domain checks the role too); the answer is the member's own.
  const std::string transfer = "/portfolios/{portfolio}/ownership-transfer";
  // Viewing and answering an offer are open to whatever role the member has, because the one who
  // receives it need not hold any management permission.
  routes.portfolio("GET", transfer, permissions::kAnyMember, pendingTransfer);
  routes.portfolio("POST", transfer, "Ownership.transfer", offerOwnership);
  routes.portfolio("POST", transfer + "/accept", permissions::kAnyMember, acceptOwnership);
  routes.portfolio("POST", transfer + "/decline", permissions::kAnyMember, declineOwnership);
}

}  // namespace vessra
