// Roles (list, create, update, delete, their permissions, assignment) and permissions
// (definitions from the route table, effective sets, user grants, portfolio defaults).
#include "domain/roles.hpp"

#include <span>
#include "app.hpp"
#include "domain/members.hpp"
#include "domain/role_templates.hpp"
#include "domain/wire.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "security/permissions.hpp"

namespace vessra {
namespace {

// Manages who may do what in a portfolio: handlers check the request, then pass it to the roles,
// members, grants and permissions domain code inside a store read or write. The permission keys
// come from the route table and not from the database, so handlers that need them fetch them there
// and hand them down. In the writes, ctx.userId is the person acting, while a user id from the
// body is the person affected. Bodies go through a FieldReader whose check() must pass before its
// values are used. An empty base_role is read as not sent.
roles::RoleFields readRole(FieldReader& f) {
  roles::RoleFields r;
  r.name = f.text("name", {.maxLength = 100});
  r.description = f.text("description", {.maxLength = 1000, .multiline = true});
  r.baseRole = f.oneOf("base_role", {"admin", "editor", "viewer"});
  if (r.baseRole && r.baseRole->empty()) r.baseRole.reset();
  r.isDefault = f.boolean("is_default");
  return r;
}

// Works on the caller's session, so the list belongs to the caller's read.
json rolesJson(soci::session& sql, std::int64_t portfolioId) {
  json items = json::array();
  for (const auto& r : roles::list(sql, portfolioId)) items.push_back(toJson(r));
  return items;
}

void listRoles(RequestContext& ctx) {
  json items = ctx.app.store->read([&](soci::session& sql) { return rolesJson(sql, ctx.portfolioId); });
  // The same array goes out under both names; clients may read either, so keep them equal.
  ctx.ok({{"roles", items}, {"items", items}}, "Roles retrieved");
}

void createRole(RequestContext& ctx) {
  FieldReader f(ctx);
  auto fields = readRole(f);
  // Only creation insists on a name; updateRole accepts a body without one.
  if (!fields.name || fields.name->empty()) f.fail("name", "The name field is required.");
  f.check();
  auto keys = ctx.app.routes.permissionKeys();
  auto role = ctx.app.store->write(
      [&](soci::session& sql) { return roles::create(sql, ctx.portfolioId, ctx.userId, fields, keys); });
  ctx.ok({{"role", toJson(role)}}, "Role created", 201);
}

// The role first: another portfolio's role is a 404 whatever the body says.
std::int64_t existingRole(RequestContext& ctx) {
  auto roleId = ctx.idParam("role");
  // Only the failure matters here. This read is over before the caller's write starts, so the
  // write gets the portfolio and role ids again.
  ctx.app.store->read([&](soci::session& sql) { roles::require(sql, ctx.portfolioId, roleId); });
  return roleId;
}

void updateRole(RequestContext& ctx) {
  auto roleId = existingRole(ctx);
  FieldReader f(ctx);
  auto fields = readRole(f);
  f.check();
  auto keys = ctx.app.routes.permissionKeys();
  auto role = ctx.app.store->write(
      [&](soci::session& sql) { return roles::update(sql, ctx.portfolioId, ctx.userId, roleId, fields, keys); });
  ctx.ok({{"role", toJson(role)}}, "Role updated");
}

// There is no body to judge, so the role is not looked up beforehand as in the update; remove()
// receives the id directly.
void deleteRole(RequestContext& ctx) {
  auto roleId = ctx.idParam("role");
  auto keys = ctx.app.routes.permissionKeys();
  ctx.app.store->write([&](soci::session& sql) { roles::remove(sql, ctx.portfolioId, ctx.userId, roleId, keys); });
  ctx.ok(nullptr, "Role deleted");
}

void rolePermissions(RequestContext& ctx) {
  auto roleId = ctx.idParam("role");
  auto keys = ctx.app.routes.permissionKeys();
  json items =
      ctx.app.store->read([&](soci::session& sql) { return roles::permissions(sql, ctx.portfolioId, roleId, keys); });
  ctx.ok({{"items", items}}, "Role permissions retrieved");
}

// One permission switched on or off, as sent by the role, user and default grant requests.
struct KeyChange {
  std::string key;
  bool allowed = false;
};

// Ends the request itself through check(), so a caller that has read other fields from the same
// reader gets their errors raised here too.
KeyChange readKeyChange(FieldReader& f) {
  auto key = f.text("permission_key", {.required = true, .maxLength = 128});
  auto allowed = f.boolean("allowed");
  // Added only while nothing else has failed: a body lacking both fields gets the error for
  // permission_key alone.
  if (!allowed && !f.failed()) f.fail("allowed", "The allowed field is required.");
  f.check();
  // Both values are present at this point, because a missing one was recorded as a failure and
  // check() does not return then.
  return {*key, *allowed};
}

void setRolePermission(RequestContext& ctx) {
  auto roleId = existingRole(ctx);
  FieldReader f(ctx);
  auto change = readKeyChange(f);
  auto keys = ctx.app.routes.permissionKeys();
  ctx.app.store->write([&](soci::session& sql) {
    roles::setPermission(sql, ctx.portfolioId, ctx.userId, roleId, change.key, change.allowed, keys);
  });
  ctx.ok({{"permission_key", change.key}, {"allowed", change.allowed}}, "Role permission updated");
}

// "Select All" / "Clear All": the keys change together in one transaction, or none does.
void setRolePermissions(RequestContext& ctx) {
  auto roleId = existingRole(ctx);
  FieldReader f(ctx);
  auto allowed = f.boolean("allowed");
  if (!allowed && !f.failed()) f.fail("allowed", "The allowed field is required.");
  // An absent field becomes a null value, which the array test below refuses. The conditional
  // yields a temporary, and the const reference keeps it alive to the end of the function.
  const json& list = ctx.body().contains("permission_keys") ? ctx.body()["permission_keys"] : json();
  auto keys = ctx.app.routes.permissionKeys();
  std::vector<std::string> chosen;
  // The list may not be longer than the number of known keys. With 40 keys, 41 entries are
  // refused, and repeated entries count towards the limit.
  if (!list.is_array() || list.empty() || list.size() > keys.size())
    f.fail("permission_keys", "The permission_keys field must list one or more permission keys.");
  else
    for (const auto& key : list) {
      // The limit matches the one for a single key in readKeyChange. The first bad entry ends the
      // loop with one error; the keys gathered until then go unused, as check() follows.
      if (!key.is_string() || key.get<std::string>().size() > 128) {
        f.fail("permission_keys", "Every permission key must be text of at most 128 characters.");
        break;
      }
      chosen.push_back(key.get<std::string>());
    }
  f.check();
  ctx.app.store->write([&](soci::session& sql) {
    for (const auto& key : chosen) roles::setPermission(sql, ctx.portfolioId, ctx.userId, roleId, key, *allowed, keys);
  });
  ctx.ok({{"permission_keys", chosen}, {"allowed", *allowed}}, "Role permissions updated");
}

// Templates come from role_templates and need no store access. The key sent here is the value
// createFromTemplate expects as "template".
void listTemplates(RequestContext& ctx) {
  json list = json::array();
  for (const auto& t : role_templates::all())
    list.push_back({{"key", t.key}, {"name", t.name}, {"description", t.description}});
  ctx.ok({{"templates", list}}, "Role templates");
}

// A new role holding a template's keys, made and filled in one transaction.
void createFromTemplate(RequestContext& ctx) {
  FieldReader f(ctx);
  // These pointers lead into the strings of the templates, which must outlive the oneOf call that
  // compares the body with them. A template added to all() is accepted without a change here.
  std::vector<const char*> names;
  for (const auto& t : role_templates::all()) names.push_back(t.key.c_str());
  auto which = f.oneOf("template", std::span<const char* const>(names.data(), names.size()), true);
  auto name = f.text("name", {.maxLength = 100});
  f.check();
  const auto keys = ctx.app.routes.permissionKeys();
  // Passes the current route keys along with the chosen template; the result is both stored in the
  // role and returned to the client.
  const auto held = role_templates::keysOf(*which, keys);
  // A missing or empty name falls back to the template's own name, so {"template": "accountant"}
  // alone is enough, while "Our accountant" sent with it wins.
  std::string title = name && !name->empty() ? *name : "";
  if (title.empty())
    for (const auto& t : role_templates::all())
      if (t.key == *which) title = t.name;
  roles::RoleFields fields;
  fields.name = title;
  // Set to empty first so that the field holds a value in every case, then replaced by the
  // template's description.
  fields.description = "";
  for (const auto& t : role_templates::all())
    if (t.key == *which) fields.description = t.description;
  // The role must exist before its keys, since setPermission needs the new id. It is read again at
  // the end so that the reply shows the role as it stands after the permissions were set.
  auto role = ctx.app.store->write([&](soci::session& sql) {
    auto made = roles::create(sql, ctx.portfolioId, ctx.userId, fields, keys);
    for (const auto& key : held) roles::setPermission(sql, ctx.portfolioId, ctx.userId, made.id, key, true, keys);
    return roles::require(sql, ctx.portfolioId, made.id);
  });
  ctx.ok({{"role", toJson(role)}, {"permission_keys", held}}, "Role created from the template", 201);
}

// Both ids are required and checked for form here; whether they fit this portfolio is left to
// members::assignRole, which gets the portfolio id with them.
void assignRole(RequestContext& ctx) {
  FieldReader f(ctx);
  auto userId = f.integer("user_id", true);
  auto roleId = f.integer("role_id", true);
  f.check();
  auto keys = ctx.app.routes.permissionKeys();
  ctx.app.store->write(
      [&](soci::session& sql) { members::assignRole(sql, ctx.portfolioId, ctx.userId, *userId, *roleId, keys); });
  ctx.ok(nullptr, "Role assigned to user");
}

// Needs the user alone, as no role has to be named to take one away.
void clearRole(RequestContext& ctx) {
  FieldReader f(ctx);
  auto userId = f.integer("user_id", true);
  f.check();
  auto keys = ctx.app.routes.permissionKeys();
  ctx.app.store->write(
      [&](soci::session& sql) { members::clearRole(sql, ctx.portfolioId, ctx.userId, *userId, keys); });
  ctx.ok(nullptr, "Role cleared for user");
}

void definitions(RequestContext& ctx) {
  ctx.ok({{"items", roles::definitions(ctx.app.routes.permissionKeys())}}, "Permission definitions retrieved");
}

// Without a user_id the caller's own permissions are returned.
void effectivePermissions(RequestContext& ctx) {
  std::int64_t userId = ctx.userId;
  if (auto text = ctx.query("user_id"); !text.empty()) {
    try {
      // stoll throws one exception for text that is no number and another for one out of range;
      // both become the same field error.
      userId = std::stoll(text);
    } catch (const std::exception&) {
      throw invalidField("user_id", "The user id must be a whole number.");
    }
  }
  auto keys = ctx.app.routes.permissionKeys();
  json data = ctx.app.store->read([&](soci::session& sql) {
    // Comes first in the read, so the role and permissions are looked up only for a member of this
    // portfolio.
    members::requireMember(sql, ctx.portfolioId, userId);
    return json{{"user_id", userId},
                {"role", members::baseRole(sql, ctx.portfolioId, userId)},
                {"permissions", permissions::effective(sql, ctx.portfolioId, userId, keys)}};
  });
  ctx.ok(data, "Effective permissions retrieved");
}

void grantUser(RequestContext& ctx) {
  FieldReader f(ctx);
  auto userId = f.integer("user_id", true);
  // Stops at a bad user_id before the key and the flag are read, so its error is reported by
  // itself.
  if (f.failed()) f.check();
  auto change = readKeyChange(f);
  auto keys = ctx.app.routes.permissionKeys();
  ctx.app.store->write([&](soci::session& sql) {
    grants::setForUser(sql, ctx.portfolioId, ctx.userId, *userId, change.key, change.allowed, keys);
  });
  ctx.ok({{"user_id", *userId}, {"permission_key", change.key}, {"allowed", change.allowed}}, "Permission updated");
}

// Like grantUser but with no user: the change applies to the portfolio's defaults.
void grantDefault(RequestContext& ctx) {
  FieldReader f(ctx);
  auto change = readKeyChange(f);
  auto keys = ctx.app.routes.permissionKeys();
  ctx.app.store->write([&](soci::session& sql) {
    grants::setDefault(sql, ctx.portfolioId, ctx.userId, change.key, change.allowed, keys);
  });
  ctx.ok({{"permission_key", change.key}, {"allowed", change.allowed}}, "Default permission updated");
}

// Reads no body; the reply carries whatever allowAllByDefault returned.
void grantAll(RequestContext& ctx) {
  auto keys = ctx.app.routes.permissionKeys();
  auto allowed = ctx.app.store->write(
      [&](soci::session& sql) { return grants::allowAllByDefault(sql, ctx.portfolioId, ctx.userId, keys); });
  ctx.ok({{"allowed", allowed}}, "Permissions granted by default");
}

}  // namespace

// Fixed paths such as /roles/templates share the shape of /roles/{role}. They do not meet today
// because only PATCH and DELETE are registered on the latter; a GET there would overlap with the
// template list.
void registerRoleRoutes(RouteTable& routes) {
  const std::string base = "/portfolios/{portfolio}/roles";
  routes.portfolio("GET", base, "Role.view", listRoles);
  routes.portfolio("POST", base, "Role.manage", createRole, {{"name", "Bookkeeper"}, {"description", "Books only"}});
  routes.portfolio("POST", base + "/assign", "Role.manage", assignRole);
  routes.portfolio("GET", base + "/templates", "Role.view", listTemplates);
  routes.portfolio("POST", base + "/from-template", "Role.manage", createFromTemplate,
                   {{"template", "accountant"}, {"name", "Our accountant"}});
  routes.portfolio("POST", base + "/clear", "Role.manage", clearRole);
  routes.portfolio("PATCH", base + "/{role}", "Role.manage", updateRole);
  routes.portfolio("DELETE", base + "/{role}", "Role.manage", deleteRole);
  routes.portfolio("GET", base + "/{role}/permissions", "Role.view", rolePermissions);
  routes.portfolio("POST", base + "/{role}/permissions", "Role.manage", setRolePermission);
  routes.portfolio("POST", base + "/{role}/permissions/bulk", "Role.manage", setRolePermissions);

  const std::string perms = "/portfolios/{portfolio}/permissions";
  routes.portfolio("GET", perms + "/definitions", "Permission.view", definitions);
  routes.portfolio("GET", perms + "/effective", "Permission.view", effectivePermissions);
  routes.portfolio("POST", perms + "/user/grant", "Permission.manage", grantUser);
  routes.portfolio("POST", perms + "/grant", "Permission.manage", grantDefault);
  routes.portfolio("POST", perms + "/grant-all", "Permission.manage", grantAll);
}

}  // namespace vessra
