/*
 * Keeps a portfolio's financial periods and finds them by year or by date. Dates travel as
 * YYYY-MM-DD text, so plain text comparison, in C++ and in SQL, puts them in time order.
 * availability() only reports what stands in the way of a year and writes nothing; upsert() makes
 * its own checks, then patches or inserts the row and reads it back through forYear().
 */
#include "domain/financial_periods.hpp"

#include <cstdio>

#include "core/api_error.hpp"
#include "domain/repository.hpp"
#include "store/bound_query.hpp"
#include "store/record.hpp"

namespace vessra::financial_periods {
namespace {

// The queries below begin at FROM, because this table supplies both the selected columns and the
// members they fill.
const RecordColumns<Period>& columns() {
  static const RecordColumns<Period> c = {{"id", &Period::id},
                                          {"portfolio_id", &Period::portfolioId},
                                          {"year", &Period::year},
                                          {"period_name", &Period::name},
                                          {"start_date", &Period::startDate},
                                          {"end_date", &Period::endDate},
                                          {"status", &Period::status},
                                          {"created_at", &Period::createdAt},
                                          {"updated_at", &Period::updatedAt}};
  return c;
}

// The zero padding is what makes text comparison valid: 1 March 2025 must be "2025-03-01", as
// "2025-3-1" would sort after "2025-12-31".
std::string ymd(int y, int m, int d) {
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
  return out;
}

// `m` must be 1 to 12, since it indexes the table. 2000 is a leap year, 1900 is not.
int monthLength(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The last day of a twelve-month year that starts on `start`.
std::string yearEnd(const std::string& start) {
  int y = std::stoi(start.substr(0, 4)) + 1, m = std::stoi(start.substr(5, 2)), d = std::stoi(start.substr(8, 2));
  // `y` is already the next year, so one step back gives the last day: 2024-03-01 becomes day 0 of
  // March 2025, then 2025-02-28.
  if (--d == 0) {
    m = m == 1 ? 12 : m - 1;
    // After the step back, month 12 can only have come from January, so the year goes back too:
    // 2025-01-01 ends on 2025-12-31.
    if (m == 12) --y;
    d = monthLength(y, m);
  } else if (d > monthLength(y, m)) {
    d = monthLength(y, m);
  }
  return ymd(y, m, d);
}

}  // namespace

json toJson(const Period& p) {
  return {{"id", p.id},
          {"year", p.year},
          {"period_name", p.name},
          {"start_date", p.startDate},
          {"end_date", p.endDate},
          {"status", p.status},
          {"created_at", p.createdAt},
          {"updated_at", p.updatedAt}};
}

// Both end dates count as inside the period. The date is passed twice because it fills two
// placeholders.
std::optional<Period> covering(soci::session& sql, std::int64_t portfolioId, const std::string& date) {
  return columns().one(sql,
                       " FROM financial_periods WHERE portfolio_id = :p AND start_date <= :d AND end_date >= :e "
                       "ORDER BY start_date DESC",
                       {portfolioId, date, date});
}

// `available` says only that the year has no period of its own. `conflicts` also lists periods of
// other years that share a day with the requested range, so it can be filled while `available` is
// true. Year 2025 with start month 3 requests 2025-03-01 to 2026-02-28.
json availability(soci::session& sql, std::int64_t portfolioId, std::int64_t year, int startMonth) {
  const std::string start = ymd(static_cast<int>(year), startMonth, 1), end = yearEnd(start);
  auto own = forYear(sql, portfolioId, year);
  json conflicts = json::array();
  for (const auto& p : columns().all(sql,
                                     " FROM financial_periods WHERE portfolio_id = :p AND "
                                     "(year = :y OR (start_date <= :e AND end_date >= :s)) ORDER BY start_date",
                                     {portfolioId, year, end, start}))
    conflicts.push_back({{"year", p.year},
                         {"period_name", p.name},
                         {"start_date", p.startDate},
                         {"end_date", p.endDate},
                         {"status", p.status}});
  return {{"year", year},
          {"available", !own.has_value()},
          {"requested", {{"start_date", start}, {"end_date", end}}},
          {"existing", own ? toJson(*own) : json(nullptr)},
          {"conflicts", conflicts}};
}

Period upsert(soci::session& sql, std::int64_t portfolioId, const PeriodInput& in) {
  if (in.endDate < in.startDate) throw invalidField("end_date", "The end date must be on or after the start date.");
  // A period may be shorter than a year but not longer: one from 2025-03-01 may end on 2026-02-28
  // at the latest.
  if (in.endDate > yearEnd(in.startDate))
    throw invalidField("end_date", "A financial period may span at most one year.");
  // The year's own row is left out, so moving its dates never collides with itself. Sharing a
  // single day with another year's period is already an overlap.
  if (selectNumber(sql,
                   "SELECT COUNT(*) FROM financial_periods WHERE portfolio_id = :p AND year <> :y "
                   "AND start_date <= :e AND end_date >= :s",
                   {portfolioId, in.year, in.endDate, in.startDate}) > 0)
    throw ApiError(409, "The period overlaps the financial period of another year.");
  // Status is not among the values: an update leaves it as it was, and an insert leaves it to the
  // table.
  Columns values;
  values.set("period_name", in.name).set("start_date", in.startDate).set("end_date", in.endDate);
  if (auto existing = forYear(sql, portfolioId, in.year)) {
    // This must come before the patch, which does not look at the status itself.
    if (existing->status == "closed")
      throw ApiError(422, "FY" + existing->name + " is closed; its dates no longer change.");
    applyPatch(sql, RowRef{"financial_periods", existing->id, portfolioId, "Financial period not found"}, values);
  } else {
    values.set("portfolio_id", portfolioId).set("year", in.year);
    insertRecord(sql, "financial_periods", std::move(values));
  }
  return *forYear(sql, portfolioId, in.year);
}

std::optional<Period> forYear(soci::session& sql, std::int64_t portfolioId, std::int64_t year) {
  return columns().one(sql, " FROM financial_periods WHERE portfolio_id = :p AND year = :y", {portfolioId, year});
}

std::vector<Period> list(soci::session& sql, std::int64_t portfolioId) {
  return columns().all(sql, " FROM financial_periods WHERE portfolio_id = :p ORDER BY start_date", {portfolioId});
}

}  // namespace vessra::financial_periods
