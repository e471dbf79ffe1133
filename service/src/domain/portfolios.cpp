#include "domain/portfolios.hpp"

#include <map>

#include "store/bound_query.hpp"
#include "store/rows.hpp"
#include "store/store.hpp"

namespace vessra::portfolios {
namespace {

std::vector<StatsContributor>& contributors() {
  static std::vector<StatsContributor> list;
  return list;
}

json fromRow(const soci::row& r, const std::string& role) {
  json p = rowToJson(r);
  p.erase("created_by");
  p["is_active"] = p.value("status", "active") == "active";
  p["settings"] = {{"currency", p["currency"]}, {"timezone", p["timezone"]}};
  if (p.value("logo_url", "").empty()) p["logo_url"] = nullptr;
  p["role"] = role;
  p["user_role"] = role;
  return p;
}

json baseStats() {
  return {{"client_count", 0},        {"total_invoices", 0},    {"total_revenue", "0.00"},
          {"pending_amount", "0.00"}, {"overdue_amount", "0.00"}, {"recent_activity", json::array()}};
}

json statsOf(soci::session& sql, std::int64_t id) {
  json stats = baseStats();
  for (const auto& c : contributors()) c(sql, id, stats);
  return stats;
}

void addListFigures(json& p, const json& stats) {
  p["client_count"] = stats["client_count"];
  p["invoice_count"] = stats["total_invoices"];
  p["total_revenue"] = stats["total_revenue"];
}

json memberJson(const soci::row& r) {
  return {{"id", colInt(r, "id")},
          {"first_name", colText(r, "first_name")},
          {"last_name", colText(r, "last_name")},
          {"email", colText(r, "email")},
          {"role", colText(r, "role")}};
}

const char* kMemberColumns = "u.id, u.first_name, u.last_name, u.email, m.role";

}  // namespace

void addStatsContributor(StatsContributor contributor) { contributors().push_back(std::move(contributor)); }

const std::vector<std::string>& formFields() {
  static const std::vector<std::string> fields = {
      "name",          "description",         "trading_name",    "company_type",   "industry",
      "registration_number", "tax_number",    "registration_date", "phone_number", "email",
      "website_url",   "address_street",      "address_city",    "address_province", "address_postal_code",
      "address_country", "currency",          "timezone",        "color_primary",  "color_secondary",
      "color_tertiary", "status",             "notes"};
  return fields;
}

std::int64_t create(soci::session& sql, std::int64_t ownerId,
                    const std::vector<std::pair<std::string, std::string>>& values) {
  std::string now = nowIso();
  auto columns = values;
  columns.emplace_back("created_by", std::to_string(ownerId));
  columns.emplace_back("created_at", now);
  columns.emplace_back("updated_at", now);
  std::int64_t id = insertReturningId(sql, "portfolios", columns);
  std::string role = "owner";
  sql << "INSERT INTO portfolio_members (portfolio_id, user_id, role, created_at) VALUES (:p, :u, :r, :t)",
      soci::use(id), soci::use(ownerId), soci::use(role), soci::use(now);
  return id;
}

json listFor(soci::session& sql, std::int64_t userId) {
  json list = json::array();
  std::map<std::int64_t, std::size_t> index;
  const std::string user = std::to_string(userId);
  forEachRow(sql,
             "SELECT p.*, m.role AS member_role FROM portfolios p JOIN portfolio_members m ON "
             "m.portfolio_id = p.id WHERE m.user_id = :u ORDER BY p.id",
             {user}, [&](const soci::row& r) {
               std::string role = colText(r, "member_role");
               json p = fromRow(r, role);
               p.erase("member_role");
               p["users"] = json::array();
               index[p["id"].get<std::int64_t>()] = list.size();
               list.push_back(std::move(p));
             });
  if (list.empty()) return list;
  forEachRow(sql,
             std::string("SELECT m.portfolio_id, ") + kMemberColumns +
                 " FROM portfolio_members m JOIN users u ON u.id = m.user_id WHERE m.portfolio_id IN "
                 "(SELECT portfolio_id FROM portfolio_members WHERE user_id = :u) ORDER BY m.id",
             {user}, [&](const soci::row& r) {
               auto it = index.find(colInt(r, "portfolio_id"));
               if (it != index.end()) list[it->second]["users"].push_back(memberJson(r));
             });
  for (auto& p : list) addListFigures(p, statsOf(sql, p["id"].get<std::int64_t>()));
  return list;
}

json brief(soci::session& sql, std::int64_t portfolioId, const std::string& role) {
  json out = nullptr;
  forEachRow(sql, "SELECT * FROM portfolios WHERE id = :id", {std::to_string(portfolioId)},
             [&](const soci::row& r) { out = fromRow(r, role); });
  return out;
}

json details(soci::session& sql, std::int64_t portfolioId, const std::string& role) {
  json p = brief(sql, portfolioId, role);
  if (p.is_null()) return p;
  p["users"] = json::array();
  forEachRow(sql,
             std::string("SELECT ") + kMemberColumns +
                 " FROM portfolio_members m JOIN users u ON u.id = m.user_id WHERE m.portfolio_id = :p ORDER BY m.id",
             {std::to_string(portfolioId)}, [&](const soci::row& r) { p["users"].push_back(memberJson(r)); });
  p["stats"] = statsOf(sql, portfolioId);
  addListFigures(p, p["stats"]);
  return p;
}

}  // namespace vessra::portfolios
