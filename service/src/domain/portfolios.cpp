#include "domain/portfolios.hpp"
#include "domain/vat_codes.hpp"

#include <map>

#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::portfolios {
namespace {

// Pairs each selected column with the field that receives it. The names carry the p. prefix, so
// every query built on this table must alias portfolios as p.
const RecordColumns<Portfolio>& columns() {
  static const RecordColumns<Portfolio> c = {{"p.id", &Portfolio::id},
                                             {"p.name", &Portfolio::name},
                                             {"p.description", &Portfolio::description},
                                             {"p.trading_name", &Portfolio::tradingName},
                                             {"p.company_type", &Portfolio::companyType},
                                             {"p.industry", &Portfolio::industry},
                                             {"p.registration_number", &Portfolio::registrationNumber},
                                             {"p.tax_number", &Portfolio::taxNumber},
                                             {"p.registration_date", &Portfolio::registrationDate},
                                             {"p.phone_number", &Portfolio::phoneNumber},
                                             {"p.email", &Portfolio::email},
                                             {"p.website_url", &Portfolio::websiteUrl},
                                             {"p.address_street", &Portfolio::addressStreet},
                                             {"p.address_city", &Portfolio::addressCity},
                                             {"p.address_province", &Portfolio::addressProvince},
                                             {"p.address_postal_code", &Portfolio::addressPostalCode},
                                             {"p.address_country", &Portfolio::addressCountry},
                                             {"p.currency", &Portfolio::currency},
                                             {"p.timezone", &Portfolio::timezone},
                                             {"p.color_primary", &Portfolio::colorPrimary},
                                             {"p.color_secondary", &Portfolio::colorSecondary},
                                             {"p.color_tertiary", &Portfolio::colorTertiary},
                                             {"p.status", &Portfolio::status},
                                             {"p.notes", &Portfolio::notes},
                                             {"p.logo_url", &Portfolio::logoUrl},
                                             {"p.created_at", &Portfolio::createdAt},
                                             {"p.updated_at", &Portfolio::updatedAt}};
  return c;
}

// One membership joined with its user. portfolioId is there so that listFor can attach the row to
// the right portfolio; toJson leaves it out.
struct Member {
  std::int64_t portfolioId = 0;
  std::int64_t id = 0;
  std::string firstName, lastName, email, role;
};

// Relies on the aliases m and u from kMembersFrom. The role is read from the membership and not
// the user, so one person can hold different roles in different portfolios.
const RecordColumns<Member>& memberColumns() {
  static const RecordColumns<Member> c = {
      {"m.portfolio_id", &Member::portfolioId}, {"u.id", &Member::id},       {"u.first_name", &Member::firstName},
      {"u.last_name", &Member::lastName},       {"u.email", &Member::email}, {"m.role", &Member::role}};
  return c;
}

json toJson(const Member& m) {
  return {{"id", m.id}, {"first_name", m.firstName}, {"last_name", m.lastName}, {"email", m.email}, {"role", m.role}};
}

// Identifies the row for applyPatch and deleteRecord, with the message for a missing one. A
// portfolio belongs to no other portfolio, so the slot where projects pass their portfolio id
// stays empty.
RowRef row(std::int64_t portfolioId) { return {"portfolios", portfolioId, std::nullopt, "Portfolio not found"}; }

// Column names are taken as given, without a check here, so the caller must already have limited
// them to formFields().
Columns columnsOf(const PortfolioFields& fields) {
  Columns c;
  for (const auto& [column, value] : fields) c.set(column, value);
  return c;
}

// Also serves as the existence check for the writes that call it: a missing portfolio ends in the
// not-found message before anything is changed.
std::string logoOf(soci::session& sql, std::int64_t portfolioId) {
  return requireRow(columns().one(sql, " FROM portfolios p WHERE p.id = :id", {portfolioId}), "Portfolio not found")
      .logoUrl;
}

// Every figure has a starting value, so the reply keeps its full shape even when no family
// contributes. Counts are numbers, money totals are strings.
json baseStats() {
  return {{"client_count", 0},        {"total_invoices", 0},      {"total_revenue", "0.00"},
          {"pending_amount", "0.00"}, {"overdue_amount", "0.00"}, {"recent_activity", json::array()}};
}

std::vector<StatsContributor>& statsContributors() {
  static std::vector<StatsContributor> list;
  return list;
}

json statsOf(soci::session& sql, std::int64_t id) {
  json stats = baseStats();
  for (const auto& contribute : statsContributors()) contribute(sql, id, stats);
  return stats;
}

// Copies three figures to the top level, where total_invoices goes by the name invoice_count. The
// stats must hold all three keys, which baseStats() sees to.
void addListFigures(json& p, const json& stats) {
  p["client_count"] = stats["client_count"];
  p["invoice_count"] = stats["total_invoices"];
  p["total_revenue"] = stats["total_revenue"];
}

// The inner join leaves out a membership that has no matching user.
const char* kMembersFrom = " FROM portfolio_members m JOIN users u ON u.id = m.user_id";

}  // namespace

