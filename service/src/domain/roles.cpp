/*
 * Manages a portfolio's roles, the permissions they hold and, in the second namespace, the grants
 * stored for one member or as the portfolio's default. When a role is created, changed or deleted,
 * holdings first records what the actor may do, and requireWithin later compares that with what
 * permissions works out from the stored rows. That comparison needs the new rows in place, and no
 * transaction is opened here, so undoing a refused write is left to the caller. The key lists
 * passed in must be sorted, because lookups in them use binary search.
 */
#include "domain/roles.hpp"

#include <algorithm>
#include <cctype>
#include <map>

#include "core/api_error.hpp"
#include "core/text.hpp"
#include "domain/audit_events.hpp"
#include "domain/members.hpp"
#include "domain/notifications.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "security/permissions.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::roles {
namespace {

const RecordColumns<Role>& columns() {
  static const RecordColumns<Role> c = {{"id", &Role::id},
                                        {"portfolio_id", &Role::portfolioId},
                                        {"name", &Role::name},
                                        {"description", &Role::description},
                                        {"base_role", &Role::baseRole},
                                        {"is_default", &Role::isDefault},
                                        {"created_at", &Role::createdAt},
                                        {"updated_at", &Role::updatedAt}};
  return c;
}

// Base rows first (owner, admin, editor, viewer), then the portfolio's own by name.
const char* kOrder =
    " ORDER BY CASE WHEN portfolio_id IS NULL THEN 0 ELSE 1 END, CASE base_role WHEN 'owner' THEN 0 WHEN 'admin' "
    "THEN 1 WHEN 'editor' THEN 2 ELSE 3 END, LOWER(name), id";

// Looks only at the portfolio's own rows and gives nothing when none is flagged; defaultRole then
// falls back to the built-in Viewer.
std::optional<Role> ownDefault(soci::session& sql, std::int64_t portfolioId) {
  return columns().one(sql, " FROM roles WHERE portfolio_id = :p AND is_default = 1 ORDER BY id", {portfolioId});
}

// Names are compared without regard to case, against the built-in roles as well as the portfolio's
// own. The row `exceptId` is left out so that a role does not clash with itself: role 7 can go
// from "Cashier" to "cashier". A new role has no row yet, so create passes 0.
void checkName(soci::session& sql, std::int64_t portfolioId, const std::string& name, std::int64_t exceptId) {
  if (name.empty()) throw invalidField("name", "The name field is required.");
  auto clash = selectNumber(sql,
                            "SELECT COUNT(*) FROM roles WHERE (portfolio_id = :p OR portfolio_id IS NULL) AND "
                            "LOWER(name) = :n AND id <> :id",
                            {portfolioId, lower(name), exceptId});
  if (clash > 0) throw ApiError(409, "A role named \"" + name + "\" already exists.");
}

// An absent base passes, since create then uses viewer and update leaves the stored one alone.
// Owner is refused because requireWithin exempts members whose base role is owner from its check.
void checkBase(const std::optional<std::string>& base) {
  if (base && (*base == "owner" || !permissions::isBaseRole(*base)))
    throw invalidField("base_role", "The base role must be admin, editor or viewer.");
}

// A role of another portfolio is already a 404 from require, so the 422 is met only for a built-in
// role.
Role requireOwn(soci::session& sql, std::int64_t portfolioId, std::int64_t roleId) {
  Role role = require(sql, portfolioId, roleId);
  if (role.isBase()) throw ApiError(422, "The built-in roles cannot be changed or deleted.");
  return role;
}

// Keeps at most one default per portfolio. The roles it clears do not get a new updated_at.
void clearOtherDefaults(soci::session& sql, std::int64_t portfolioId, std::int64_t keepId) {
  execute(sql, "UPDATE roles SET is_default = 0 WHERE portfolio_id = :p AND id <> :id AND is_default = 1",
          {portfolioId, keepId});
}

}  // namespace

json toJson(const Role& r) {
  return {{"id", r.id},
          {"portfolio_id", r.portfolioId ? json(*r.portfolioId) : json(nullptr)},
          {"name", r.name},
          {"description", r.description},
          {"base_role", r.baseRole},
          {"is_default", r.isDefault},
          {"is_system", r.isBase()},
          {"created_at", r.createdAt},
          {"updated_at", r.updatedAt}};
}

