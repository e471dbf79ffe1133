// Who reads pay and HR records. Their reading used to share the everyday viewing keys
// (Employee.view, Payslip.download, ...), which every viewer holds; it now has keys of its
// own (Employee.read, ...) that a viewer lacks. Stored answers move over: a refusal stays a
// refusal, and a viewer-based role or a member allowed to manage a resource (create it,
// update it, send it ...) keeps reading it. Nothing else carries an allowance over — in
// particular no portfolio default, which is how "allow all" had handed salaries to viewers.
#include "store/migrations.hpp"

#include <utility>

namespace vessra {
namespace {

// The old key and its resource's new reading key.
const std::vector<std::pair<std::string, std::string>>& movedKeys() {
  static const std::vector<std::pair<std::string, std::string>> moves = {
      {"Employee.view", "Employee.read"},     {"Payroll.view", "Payroll.read"},
      {"Payslip.view", "Payslip.read"},       {"Payslip.download", "Payslip.read"},
      {"Overtime.view", "Overtime.read"},     {"Commission.view", "Commission.read"},
      {"Leave.view", "Leave.read"},           {"Contract.view", "Contract.read"},
      {"Contract.download", "Contract.read"}, {"Policy.view", "Policy.read"},
      {"Warning.view", "Warning.read"},       {"Termination.view", "Termination.read"},
  };
  return moves;
}

// SQL matching a key that manages the resource of `readKey`: any of its keys but reading.
std::string managesResource(const std::string& column, const std::string& readKey) {
  std::string resource = readKey.substr(0, readKey.find('.'));
  return column + " LIKE '" + resource + ".%' AND " + column + " NOT IN ('" + resource + ".view', '" + resource +
         ".download', '" + resource + ".read', '" + resource + ".list', '" + resource + ".export')";
}

}  // namespace

std::vector<std::string> accessSchema() {
  const std::string stamp = "'2027-01-01T00:00:00Z'";
  std::vector<std::string> out = {
      // Only the SHA-256 of a signing token is kept; hashContractSigningTokens moves the
      // plain ones over, so links already sent keep working.
      "ALTER TABLE contracts ADD COLUMN sign_token_hash VARCHAR(64)",
      "CREATE UNIQUE INDEX contracts_sign_token_hash ON contracts (sign_token_hash)",
  };
  std::vector<std::string> oldKeys;
  for (const auto& [from, to] : movedKeys()) {
    oldKeys.push_back("'" + from + "'");
    // Refusals first, so an allowance below never overrides one (conflicts are skipped).
    out.push_back(
        "INSERT INTO role_permissions (portfolio_id, role_id, permission_key, allowed, updated_at) "
        "SELECT portfolio_id, role_id, '" +
        to + "', 0, " + stamp + " FROM role_permissions WHERE permission_key = '" + from +
        "' AND allowed = 0 ON CONFLICT DO NOTHING");
    out.push_back(
        "INSERT INTO permission_grants (portfolio_id, user_id, permission_key, allowed, updated_at) "
        "SELECT portfolio_id, user_id, '" +
        to + "', 0, " + stamp + " FROM permission_grants WHERE permission_key = '" + from +
        "' AND allowed = 0 ON CONFLICT DO NOTHING");
    // Editors and admins read by default; a viewer-based role reads what it manages.
    out.push_back(
        "INSERT INTO role_permissions (portfolio_id, role_id, permission_key, allowed, updated_at) "
        "SELECT DISTINCT rp.portfolio_id, rp.role_id, '" +
        to + "', 1, " + stamp +
        " FROM role_permissions rp JOIN roles r ON r.id = rp.role_id WHERE r.base_role = 'viewer' AND "
        "rp.allowed = 1 AND " +
        managesResource("rp.permission_key", to) + " ON CONFLICT DO NOTHING");
    // A member's own allowance to manage it.
    out.push_back(
        "INSERT INTO permission_grants (portfolio_id, user_id, permission_key, allowed, updated_at) "
        "SELECT DISTINCT portfolio_id, user_id, '" +
        to + "', 1, " + stamp + " FROM permission_grants WHERE user_id <> 0 AND allowed = 1 AND " +
        managesResource("permission_key", to) + " ON CONFLICT DO NOTHING");
  }
  std::string list;
  for (const auto& k : oldKeys) list += (list.empty() ? "" : ", ") + k;
  out.push_back("DELETE FROM role_permissions WHERE permission_key IN (" + list + ")");
  out.push_back("DELETE FROM permission_grants WHERE permission_key IN (" + list + ")");
  return out;
}

}  // namespace vessra