void setStatsContributors(std::vector<StatsContributor> contributors) { statsContributors() = std::move(contributors); }

// logo_url is not in the list because it changes through setLogo() and the removeLogo flag, which
// return the old path.
const std::vector<std::string>& formFields() {
  static const std::vector<std::string> fields = {"name",
                                                  "description",
                                                  "trading_name",
                                                  "company_type",
                                                  "industry",
                                                  "registration_number",
                                                  "tax_number",
                                                  "registration_date",
                                                  "phone_number",
                                                  "email",
                                                  "website_url",
                                                  "address_street",
                                                  "address_city",
                                                  "address_province",
                                                  "address_postal_code",
                                                  "address_country",
                                                  "currency",
                                                  "timezone",
                                                  "color_primary",
                                                  "color_secondary",
                                                  "color_tertiary",
                                                  "status",
                                                  "notes"};
  return fields;
}

// Currency and timezone appear both at the top level and under settings, so a change to one place
// must be made in the other. is_active is not stored: it follows from the status being exactly
// "active".
json toJson(const Portfolio& p, const std::string& role) {
  return {{"id", p.id},
          {"name", p.name},
          {"description", p.description},
          {"trading_name", p.tradingName},
          {"company_type", p.companyType},
          {"industry", p.industry},
          {"registration_number", p.registrationNumber},
          {"tax_number", p.taxNumber},
          {"registration_date", p.registrationDate},
          {"phone_number", p.phoneNumber},
          {"email", p.email},
          {"website_url", p.websiteUrl},
          {"address_street", p.addressStreet},
          {"address_city", p.addressCity},
          {"address_province", p.addressProvince},
          {"address_postal_code", p.addressPostalCode},
          {"address_country", p.addressCountry},
          {"currency", p.currency},
          {"timezone", p.timezone},
          {"color_primary", p.colorPrimary},
          {"color_secondary", p.colorSecondary},
          {"color_tertiary", p.colorTertiary},
          {"status", p.status},
          {"notes", p.notes},
          {"logo_url", p.logoUrl.empty() ? json(nullptr) : json(p.logoUrl)},
          {"created_at", p.createdAt},
          {"updated_at", p.updatedAt},
          {"is_active", wire::flag(p.status == "active", wire::Flag::Boolean)},
          {"settings", {{"currency", p.currency}, {"timezone", p.timezone}}},
          {"role", role},
          {"user_role", role}};
}

std::int64_t create(soci::session& sql, std::int64_t ownerId, const PortfolioFields& fields) {
  Columns values = columnsOf(fields);
  values.set("created_by", ownerId);
  std::int64_t id = insertRecord(sql, "portfolios", std::move(values));
  execute(sql, "INSERT INTO portfolio_members (portfolio_id, user_id, role, created_at) VALUES (:p, :u, :r, :t)",
          {id, ownerId, std::string("owner"), nowIso()});
  vat_codes::seed(sql, id);
  return id;
}

