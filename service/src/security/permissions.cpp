#include "security/permissions.hpp"

#include <map>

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
  Decision d;
  soci::indicator ind = soci::i_null;
  std::string role;
  sql << "SELECT role FROM portfolio_members WHERE portfolio_id = :p AND user_id = :u", soci::use(portfolioId),
      soci::use(userId), soci::into(role, ind);
  if (!sql.got_data() || ind == soci::i_null) return d;
  d.member = true;
  d.role = role;
  if (role == "owner") {
    d.allowed = true;
    return d;
  }
  d.allowed = roleAllows(role, key);
  // Grants: the user's own row beats the portfolio default (user_id 0).
  soci::rowset<soci::row> rows =
      (sql.prepare << "SELECT user_id, allowed FROM permission_grants WHERE portfolio_id = :p AND "
                      "permission_key = :k AND user_id IN (0, :u) ORDER BY user_id",
       soci::use(portfolioId), soci::use(key), soci::use(userId));
  for (const auto& row : rows) {
    // ORDER BY user_id puts the default first and the user's grant last, which wins.
    auto allowedType = row.get_properties(1).get_data_type();
    long long allowed = allowedType == soci::dt_long_long ? row.get<long long>(1) : row.get<int>(1);
    d.allowed = allowed != 0;
  }
  return d;
}

}  // namespace vessra::permissions
