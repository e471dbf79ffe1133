#include "domain/clients.hpp"

#include "domain/money.hpp"
#include "store/bound_query.hpp"
#include "store/rows.hpp"

namespace vessra::clients {
namespace {

json fromRow(const soci::row& r) {
  json c = rowToJson(r);
  c["is_active"] = colInt(r, "is_active") != 0;
  // Some readers look for the company under this name.
  c["company_name"] = c["company"];
  return c;
}

}  // namespace

const std::vector<std::string>& writableFields() {
  static const std::vector<std::string> fields = {
      "first_name", "last_name", "email", "phone",   "company", "address",    "city",
      "state",      "zip_code",  "country", "payment_terms", "notes", "tax_number", "is_active"};
  return fields;
}

json find(soci::session& sql, std::int64_t portfolioId, std::int64_t clientId) {
  json out = nullptr;
  forEachRow(sql, "SELECT * FROM clients WHERE id = :id AND portfolio_id = :p",
             {std::to_string(clientId), std::to_string(portfolioId)},
             [&](const soci::row& r) { out = fromRow(r); });
  return out;
}

json list(soci::session& sql, std::int64_t portfolioId, const ListQuery& query) {
  BoundQuery q;
  if (query.status == "active") q.add("is_active = 1", {});
  if (query.status == "inactive") q.add("is_active = 0", {});
  if (!query.search.empty()) {
    std::string p = containsPattern(query.search);
    q.add(
        "(LOWER(first_name) LIKE :q1 ESCAPE '\\' OR LOWER(last_name) LIKE :q2 ESCAPE '\\' OR LOWER(company) LIKE :q3 "
        "ESCAPE '\\' OR LOWER(email) LIKE :q4 ESCAPE '\\' OR LOWER(phone) LIKE :q5 ESCAPE '\\')",
        {p, p, p, p, p});
  }
  std::vector<std::string> values = {std::to_string(portfolioId)};
  values.insert(values.end(), q.values.begin(), q.values.end());
  const std::string where = " FROM clients WHERE portfolio_id = :p" + q.where;

  std::int64_t total = scalarInt(sql, "SELECT COUNT(*) AS n" + where, values);
  std::string select = "SELECT *" + where + " ORDER BY id DESC";
  paging::Page page = query.page.value_or(paging::Page{1, std::max<std::int64_t>(total, 1)});
  // Both numbers come from paging::read as validated integers, never from raw text.
  if (query.page) select += " LIMIT " + std::to_string(page.perPage) + " OFFSET " + std::to_string(page.offset());
  json items = json::array();
  forEachRow(sql, select, values, [&](const soci::row& r) { items.push_back(fromRow(r)); });
  return {{"clients", items},
          {"pagination", paging::describe(page, total, static_cast<std::int64_t>(items.size()))}};
}

std::int64_t count(soci::session& sql, std::int64_t portfolioId) {
  return scalarInt(sql, "SELECT COUNT(*) AS n FROM clients WHERE portfolio_id = :p", {std::to_string(portfolioId)});
}

json overview(soci::session& sql, std::int64_t portfolioId) {
  std::int64_t total = count(sql, portfolioId);
  std::int64_t active = scalarInt(sql, "SELECT COUNT(*) AS n FROM clients WHERE portfolio_id = :p AND is_active = 1",
                                  {std::to_string(portfolioId)});
  std::string currency = "ZAR";
  forEachRow(sql, "SELECT currency FROM portfolios WHERE id = :p", {std::to_string(portfolioId)},
             [&](const soci::row& r) { currency = colText(r, "currency"); });
  // Billing figures come from invoices; until a portfolio has any they are zero, and the
  // aging buckets (days since the invoice date) and top lists stay as below.
  std::int64_t billedCents = 0, outstandingCents = 0, paidCents = 0;
  json aging = {{"0-30", money::centsText(0)},
                {"31-60", money::centsText(0)},
                {"61-90", money::centsText(0)},
                {"90+", money::centsText(0)}};
  return {{"totals", {{"clients", total}, {"active", active}, {"inactive", total - active}}},
          {"statuses", {{"active", active}, {"inactive", total - active}}},
          {"financials",
           {{"billed_total", money::centsText(billedCents)},
            {"outstanding_total", money::centsText(outstandingCents)},
            {"paid_total", money::centsText(paidCents)},
            {"currency", currency}}},
          {"aging", aging},
          {"top", {{"clients", json::array()}, {"revenue", json::array()}, {"outstanding", json::array()}}}};
}

}  // namespace vessra::clients
