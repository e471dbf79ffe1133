/*
 * Records an employee's overtime and works out what the approved part is worth. Changes to a
 * stored entry first load it through a check that it belongs to the employee and is unpaid, then
 * patch or delete the row. Creating and editing share one set of limits, applied to the entry as
 * it will be stored. The reply is read back from the database, so it shows the stored values.
 * Hours, multipliers and money are whole hundredths until they are turned into JSON numbers.
 */
#include "domain/overtime.hpp"

#include "domain/money.hpp"
#include "domain/pay_bounds.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/bound_query.hpp"
#include "store/record.hpp"

namespace vessra::overtime {
namespace {

// The meaning of rate depends on rateMode: 150 is x1.50 for a multiplier but R 1.50 an hour for a
// fixed rate.
struct Entry {
  std::int64_t id = 0, employeeId = 0;
  std::string date;
  std::int64_t hours = 0;
  std::string rateMode;
  std::int64_t rate = 0;
  std::string description;
  bool approved = false, paid = false;
  std::string createdAt, updatedAt;
};

// Ties each column to its member, and the queries below supply only the text from FROM onwards.
// The table is built once, on first use.
const RecordColumns<Entry>& columns() {
  static const RecordColumns<Entry> c = {{"id", &Entry::id},
                                         {"employee_id", &Entry::employeeId},
                                         {"entry_date", &Entry::date},
                                         {"hours_hundredths", &Entry::hours},
                                         {"rate_mode", &Entry::rateMode},
                                         {"rate_hundredths", &Entry::rate},
                                         {"description", &Entry::description},
                                         {"approved", &Entry::approved},
                                         {"paid", &Entry::paid},
                                         {"created_at", &Entry::createdAt},
                                         {"updated_at", &Entry::updatedAt}};
  return c;
}

// The date goes out under two keys, date and entry_date, with the same value.
json toJson(const Entry& e) {
  return {{"id", e.id},
          {"employee_id", e.employeeId},
          {"date", e.date},
          {"entry_date", e.date},
          {"hours", money::scaledNumber(e.hours, 2)},
          {"rate_mode", e.rateMode},
          {"rate_value", money::scaledNumber(e.rate, 2)},
          {"description", e.description},
          {"approved", wire::flag(e.approved, wire::Flag::Boolean)},
          {"paid", wire::flag(e.paid, wire::Flag::Boolean)},
          {"created_at", e.createdAt},
          {"updated_at", e.updatedAt}};
}

// Names the row by id and portfolio only. The employee is not part of it, so callers first run
// requireUnpaid, which does check the employee.
RowRef row(const employees::Employee& e, std::int64_t id) {
  return {"employee_overtime", id, e.portfolioId, "Overtime entry not found"};
}

// Id, portfolio and employee must all match, so another employee's entry gives the same not found
// error as one that does not exist.
Entry require(soci::session& sql, const employees::Employee& e, std::int64_t id) {
  return requireRow(
      columns().one(sql, " FROM employee_overtime WHERE id = :id AND portfolio_id = :p AND employee_id = :e",
                    {id, e.portfolioId, e.id}),
      "Overtime entry not found");
}

// Each change to a stored entry passes through here first, which is what keeps paid entries as
// they were.
Entry requireUnpaid(soci::session& sql, const employees::Employee& e, std::int64_t id) {
  Entry entry = require(sql, e, id);
  if (entry.paid) throw ApiError(409, "This overtime has been paid and can no longer be changed.");
  return entry;
}

// The entry as it will be stored: hours more than 0 and at most 24, at most 744 in its month
// with the employee's other entries, a multiplier of 1 to 3 or a fixed rate of at most
// R 100 000 000.00 an hour.
void check(soci::session& sql, const employees::Employee& e, std::int64_t entryId, const std::string& date,
           std::int64_t hours, const std::string& mode, std::int64_t rate) {
  using namespace pay_bounds;
  if (hours <= 0 || hours > kMaxEntryHours)
    throw invalidField("hours", "Enter the hours worked: more than 0 and at most 24.");
  if (mode == "multiplier" && (rate < kMinMultiplier || rate > kMaxMultiplier))
    throw invalidField("rate_value", "The multiplier must be between 1 and 3.");
  if (mode == "fixed" && (rate <= 0 || rate > kMaxAmountCents))
    throw invalidField("rate_value", "The rate must be above zero and at most R 100 000 000.00 an hour.");
  // Sums the month's other entries, leaving out the one being edited so that its old hours are not
  // counted twice. The first seven characters of the date are the month, as in 2025-03 from
  // 2025-03-14. COALESCE turns the null sum of no rows into 0, and the cast is needed because
  // PostgreSQL sums BIGINT values as NUMERIC.
  auto others = selectNumber(sql,
                             "SELECT CAST(COALESCE(SUM(hours_hundredths), 0) AS BIGINT) FROM employee_overtime "
                             "WHERE portfolio_id = :p AND employee_id = :e AND id <> :id "
                             "AND SUBSTR(entry_date, 1, 7) = :m",
                             {e.portfolioId, e.id, entryId, date.substr(0, 7)});
  // With 74 000 hundredths (740 hours) recorded, another 400 reaches 74 400 and passes, while 500
  // is refused.
  if (others + hours > kMaxMonthHours)
    throw invalidField("hours", "An employee's overtime may come to at most 744 hours in a month (" +
                                    money::formatScaled(others, 2) + " are already recorded).");
}

// An empty from or to leaves that side of the period open, and both dates are inclusive.
std::vector<Entry> entries(soci::session& sql, const employees::Employee& e, const Period& period) {
  BoundQuery q;
  if (!period.from.empty()) q.add("entry_date >= :from", {period.from});
  if (!period.to.empty()) q.add("entry_date <= :to", {period.to});
  if (!period.includePaid) q.add("paid = 0");
  SqlValues values = {e.portfolioId, e.id};
  // The filter's values go after the portfolio and employee, because its conditions follow theirs
  // in the statement.
  values.insert(values.end(), q.values.begin(), q.values.end());
  return columns().all(sql,
                       " FROM employee_overtime WHERE portfolio_id = :p AND employee_id = :e" + q.where +
                           " ORDER BY entry_date DESC, id DESC",
                       values);
}

}  // namespace

json list(soci::session& sql, const employees::Employee& e, const Period& period) {
  json items = json::array();
  for (const auto& entry : entries(sql, e, period)) items.push_back(toJson(entry));
  return {{"items", items}};
}

json create(soci::session& sql, const employees::Employee& e, const Fields& f) {
  if (!f.date || f.date->empty()) throw invalidField("date", "The date field is required.");
  if (!f.hours) throw invalidField("hours", "Enter the hours worked: more than 0 and at most 24.");
  std::string mode = f.rateMode.value_or("multiplier");
  // The entry has no id yet, so 0 is passed. The default rate of 150 appears here and where the
  // row is filled; the two must agree, or the rate checked is not the rate stored.
  check(sql, e, 0, *f.date, *f.hours, mode, f.rate.value_or(150));
  Columns c;
  c.set("portfolio_id", e.portfolioId).set("employee_id", e.id).set("entry_date", *f.date);
  c.set("hours_hundredths", *f.hours).set("rate_mode", mode).set("rate_hundredths", f.rate.value_or(150));
  c.set("description", f.description.value_or("")).set("approved", f.approved.value_or(false));
  return toJson(require(sql, e, insertRecord(sql, "employee_overtime", std::move(c))));
}

json update(soci::session& sql, const employees::Employee& e, std::int64_t id, const Fields& f) {
  Entry before = requireUnpaid(sql, e, id);
  if (f.date && f.date->empty()) throw invalidField("date", "The date field is required.");
  // Fields left out are checked with their stored values, since the limits depend on each other.
  // Moving an 8 hour entry from March to April tests those 8 hours against April's total, and
  // changing only the rate mode tests the old rate against the new mode's range.
  check(sql, e, id, f.date.value_or(before.date), f.hours.value_or(before.hours), f.rateMode.value_or(before.rateMode),
        f.rate.value_or(before.rate));
  Columns c;
  c.setIf("entry_date", f.date).setIf("hours_hundredths", f.hours).setIf("rate_mode", f.rateMode);
  c.setIf("rate_hundredths", f.rate).setIf("description", f.description).setIf("approved", f.approved);
  applyPatch(sql, row(e, id), c);
  return toJson(require(sql, e, id));
}

json setApproved(soci::session& sql, const employees::Employee& e, std::int64_t id, bool approved) {
  // Called only for its errors: 404 for an unknown entry and 409 for a paid one.
  requireUnpaid(sql, e, id);
  applyPatch(sql, row(e, id), Columns().set("approved", approved));
  return toJson(require(sql, e, id));
}

void remove(soci::session& sql, const employees::Employee& e, std::int64_t id) {
  requireUnpaid(sql, e, id);
  deleteRecord(sql, row(e, id));
}

// Hours and count cover all entries of the period, but money only the approved ones. For a salary
// that is not hourly, R 39 000.00 a month is 3 900 000 cents, times 12 is 46 800 000, and divided
// by 2 340 gives 20 000 cents, or R 200.00 an hour. The division drops any fraction of a cent.
json summary(soci::session& sql, const employees::Employee& e, const Period& period) {
  // 52 weeks of 45 ordinary hours: 2 340 hours a year.
  std::int64_t hourlyCents =
      e.salaryType == "hourly" ? e.hourlyRateCents.value_or(0) : pay_bounds::times(e.salaryCents, 12) / 2340;
  std::int64_t total = 0, approved = 0, amountCents = 0, count = 0;
  for (const auto& entry : entries(sql, e, period)) {
    ++count;
    total += entry.hours;
    // An entry not yet approved has already been counted in the total, so it shows up in
    // pending_hours, which is total less approved.
    if (!entry.approved) continue;
    approved += entry.hours;
    // Adding 50 before dividing by 100 rounds to the nearest cent. An hourly 8 333 at 150 gives 1
    // 249 950, plus 50 is 1 250 000, so 12 500 cents an hour. A fixed rate is used as it stands.
    std::int64_t perHour =
        entry.rateMode == "fixed" ? entry.rate : pay_bounds::plus(pay_bounds::times(hourlyCents, entry.rate), 50) / 100;
    // Each entry is rounded to a cent before it is added: 12 500 cents for 250 hundredths of an
    // hour is 31 250 cents. The checked operations throw a 422 instead of overflowing.
    amountCents = pay_bounds::plus(amountCents, pay_bounds::plus(pay_bounds::times(perHour, entry.hours), 50) / 100);
  }
  return {{"total_hours", money::scaledNumber(total, 2)},
          {"approved_hours", money::scaledNumber(approved, 2)},
          {"pending_hours", money::scaledNumber(total - approved, 2)},
          {"count", count},
          {"hourly_rate", money::scaledNumber(hourlyCents, 2)},
          {"approved_amount", money::scaledNumber(amountCents, 2)}};
}

}  // namespace vessra::overtime