std::vector<Role> list(soci::session& sql, std::int64_t portfolioId) {
  auto all = columns().all(sql, std::string(" FROM roles WHERE portfolio_id = :p OR portfolio_id IS NULL") + kOrder,
                           {portfolioId});
  // With no stored default, the built-in Viewer is marked in the returned list only, so the list
  // agrees with defaultRole. Nothing is written.
  bool ownDefaultExists = std::any_of(all.begin(), all.end(), [](const Role& r) { return r.isDefault; });
  if (!ownDefaultExists)
    for (auto& r : all) r.isDefault = r.isBase() && r.baseRole == "viewer";
  return all;
}

// Finds built-in roles as well as the portfolio's own, so a caller about to change the role row
// itself goes through requireOwn instead.
Role require(soci::session& sql, std::int64_t portfolioId, std::int64_t roleId) {
  return requireRow(columns().one(sql, " FROM roles WHERE id = :id AND (portfolio_id = :p OR portfolio_id IS NULL)",
                                  {roleId, portfolioId}),
                    "Role not found");
}

Role baseRow(soci::session& sql, const std::string& baseRole) {
  return requireRow(columns().one(sql, " FROM roles WHERE portfolio_id IS NULL AND base_role = :b", {baseRole}),
                    "Role not found");
}

Role defaultRole(soci::session& sql, std::int64_t portfolioId) {
  if (auto own = ownDefault(sql, portfolioId)) return *own;
  Role viewer = baseRow(sql, "viewer");
  viewer.isDefault = true;
  return viewer;
}

Role create(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, const RoleFields& f,
            const std::vector<std::string>& keys) {
  checkBase(f.baseRole);
  // A missing name is checked as an empty one, so it gets the same "required" error.
  checkName(sql, portfolioId, f.name.value_or(""), 0);
  Holdings before = holdings(sql, portfolioId, actorId, keys);
  Columns values;
  values.set("portfolio_id", portfolioId).setIf("name", f.name).setIf("description", f.description);
  values.set("base_role", f.baseRole.value_or("viewer")).set("is_default", sqlValue(f.isDefault.value_or(false)));
  auto id = insertRecord(sql, "roles", std::move(values));
  // A new role starts empty: without these rows it would silently hold everything its base
  // role holds by default. The owner grants what the role is for, key by key. A role made
  // on a named base role keeps that role's defaults: that is what naming it asks for.
  std::string now = nowIso();
  // The test is on the field as sent, not on the stored base role: leaving it out and naming
  // "viewer" both store viewer, but only the first writes a denial for each key.
  if (!f.baseRole)
    for (const auto& key : keys)
      execute(sql,
              "INSERT INTO role_permissions (portfolio_id, role_id, permission_key, allowed, updated_at) VALUES (:p, "
              ":r, :k, 0, :t)",
              {portfolioId, id, key, now});
  // A default role is handed to every new member and to those whose role goes away.
  if (f.isDefault.value_or(false)) {
    // Runs after the permission rows are written, because it reads the role's permissions back
    // from the tables. A role that is not the default reaches nobody yet, so it is not checked
    // here.
    requireWithin(sql, portfolioId, before, id, keys);
    clearOtherDefaults(sql, portfolioId, id);
  }
  Role made = require(sql, portfolioId, id);
  audit_events::business(sql, portfolioId, actorId, "role_created", "role", std::to_string(id),
                         {{"role", made.name}, {"base_role", made.baseRole}});
  return made;
}