std::string update(soci::session& sql, std::int64_t portfolioId, const PortfolioFields& fields, bool removeLogo) {
  // Must come before the patch, which blanks the path.
  std::string old = removeLogo ? logoOf(sql, portfolioId) : "";
  Columns changes = columnsOf(fields);
  // Cleared to an empty string, which toJson shows as null.
  if (removeLogo) changes.set("logo_url", std::string());
  applyPatch(sql, row(portfolioId), changes);
  return old;
}

std::string setLogo(soci::session& sql, std::int64_t portfolioId, const std::string& path) {
  // Read first, since the patch overwrites the only copy of the old path held in the row.
  std::string old = logoOf(sql, portfolioId);
  applyPatch(sql, row(portfolioId), Columns().set("logo_url", path));
  return old;
}

std::string remove(soci::session& sql, std::int64_t portfolioId) {
  // The path can only be read while the row still exists.
  std::string logo = logoOf(sql, portfolioId);
  deleteRecord(sql, row(portfolioId));
  return logo;
}

json listFor(soci::session& sql, std::int64_t userId) {
  // The user's own role in each portfolio, fetched separately because columns() selects from the
  // portfolio alone.
  std::map<std::int64_t, std::string> roles;
  std::vector<SqlSlot> into(2);
  // The first slot receives an id and is read as a number, the second as text. Both are reused for
  // each row, so the callback copies them out.
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql, "SELECT portfolio_id, role FROM portfolio_members WHERE user_id = :u", {userId}, into,
             [&] { roles[into[0].number] = into[1].text; });
  json list = json::array();
  // Portfolio id to position in the list. Positions are kept and not pointers, because the array
  // may move its elements as it grows.
  std::map<std::int64_t, std::size_t> index;
  for (const auto& portfolio : columns().all(
           sql,
           " FROM portfolios p JOIN portfolio_members m ON m.portfolio_id = p.id WHERE m.user_id = :u ORDER BY p.id",
           {userId})) {
    json p = toJson(portfolio, roles[portfolio.id]);
    p["users"] = json::array();
    // Taken before the push, when the size is still the position the new entry will get: 0 for the
    // first.
    index[portfolio.id] = list.size();
    list.push_back(std::move(p));
  }
  if (list.empty()) return list;
  // Fetches the members of all the user's portfolios in one query. With portfolios 3 and 7 the
  // index is {3: 0, 7: 1}, so a member row of portfolio 7 goes to list[1].
  for (const auto& m : memberColumns().all(sql,
                                           std::string(kMembersFrom) +
                                               " WHERE m.portfolio_id IN (SELECT portfolio_id FROM portfolio_members "
                                               "WHERE user_id = :u) ORDER BY m.id",
                                           {userId})) {
    auto it = index.find(m.portfolioId);
    // A row whose portfolio is not in the list is skipped, as may happen when a membership is
    // added between the two queries.
    if (it != index.end()) list[it->second]["users"].push_back(toJson(m));
  }
  // The families run once per portfolio, so the cost of the list grows with its length.
  for (auto& p : list) addListFigures(p, statsOf(sql, p["id"].get<std::int64_t>()));
  return list;
}

json brief(soci::session& sql, std::int64_t portfolioId, const std::string& role) {
  auto p = columns().one(sql, " FROM portfolios p WHERE p.id = :id", {portfolioId});
  return p ? toJson(*p, role) : json(nullptr);
}

json details(soci::session& sql, std::int64_t portfolioId, const std::string& role) {
  json p = brief(sql, portfolioId, role);
  // Has to return before any key is set: assigning by key turns a null json into an object, and
  // the caller could no longer tell that the portfolio is missing.
  if (p.is_null()) return p;
  p["users"] = json::array();
  for (const auto& m :
       memberColumns().all(sql, std::string(kMembersFrom) + " WHERE m.portfolio_id = :p ORDER BY m.id", {portfolioId}))
    p["users"].push_back(toJson(m));
  p["stats"] = statsOf(sql, portfolioId);
  // The second argument refers into p while keys are being added to p. That holds because
  // nlohmann::json keeps objects in a std::map, where an insert does not move existing entries;
  // ordered_json would not give this.
  addListFigures(p, p["stats"]);
  return p;
}

}  // namespace vessra::portfolios
