// Portfolio members: list, change a member's role, remove a member.
#include "domain/members.hpp"
#include "app.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"

namespace vessra {
namespace {

void listMembers(RequestContext& ctx) {
  json users = ctx.app.store->read([&](soci::session& sql) { return members::list(sql, ctx.portfolioId); });
  // The same list goes out under two keys, so a reader of either finds it.
  ctx.ok({{"users", users}, {"items", users}}, "Users retrieved");
}

void changeMemberRole(RequestContext& ctx) {
  auto userId = ctx.idParam("user");
  FieldReader f(ctx);
  auto roleId = f.integer("role_id", true);
  f.check();
  // The permission keys are collected from the route table before the write begins and handed to
  // `assignRole`.
  auto keys = ctx.app.routes.permissionKeys();
  // The role change and the new listing share one session, so the reply shows the change.
  // `*roleId` relies on the field being required and on `f.check()` having run.
  json users = ctx.app.store->write([&](soci::session& sql) {
    members::assignRole(sql, ctx.portfolioId, ctx.userId, userId, *roleId, keys);
    return members::list(sql, ctx.portfolioId);
  });
  ctx.ok({{"users", users}}, "Role updated");
}

void removeMember(RequestContext& ctx) {
  auto userId = ctx.idParam("user");
  // The caller's id comes first and the member to remove second. Mind the order, as swapping them
  // may still compile.
  ctx.app.store->write([&](soci::session& sql) { members::remove(sql, ctx.portfolioId, ctx.userId, userId); });
  ctx.ok(nullptr, "User removed");
}

}  // namespace

void registerMemberRoutes(RouteTable& routes) {
  routes.portfolio("GET", "/portfolios/{portfolio}/users", "Member.view", listMembers);
  routes.portfolio("PATCH", "/portfolios/{portfolio}/users/{user}", "Member.manage", changeMemberRole);
  routes.portfolio("DELETE", "/portfolios/{portfolio}/users/{user}", "Member.manage", removeMember);
}

}  // namespace vessra