Role update(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t roleId,
            const RoleFields& f, const std::vector<std::string>& keys) {
  Role current = requireOwn(sql, portfolioId, roleId);
  checkBase(f.baseRole);
  if (f.name) checkName(sql, portfolioId, *f.name, roleId);
  // Read before the change: the actor may hold this very role.
  Holdings before = holdings(sql, portfolioId, actorId, keys);
  Columns changes;
  changes.setIf("name", f.name).setIf("description", f.description).setIf("base_role", f.baseRole);
  changes.setIf("is_default", f.isDefault);
  // With no fields given this still stamps updated_at, and the audit entry below is still written.
  applyPatch(sql, {"roles", roleId, portfolioId, "Role not found"}, changes);
  // A new base role changes what the role allows wherever it has no row of its own, so the result
  // is measured against what the actor held before the patch.
  if (f.baseRole && *f.baseRole != current.baseRole) {
    requireWithin(sql, portfolioId, before, roleId, keys);
    // Each member row keeps a copy of its role's base role beside role_id; the copies must follow,
    // or members would stay on the old base.
    execute(sql, "UPDATE portfolio_members SET role = :b WHERE portfolio_id = :p AND role_id = :r",
            {*f.baseRole, portfolioId, roleId});
  }
  if (f.isDefault && *f.isDefault != current.isDefault) {
    // Must come before defaultRole, which takes the lowest id among flagged rows: if role 5 was
    // the default and role 9 takes over, leaving 5 flagged would have the check look at 5 instead
    // of 9.
    if (*f.isDefault) clearOtherDefaults(sql, portfolioId, roleId);
    // Checks whichever role is the default now. When the flag was taken away, that is another
    // role, often the built-in Viewer, and new members will receive it.
    requireWithin(sql, portfolioId, before, defaultRole(sql, portfolioId).id, keys);
  }
  Role after = require(sql, portfolioId, roleId);
  audit_events::business(sql, portfolioId, actorId, "role_changed", "role", std::to_string(roleId),
                         {{"role", after.name},
                          {"from", {{"name", current.name}, {"base_role", current.baseRole}}},
                          {"to", {{"name", after.name}, {"base_role", after.baseRole}}}});
  return after;
}

void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t roleId,
            const std::vector<std::string>& keys) {
  Role role = requireOwn(sql, portfolioId, roleId);
  Holdings before = holdings(sql, portfolioId, actorId, keys);
  // Cleared first so that defaultRole cannot pick the role being deleted as its own replacement.
  // The `role` copy read earlier still tells whether it was the default.
  execute(sql, "UPDATE roles SET is_default = 0 WHERE id = :id", {roleId});
  Role fallback = defaultRole(sql, portfolioId);
  // Its holders move to the default role: that is handing the default role out.
  bool held = selectNumber(sql, "SELECT COUNT(*) FROM portfolio_members WHERE portfolio_id = :p AND role_id = :r",
                           {portfolioId, roleId}) > 0;
  // A role nobody holds still needs the check if it was the default, because deleting it makes the
  // fallback the role that new members get.
  if (held || role.isDefault) requireWithin(sql, portfolioId, before, fallback.id, keys);
  // Both columns move together, as the base role copy has to match the new role_id. This precedes
  // the delete so that no member is left on a missing role.
  execute(sql, "UPDATE portfolio_members SET role_id = :d, role = :b WHERE portfolio_id = :p AND role_id = :r",
          {fallback.id, fallback.baseRole, portfolioId, roleId});
  deleteRecord(sql, {"roles", roleId, portfolioId, "Role not found"});
  audit_events::business(sql, portfolioId, actorId, "role_deleted", "role", std::to_string(roleId),
                         {{"role", role.name}, {"members_moved_to", fallback.name}});
}

// The search gives wrong answers on an unsorted list, so `keys` must be in ascending order.
void requireKnownKey(const std::string& key, const std::vector<std::string>& keys) {
  if (!std::binary_search(keys.begin(), keys.end(), key))
    throw invalidField("permission_key", "Unknown permission: " + key);
}

