#include "security/permissions.hpp"

#include <map>

#include "store/bound_query.hpp"
#include "store/rows.hpp"

namespace vessra::permissions {
namespace {

int rank(const std::string& role) {
  if (role == "owner") return 4;
  if (role == "admin") return 3;
  if (role == "editor") return 2;
  if (role == "viewer") return 1;
  return 0;
}

// The least role that holds a key by default.
int minimumRole(const std::string& key) {
  // Keys that guard the portfolio itself and who may do what in it.
  static const std::map<std::string, int> explicitKeys = {
      {"Portfolio.delete", 4}, {"Permission.manage", 4}, {"Portfolio.update", 3},
      {"Member.manage", 3},    {"Role.manage", 3},       {"Settings.update", 3},
  };
  if (auto it = explicitKeys.find(key); it != explicitKeys.end()) return it->second;
  auto action = key.substr(key.rfind('.') + 1);
  if (action == "view" || action == "list" || action == "export" || action == "download") return 1;
  if (action == "delete") return 3;
  return 2;  // create, update, send, upload and other everyday writes
}

}  // namespace

const std::vector<std::string>& baseRoles() {
  static const std::vector<std::string> roles = {"owner", "admin", "editor", "viewer"};
  return roles;
}

bool isBaseRole(const std::string& role) { return rank(role) > 0; }

bool roleAllows(const std::string& role, const std::string& key) {
  int r = rank(role);
  return r > 0 && r >= minimumRole(key);
}

Decision check(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& key) {
  // One statement: the membership, and the user's own grant and the portfolio default
  // (user_id 0) for this key; the user's grant beats the default, either beats the role.
  Decision d;
  forEachRow(sql,
             "SELECT m.role, "
             "(SELECT g.allowed FROM permission_grants g WHERE g.portfolio_id = m.portfolio_id AND "
             "g.permission_key = :k1 AND g.user_id = m.user_id) AS user_grant, "
             "(SELECT g.allowed FROM permission_grants g WHERE g.portfolio_id = m.portfolio_id AND "
             "g.permission_key = :k2 AND g.user_id = 0) AS default_grant "
             "FROM portfolio_members m WHERE m.portfolio_id = :p AND m.user_id = :u",
             {key, key, std::to_string(portfolioId), std::to_string(userId)}, [&](const soci::row& r) {
               if (colNull(r, "role")) return;
               d.member = true;
               d.role = colText(r, "role");
               if (d.role == "owner") {
                 d.allowed = true;
               } else if (!colNull(r, "user_grant")) {
                 d.allowed = colInt(r, "user_grant") != 0;
               } else if (!colNull(r, "default_grant")) {
                 d.allowed = colInt(r, "default_grant") != 0;
               } else {
                 d.allowed = roleAllows(d.role, key);
               }
             });
  return d;
}

}  // namespace vessra::permissions
