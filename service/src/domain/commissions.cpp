/*
 * Keeps an employee's commission entries and answers in JSON. Reads share one column list and bind
 * the portfolio and employee ids together. An update first loads the entry and refuses a paid one,
 * then checks the fields, writes, and reads the row back so that the reply shows what was stored.
 * Amounts stay in whole cents until the reply is built.
 */
#include "domain/commissions.hpp"

#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::commissions {
namespace {

struct Entry {
  std::int64_t id = 0, employeeId = 0;
  std::string date;
  std::int64_t amountCents = 0;
  std::string description, status;
  bool paid = false;
  std::string createdAt, updatedAt;
};

const RecordColumns<Entry>& columns() {
  static const RecordColumns<Entry> c = {{"id", &Entry::id},
                                         {"employee_id", &Entry::employeeId},
                                         {"entry_date", &Entry::date},
                                         {"amount_cents", &Entry::amountCents},
                                         {"description", &Entry::description},
                                         {"status", &Entry::status},
                                         {"paid", &Entry::paid},
                                         {"created_at", &Entry::createdAt},
                                         {"updated_at", &Entry::updatedAt}};
  return c;
}

// `approved` is derived from the status, while `paid` is a stored flag of its own, so an approved
// entry can still be unpaid. The date goes out under two keys.
json toJson(const Entry& e) {
  return {{"id", e.id},
          {"employee_id", e.employeeId},
          {"date", e.date},
          {"entry_date", e.date},
          {"amount", money::scaledNumber(e.amountCents, 2)},
          {"description", e.description},
          {"status", e.status},
          {"approved", wire::flag(e.status == "approved", wire::Flag::Boolean)},
          {"paid", wire::flag(e.paid, wire::Flag::Boolean)},
          {"created_at", e.createdAt},
          {"updated_at", e.updatedAt}};
}

// Names the row by id and portfolio, not by employee. The employee match comes from requireUnpaid,
// so that has to run before a write through this reference.
RowRef row(const employees::Employee& e, std::int64_t id) {
  return {"employee_commissions", id, e.portfolioId, "Commission entry not found"};
}

Entry require(soci::session& sql, const employees::Employee& e, std::int64_t id) {
  return requireRow(
      columns().one(sql, " FROM employee_commissions WHERE id = :id AND portfolio_id = :p AND employee_id = :e",
                    {id, e.portfolioId, e.id}),
      "Commission entry not found");
}

// A missing entry ends in the not-found error of require before the paid flag is looked at.
void requireUnpaid(soci::session& sql, const employees::Employee& e, std::int64_t id) {
  if (require(sql, e, id).paid) throw ApiError(409, "This commission has been paid and can no longer be changed.");
}

// Absent fields pass, so create has to test for a missing amount itself. One cent is accepted and
// zero is not; "paid" is refused as a status because payment has its own flag.
void check(const Fields& f) {
  if (f.amountCents && *f.amountCents <= 0) throw invalidField("amount", "The amount must be above zero.");
  if (f.status && *f.status != "pending" && *f.status != "approved")
    throw invalidField("status", "The status must be pending or approved.");
}

std::vector<Entry> entries(soci::session& sql, const employees::Employee& e, const Filter& filter) {
  BoundQuery q;
  // Both date bounds are inclusive, and an empty one adds no condition.
  if (!filter.from.empty()) q.add("entry_date >= :from", {filter.from});
  if (!filter.to.empty()) q.add("entry_date <= :to", {filter.to});
  if (!filter.status.empty()) q.add("status = :s", {filter.status});
  if (filter.unpaidOnly) q.add("paid = 0");
  // Values bind by position: portfolio and employee first, then the filter's in the order its
  // conditions were added. The unpaid condition brings no value, so it shifts nothing.
  SqlValues values = {e.portfolioId, e.id};
  values.insert(values.end(), q.values.begin(), q.values.end());
  return columns().all(sql,
                       " FROM employee_commissions WHERE portfolio_id = :p AND employee_id = :e" + q.where +
                           " ORDER BY entry_date DESC, id DESC",
                       values);
}

}  // namespace

json list(soci::session& sql, const employees::Employee& e, const Filter& filter) {
  json items = json::array();
  for (const auto& entry : entries(sql, e, filter)) items.push_back(toJson(entry));
  return {{"items", items}};
}

json create(soci::session& sql, const employees::Employee& e, const Fields& f) {
  if (!f.amountCents) throw invalidField("amount", "The amount must be above zero.");
  check(f);
  Columns c;
  c.set("portfolio_id", e.portfolioId).set("employee_id", e.id);
  // A missing or blank date becomes today, the first ten characters of the ISO time.
  c.set("entry_date", f.date && !f.date->empty() ? *f.date : nowIso().substr(0, 10));
  c.set("amount_cents", *f.amountCents).set("description", f.description.value_or(""));
  c.set("status", f.status.value_or("pending"));
  return toJson(require(sql, e, insertRecord(sql, "employee_commissions", std::move(c))));
}

json update(soci::session& sql, const employees::Employee& e, std::int64_t id, const Fields& f) {
  requireUnpaid(sql, e, id);
  check(f);
  Columns c;
  c.setIf("amount_cents", f.amountCents).setIf("description", f.description).setIf("status", f.status);
  // A blank date keeps the stored one here, whereas create replaces it with today.
  if (f.date && !f.date->empty()) c.set("entry_date", *f.date);
  applyPatch(sql, row(e, id), c);
  return toJson(require(sql, e, id));
}

json approve(soci::session& sql, const employees::Employee& e, std::int64_t id) {
  requireUnpaid(sql, e, id);
  applyPatch(sql, row(e, id), Columns().set("status", std::string("approved")));
  return toJson(require(sql, e, id));
}

void remove(soci::session& sql, const employees::Employee& e, std::int64_t id) {
  requireUnpaid(sql, e, id);
  deleteRecord(sql, row(e, id));
}

// Adds up the same rows that list returns for this filter. Approved entries of 5000 and 2500 cents
// and a pending one of 1000 give 7500, 1000 and a count of 3. Paid entries are included unless the
// filter leaves them out.
json summary(soci::session& sql, const employees::Employee& e, const Filter& filter) {
  std::int64_t approved = 0, pending = 0, count = 0;
  for (const auto& entry : entries(sql, e, filter)) {
    ++count;
    (entry.status == "approved" ? approved : pending) += entry.amountCents;
  }
  return {{"approved_total", money::scaledNumber(approved, 2)},
          {"pending_total", money::scaledNumber(pending, 2)},
          {"count", count}};
}

}  // namespace vessra::commissions