// Lists every known key with the role's resulting answer, not just its stored rows. The role's own
// row and the portfolio default are gathered separately and handed to decide with the base role.
// Inside this namespace `permissions(` calls this function, while `permissions::` still names the
// other namespace, as a name before `::` is never looked up as a function.
json permissions(soci::session& sql, std::int64_t portfolioId, std::int64_t roleId,
                 const std::vector<std::string>& keys) {
  Role role = require(sql, portfolioId, roleId);
  std::map<std::string, bool> own, defaults;
  std::vector<SqlSlot> into(2);
  into[1].kind = SqlSlot::Kind::Number;
  // Both queries reuse the same two slots, so each callback copies its row into a map before the
  // next row replaces it.
  selectInto(sql, "SELECT permission_key, allowed FROM role_permissions WHERE portfolio_id = :p AND role_id = :r",
             {portfolioId, roleId}, into, [&] { own[into[0].text] = into[1].number != 0; });
  // Rows with user_id 0 hold the portfolio's default rather than a member's grant; setDefault
  // writes them.
  selectInto(sql, "SELECT permission_key, allowed FROM permission_grants WHERE portfolio_id = :p AND user_id = 0",
             {portfolioId}, into, [&] { defaults[into[0].text] = into[1].number != 0; });
  json items = json::array();
  for (const auto& key : keys) {
    permissions::Grants g;
    // A value is set only when a row exists, so a stored denial stays distinct from no setting at
    // all. Only the role's own row makes a key "explicit"; a portfolio default does not.
    if (auto it = own.find(key); it != own.end()) g.role = it->second;
    if (auto it = defaults.find(key); it != defaults.end()) g.portfolioDefault = it->second;
    // "Invoice.view" gives controller "Invoice" and method "view". Without a dot, find returns
    // npos and npos + 1 wraps to 0, so both fields hold the whole key.
    auto dot = key.find('.');
    items.push_back({{"key", key},
                     {"controller", key.substr(0, dot)},
                     {"method", key.substr(dot + 1)},
                     {"allowed", permissions::decide(role.baseRole, g, key)},
                     {"explicit", g.role.has_value()}});
  }
  return items;
}

void setPermission(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t roleId,
                   const std::string& key, bool allowed, const std::vector<std::string>& keys) {
  requireKnownKey(key, keys);
  // Uses require, not requireOwn: a built-in role can be adjusted too, since the row is stored
  // under this portfolio and the shared role row stays untouched.
  Role role = require(sql, portfolioId, roleId);
  if (role.baseRole == "owner" && role.isBase()) throw ApiError(422, "The owner role always holds every permission.");
  // Only granting needs the actor to hold the key; withdrawing it does not.
  if (allowed) permissions::requireHeld(sql, portfolioId, actorId, key);
  std::string now = nowIso();
  auto changed = execute(sql,
                         "UPDATE role_permissions SET allowed = :a, updated_at = :t WHERE portfolio_id = :p AND "
                         "role_id = :r AND permission_key = :k",
                         {std::int64_t{allowed ? 1 : 0}, now, portfolioId, roleId, key});
  // No row was updated, so this is the first setting for this portfolio, role and key.
  if (changed == 0)
    execute(sql,
            "INSERT INTO role_permissions (portfolio_id, role_id, permission_key, allowed, updated_at) VALUES (:p, "
            ":r, :k, :a, :t)",
            {portfolioId, roleId, key, std::int64_t{allowed ? 1 : 0}, now});
  audit_events::business(sql, portfolioId, actorId, "role_permission_changed", "role", std::to_string(roleId),
                         {{"role", role.name}, {"permission", key}, {"allowed", allowed}});
}

// For an owner only the flag is set and the key list stays empty, so a reader must test `owner`
// before looking in `keys`.
Holdings holdings(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId,
                  const std::vector<std::string>& keys) {
  Holdings h;
  h.owner = members::baseRole(sql, portfolioId, actorId) == "owner";
  if (!h.owner) h.keys = permissions::effective(sql, portfolioId, actorId, keys);
  return h;
}

void requireWithin(soci::session& sql, std::int64_t portfolioId, const Holdings& held, std::int64_t roleId,
                   const std::vector<std::string>& keys) {
  if (held.owner) return;
  for (const auto& entry : permissions(sql, portfolioId, roleId, keys)) {
    const std::string key = entry["key"];
    if (entry["allowed"] == true && !std::binary_search(held.keys.begin(), held.keys.end(), key))
      throw insufficientPermissions(key);
  }
}

// The one-step form, for handing out a role as it stands. When the role itself is being changed,
// holdings must be taken before the change instead.
void requireGrantable(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t roleId,
                      const std::vector<std::string>& keys) {
  requireWithin(sql, portfolioId, holdings(sql, portfolioId, actorId, keys), roleId, keys);
}

