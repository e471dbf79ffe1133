#include "domain/tax_rates.hpp"

#include "domain/money.hpp"
#include "store/bound_query.hpp"
#include "store/rows.hpp"
#include "store/store.hpp"

namespace vessra::tax_rates {
namespace {

json fromRow(const soci::row& r) {
  json t = rowToJson(r);
  std::int64_t bp = colInt(r, "percentage_bp");
  t.erase("percentage_bp");
  t["percentage"] = money::scaledNumber(bp, kPercentScale);
  // Exact text as well, for readers that must not go through a float.
  t["percentage_text"] = money::formatScaled(bp, kPercentScale);
  t["is_default"] = colInt(r, "is_default") != 0 ? 1 : 0;
  t["is_active"] = colInt(r, "is_active") != 0 ? 1 : 0;
  return t;
}

std::string id(std::int64_t v) { return std::to_string(v); }

}  // namespace

json find(soci::session& sql, std::int64_t portfolioId, std::int64_t rateId) {
  json out = nullptr;
  forEachRow(sql, "SELECT * FROM tax_rates WHERE id = :id AND portfolio_id = :p", {id(rateId), id(portfolioId)},
             [&](const soci::row& r) { out = fromRow(r); });
  return out;
}

json list(soci::session& sql, std::int64_t portfolioId) {
  json items = json::array();
  forEachRow(sql, "SELECT * FROM tax_rates WHERE portfolio_id = :p ORDER BY id", {id(portfolioId)},
             [&](const soci::row& r) { items.push_back(fromRow(r)); });
  return items;
}

bool codeTaken(soci::session& sql, std::int64_t portfolioId, const std::string& code, std::int64_t exceptId) {
  if (code.empty()) return false;
  return scalarInt(sql,
                   "SELECT COUNT(*) AS n FROM tax_rates WHERE portfolio_id = :p AND LOWER(code) = LOWER(:c) AND "
                   "id <> :id",
                   {id(portfolioId), code, id(exceptId)}) > 0;
}

void makeDefault(soci::session& sql, std::int64_t portfolioId, std::int64_t rateId) {
  // Clear first: the unique index allows one default per portfolio at every moment.
  std::string now = nowIso();
  sql << "UPDATE tax_rates SET is_default = 0, updated_at = :t WHERE portfolio_id = :p AND is_default = 1 AND id <> :id",
      soci::use(now), soci::use(portfolioId), soci::use(rateId);
  sql << "UPDATE tax_rates SET is_default = 1, updated_at = :t WHERE portfolio_id = :p AND id = :id", soci::use(now),
      soci::use(portfolioId), soci::use(rateId);
}

void ensureDefault(soci::session& sql, std::int64_t portfolioId) {
  if (scalarInt(sql, "SELECT COUNT(*) AS n FROM tax_rates WHERE portfolio_id = :p AND is_default = 1",
                {id(portfolioId)}) > 0)
    return;
  long long oldest = scalarInt(sql, "SELECT MIN(id) AS n FROM tax_rates WHERE portfolio_id = :p", {id(portfolioId)});
  if (oldest > 0) makeDefault(sql, portfolioId, oldest);
}

}  // namespace vessra::tax_rates