json definitions(const std::vector<std::string>& keys) {
  json items = json::array();
  for (const auto& key : keys) {
    auto dot = key.find('.');
    std::string resource = key.substr(0, dot), action = key.substr(dot + 1);
    std::string verb = action;
    // Only the first letter is raised, so "Invoice.view" is described as "View Invoice". The cast
    // to unsigned char is needed because toupper is undefined for negative values.
    if (!verb.empty()) verb[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(verb[0])));
    items.push_back(
        {{"key", key}, {"controller", resource}, {"method", action}, {"description", verb + " " + resource}});
  }
  return items;
}

}  // namespace vessra::roles

namespace vessra::grants {
namespace {

// Updates the row for this portfolio, user and key, or inserts it when there was none. User 0
// stands for the portfolio default. It checks nothing itself, so its callers settle first who may
// grant what.
void store(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& key, bool allowed) {
  std::string now = nowIso();
  SqlValue flag = std::int64_t{allowed ? 1 : 0};
  auto changed = execute(sql,
                         "UPDATE permission_grants SET allowed = :a, updated_at = :t WHERE portfolio_id = :p AND "
                         "user_id = :u AND permission_key = :k",
                         {flag, now, portfolioId, userId, key});
  if (changed == 0)
    execute(sql,
            "INSERT INTO permission_grants (portfolio_id, user_id, permission_key, allowed, updated_at) VALUES (:p, "
            ":u, :k, :a, :t)",
            {portfolioId, userId, key, flag, now});
}

}  // namespace

void setForUser(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t userId,
                const std::string& key, bool allowed, const std::vector<std::string>& keys) {
  roles::requireKnownKey(key, keys);
  if (members::baseRole(sql, portfolioId, userId) == "owner")
    throw ApiError(422, "An owner always holds every permission.");
  if (allowed) permissions::requireHeld(sql, portfolioId, actorId, key);
  // Read before the write, and it is the member's overall answer rather than the stored grant.
  // Granting a key the member's role already gives stores the row but sends no notification; the
  // audit entry is written either way.
  bool before = permissions::check(sql, portfolioId, userId, key).allowed;
  store(sql, portfolioId, userId, key, allowed);
  if (before != allowed)
    notifications::notify(sql, portfolioId, userId, "system", allowed ? "Permission granted" : "Permission withdrawn",
                          (allowed ? "You may now use " : "You may no longer use ") + key + ".",
                          "/settings/permissions");
  audit_events::business(sql, portfolioId, actorId, "member_permission_changed", "member", std::to_string(userId),
                         {{"member", members::displayName(sql, userId)}, {"permission", key}, {"allowed", allowed}});
}

void setDefault(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, const std::string& key,
                bool allowed, const std::vector<std::string>& keys) {
  roles::requireKnownKey(key, keys);
  // As with a single member, a default can be withdrawn without holding the key but not granted.
  if (allowed) permissions::requireHeld(sql, portfolioId, actorId, key);
  store(sql, portfolioId, 0, key, allowed);
  audit_events::business(sql, portfolioId, actorId, "default_permission_changed", "portfolio",
                         std::to_string(portfolioId), {{"permission", key}, {"allowed", allowed}});
}

// Opens every eligible key to the portfolio in one go. Keys that are owner-only, confidential or
// not held by the actor are passed over without an error, and their stored defaults stay as they
// were.
std::vector<std::string> allowAllByDefault(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId,
                                           const std::vector<std::string>& keys) {
  std::vector<std::string> allowed;
  for (const auto& key : keys) {
    if (permissions::ownerOnlyByDefault(key) || permissions::confidentialRead(key) ||
        !permissions::check(sql, portfolioId, actorId, key).allowed)
      continue;
    store(sql, portfolioId, 0, key, true);
    // The result lists each key set here, including one that was already allowed by default.
    allowed.push_back(key);
  }
  // One entry covers the whole batch, and it is written even when no key qualified.
  audit_events::business(sql, portfolioId, actorId, "default_permission_changed", "portfolio",
                         std::to_string(portfolioId), {{"allowed_keys", allowed}});
  return allowed;
}

}  // namespace vessra::grants
