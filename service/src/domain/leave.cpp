/*
 * Keeps leave types, yearly balances and leave requests, with amounts held as integer hundredths
 * and turned into decimals only for JSON. accrue writes the balance rows from each type's yearly
 * days, createRequest stores pending requests and decide moves their status. Used and pending days
 * are not stored with a balance: daysIn sums them from the requests on every read, so a decision
 * changes the figures without touching leave_balances. accrue takes the carry-over from the
 * previous year's row, so that year must be accrued to its end first.
 */
#include "domain/leave.hpp"

#include <algorithm>

#include "domain/holidays.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::leave {
namespace {

// Built once on first use. Callers pass text starting at FROM, so the select list comes from this
// table and a new LeaveType field that is to be loaded needs an entry here.
const RecordColumns<LeaveType>& typeColumns() {
  static const RecordColumns<LeaveType> c = {{"id", &LeaveType::id},
                                             {"portfolio_id", &LeaveType::portfolioId},
                                             {"name", &LeaveType::name},
                                             {"code", &LeaveType::code},
                                             {"days_per_year_hundredths", &LeaveType::daysPerYear},
                                             {"carry_over_limit_hundredths", &LeaveType::carryOverLimit},
                                             {"description", &LeaveType::description},
                                             {"is_active", &LeaveType::isActive},
                                             {"created_at", &LeaveType::createdAt},
                                             {"updated_at", &LeaveType::updatedAt}};
  return c;
}

// A request joined with its type's name and code. The total is in hundredths of the unit: 250 is
// 2.5 days or 2.5 hours.
struct Request {
  std::int64_t id = 0, portfolioId = 0, employeeId = 0, leaveTypeId = 0;
  std::string typeName, code, startDate, endDate, unit;
  std::int64_t total = 0;
  std::string status, reason, createdAt, updatedAt;
};

// The r. and t. prefixes match the aliases in kRequestFrom. They are required because both tables
// have id, portfolio_id and the timestamps.
const RecordColumns<Request>& requestColumns() {
  static const RecordColumns<Request> c = {{"r.id", &Request::id},
                                           {"r.portfolio_id", &Request::portfolioId},
                                           {"r.employee_id", &Request::employeeId},
                                           {"r.leave_type_id", &Request::leaveTypeId},
                                           {"t.name", &Request::typeName},
                                           {"t.code", &Request::code},
                                           {"r.start_date", &Request::startDate},
                                           {"r.end_date", &Request::endDate},
                                           {"r.unit", &Request::unit},
                                           {"r.total_hundredths", &Request::total},
                                           {"r.status", &Request::status},
                                           {"r.reason", &Request::reason},
                                           {"r.created_at", &Request::createdAt},
                                           {"r.updated_at", &Request::updatedAt}};
  return c;
}

// Ends inside the WHERE so that callers can append further AND conditions. Values are bound in
// placeholder order, so the portfolio id must come first in the list.
const char* kRequestFrom =
    " FROM leave_requests r JOIN leave_types t ON t.id = r.leave_type_id WHERE r.portfolio_id = :p";

json number(std::int64_t hundredths) { return money::scaledNumber(hundredths, 2); }
json optionalNumber(const std::optional<std::int64_t>& v) { return v ? number(*v) : json(nullptr); }

// total_days is null for hour requests, so hours cannot be read as days; total_amount carries the
// figure in whichever unit applies.
json toJson(const Request& r) {
  return {{"id", r.id},
          {"portfolio_id", r.portfolioId},
          {"employee_id", r.employeeId},
          {"leave_type_id", r.leaveTypeId},
          {"name", r.typeName},
          {"type_name", r.typeName},
          {"code", r.code},
          {"start_date", r.startDate},
          {"end_date", r.endDate},
          {"unit", r.unit},
          {"total_days", r.unit == "day" ? number(r.total) : json(nullptr)},
          {"total_amount", number(r.total)},
          {"status", r.status},
          {"reason", r.reason},
          {"created_at", r.createdAt},
          {"updated_at", r.updatedAt}};
}

// Matching on the portfolio as well makes a type of another portfolio look the same as one that
// does not exist. createType and updateType also use it to read back what they stored.
LeaveType requireType(soci::session& sql, std::int64_t portfolioId, std::int64_t typeId) {
  return requireRow(
      typeColumns().one(sql, " FROM leave_types WHERE id = :id AND portfolio_id = :p", {typeId, portfolioId}),
      "Leave type not found");
}

// The single slot is overwritten for each row, so the callback copies the number out at once.
std::vector<std::int64_t> numbers(soci::session& sql, const std::string& text, const SqlValues& values) {
  std::vector<std::int64_t> out;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql, text, values, into, [&] { out.push_back(into[0].number); });
  return out;
}

// Works on dates stored as YYYY-MM-DD text: 2025 gives "2025-%".
std::string yearPattern(int year) { return std::to_string(year) + "-%"; }

// Approved (or pending) day leave of one type taken in a calendar year, by start date.
std::int64_t daysIn(soci::session& sql, std::int64_t employeeId, std::int64_t typeId, int year,
                    const std::string& status) {
  // The whole request counts in the year it starts: leave from 2024-12-30 to 2025-01-03 belongs
  // entirely to 2024. Hour requests are left out because they are not converted to days. COALESCE
  // turns the null sum of no rows into 0.
  return selectNumber(
      sql,
      "SELECT CAST(COALESCE(SUM(total_hundredths), 0) AS BIGINT) FROM leave_requests WHERE employee_id = :e AND "
      "leave_type_id = :t AND unit = 'day' AND status = :s AND start_date LIKE :y",
      {employeeId, typeId, status, yearPattern(year)});
}

// found tells a missing row from one that holds zeros; accrue picks insert or update by it.
struct Balance {
  std::int64_t allocated = 0, carried = 0;
  std::string lastAccrual;
  bool found = false;
};

// With no matching row the callback never runs and the zero defaults are returned with found
// false.
Balance balanceOf(soci::session& sql, std::int64_t employeeId, std::int64_t typeId, int year) {
  Balance b;
  std::vector<SqlSlot> into(3);
  into[0].kind = into[1].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT allocated_hundredths, carried_hundredths, last_accrual_date FROM leave_balances "
             "WHERE employee_id = :e AND leave_type_id = :t AND year = :y",
             {employeeId, typeId, std::int64_t{year}}, into, [&] {
               // Filled by position, so this order must follow both the select list and the
               // members of Balance.
               b = {into[0].number, into[1].number, into[2].text, true};
             });
  return b;
}

// The outer optional is empty when the field was not sent, the inner one when it was sent as null;
// both pass. The bound is in hundredths, so 36600 is 366 days.
void checkDays(const std::optional<std::optional<std::int64_t>>& v, const char* field) {
  if (v && *v && (**v < 0 || **v > 36600)) throw invalidField(field, "Enter a number of days between 0 and 366.");
}

}  // namespace

json toJson(const LeaveType& t) {
  return {{"id", t.id},
          {"portfolio_id", t.portfolioId},
          {"name", t.name},
          {"code", t.code},
          {"days_per_year", optionalNumber(t.daysPerYear)},
          {"carry_over_limit", optionalNumber(t.carryOverLimit)},
          {"carry_forward_limit", optionalNumber(t.carryOverLimit)},
          {"description", t.description},
          {"is_active", wire::flag(t.isActive, wire::Flag::Boolean)},
          {"created_at", t.createdAt},
          {"updated_at", t.updatedAt}};
}

json listTypes(soci::session& sql, std::int64_t portfolioId, const std::string& search,
               const std::optional<paging::Page>& page) {
  BoundQuery q;
  q.search({"name", "code", "description"}, search);
  // The portfolio id goes before the search values because its placeholder comes first in the
  // text. The count and the page share the same FROM text and values, so the total always fits the
  // filter.
  SqlValues values = {portfolioId};
  values.insert(values.end(), q.values.begin(), q.values.end());
  const std::string from = " FROM leave_types WHERE portfolio_id = :p" + q.where;
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  // The id settles the order of equal names, so a row is not repeated or skipped between pages.
  std::string rest = from + " ORDER BY name, id";
  paging::Page p = page.value_or(paging::everything(total));
  // Both numbers come from paging::read as validated integers.
  if (page) rest += " LIMIT " + std::to_string(p.perPage) + " OFFSET " + std::to_string(p.offset());
  json reply = wire::listReply("items", typeColumns().all(sql, rest, values), p, total);
  reply["leave_types"] = reply["items"];
  return reply;
}

LeaveType createType(soci::session& sql, std::int64_t portfolioId, const TypeFields& f) {
  if (!f.name || f.name->empty()) throw invalidField("name", "The name field is required.");
  checkDays(f.daysPerYear, "days_per_year");
  checkDays(f.carryOverLimit, "carry_over_limit");
  Columns c;
  c.set("portfolio_id", portfolioId).set("name", *f.name).set("code", f.code.value_or(""));
  // A field not sent and one sent as null both store NULL. accrue passes over a type without days
  // per year and treats a missing carry-over limit as 0.
  c.set("days_per_year_hundredths", f.daysPerYear ? nullable(*f.daysPerYear) : SqlValue(nullptr));
  c.set("carry_over_limit_hundredths", f.carryOverLimit ? nullable(*f.carryOverLimit) : SqlValue(nullptr));
  c.set("description", f.description.value_or("")).set("is_active", f.isActive.value_or(true));
  return requireType(sql, portfolioId, insertRecord(sql, "leave_types", std::move(c)));
}

// Fields not sent keep their stored value. The first lookup makes an unknown type answer "not
// found" before any field is checked. Balances already written change only at the next accrue.
LeaveType updateType(soci::session& sql, std::int64_t portfolioId, std::int64_t typeId, const TypeFields& f) {
  requireType(sql, portfolioId, typeId);
  if (f.name && f.name->empty()) throw invalidField("name", "The name field is required.");
  checkDays(f.daysPerYear, "days_per_year");
  checkDays(f.carryOverLimit, "carry_over_limit");
  Columns c;
  c.setIf("name", f.name).setIf("code", f.code).setIf("description", f.description).setIf("is_active", f.isActive);
  // A null sent on purpose passes this test and clears the column, unlike a field left out.
  if (f.daysPerYear) c.set("days_per_year_hundredths", nullable(*f.daysPerYear));
  if (f.carryOverLimit) c.set("carry_over_limit_hundredths", nullable(*f.carryOverLimit));
  applyPatch(sql, {"leave_types", typeId, portfolioId, "Leave type not found"}, c);
  return requireType(sql, portfolioId, typeId);
}

void removeType(soci::session& sql, std::int64_t portfolioId, std::int64_t typeId) {
  requireType(sql, portfolioId, typeId);
  // Requests of any status count, including rejected and cancelled ones, since kRequestFrom joins
  // each request to its type and would drop it from lists once the type was gone.
  if (selectNumber(sql, "SELECT COUNT(*) FROM leave_requests WHERE leave_type_id = :t", {typeId}) > 0)
    throw ApiError(409, "Leave has been requested under this type: mark it inactive instead.");
  // Balances go before the type, so no balance row is left pointing at a deleted type.
  execute(sql, "DELETE FROM leave_balances WHERE leave_type_id = :t AND portfolio_id = :p", {typeId, portfolioId});
  deleteRecord(sql, {"leave_types", typeId, portfolioId, "Leave type not found"});
}

// An empty result means either that the type does not exist or that the user is not a member of
// its portfolio.
std::vector<std::int64_t> portfoliosOfType(soci::session& sql, std::int64_t userId, std::int64_t typeId) {
  return numbers(sql,
                 "SELECT t.portfolio_id FROM leave_types t JOIN portfolio_members m ON m.portfolio_id = t.portfolio_id "
                 "WHERE t.id = :id AND m.user_id = :u",
                 {typeId, userId});
}

std::vector<std::int64_t> portfoliosOfUser(soci::session& sql, std::int64_t userId) {
  return numbers(sql, "SELECT portfolio_id FROM portfolio_members WHERE user_id = :u", {userId});
}

// Sets the year's allocation to everything earned up to asOf instead of adding to it, so a repeat
// with the same date and data gives the same balances, and an earlier date lowers them. Returns
// the number of balance rows inserted or updated.
std::int64_t accrue(soci::session& sql, std::int64_t portfolioId, const std::string& asOf) {
  auto date = holidays::parse(asOf);
  if (!date) throw invalidField("as_of", "The date must be written YYYY-MM-DD.");
  const int year = date->year;
  // The IS NOT NULL condition is what allows daysPerYear to be dereferenced in the loop below.
  auto types = typeColumns().all(
      sql, " FROM leave_types WHERE portfolio_id = :p AND is_active = 1 AND days_per_year_hundredths IS NOT NULL",
      {portfolioId});
  // ids and starts are parallel: the same index is the same employee. They are filled completely
  // before the loop runs its own statements.
  std::vector<std::int64_t> ids;
  std::vector<std::string> starts;
  std::vector<SqlSlot> into(2);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql, "SELECT id, start_date FROM employees WHERE portfolio_id = :p AND status <> 'terminated'",
             {portfolioId}, into, [&] {
               ids.push_back(into[0].number);
               starts.push_back(into[1].text);
             });
  std::int64_t written = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // A start date that does not parse is treated like one in an earlier year: months count from
    // January.
    auto start = holidays::parse(starts[i]);
    if (start && *start > *date) continue;  // not yet employed
    int firstMonth = start && start->year == year ? start->month : 1;
    // The first and the current month both count whole: a start on 2025-03-20 with asOf 2025-06-10
    // gives 6 - 3 + 1 = 4. Later starters were skipped above, so the result is at least 1.
    std::int64_t months = date->month - firstMonth + 1;
    for (const auto& t : types) {
      // Adding 6, half the divisor, does the rounding: 2000 (20 days) for one month is 2006 / 12 =
      // 167, or 1.67 days.
      std::int64_t allocated = (*t.daysPerYear * months + 6) / 12;  // to the hundredth, half up
      Balance previous = balanceOf(sql, ids[i], t.id, year - 1);
      // Only approved leave reduces what is left; pending requests do not. Leave approved later
      // for the previous year reaches the carry-over at the next accrue.
      std::int64_t left = previous.allocated + previous.carried - daysIn(sql, ids[i], t.id, year - 1, "approved");
      // With 1500 allocated, 200 carried and 1200 used, 500 is left, and a limit of 300 carries
      // 300. An overdrawn year carries 0, as does a type without a limit. std::clamp needs a limit
      // of at least 0, which checkDays ensures when types are saved.
      std::int64_t carried = previous.found ? std::clamp<std::int64_t>(left, 0, t.carryOverLimit.value_or(0)) : 0;
      Balance current = balanceOf(sql, ids[i], t.id, year);
      // Updating a row that is already there keeps one row per employee, type and year across
      // repeated runs.
      if (current.found) {
        execute(sql,
                "UPDATE leave_balances SET allocated_hundredths = :a, carried_hundredths = :c, last_accrual_date = :d, "
                "updated_at = :u WHERE employee_id = :e AND leave_type_id = :t AND year = :y",
                {allocated, carried, asOf, nowIso(), ids[i], t.id, std::int64_t{year}});
      } else {
        insertRecord(sql, "leave_balances",
                     Columns()
                         .set("portfolio_id", portfolioId)
                         .set("employee_id", ids[i])
                         .set("leave_type_id", t.id)
                         .set("year", std::int64_t{year})
                         .set("allocated_hundredths", allocated)
                         .set("carried_hundredths", carried)
                         .set("last_accrual_date", asOf));
      }
      ++written;
    }
  }
  return written;
}

// Types without a balance row still appear, with zero allocation, as long as they are active.
json summary(soci::session& sql, const employees::Employee& e, int year) {
  auto types = typeColumns().all(sql, " FROM leave_types WHERE portfolio_id = :p ORDER BY name, id", {e.portfolioId});
  json balances = json::array();
  std::int64_t allocated = 0, used = 0, pending = 0, carried = 0;
  std::string lastAccrual;
  for (const auto& t : types) {
    Balance b = balanceOf(sql, e.id, t.id, year);
    std::int64_t u = daysIn(sql, e.id, t.id, year, "approved");
    std::int64_t p = daysIn(sql, e.id, t.id, year, "pending");
    // An inactive type stays visible in years where it has a balance or day leave, so past figures
    // do not vanish when a type is switched off.
    if (!t.isActive && !b.found && u == 0 && p == 0) continue;
    // Pending days are shown but not taken off: 1000 allocated, 200 carried, 300 used and 200
    // pending leaves 900, or 9 days, available. The figure goes below zero when more was approved
    // than allocated and carried.
    balances.push_back({{"leave_type_id", t.id},
                        {"name", t.name},
                        {"code", t.code},
                        {"unit", "day"},
                        {"allocated", number(b.allocated)},
                        {"used", number(u)},
                        {"pending", number(p)},
                        {"carried_forward", number(b.carried)},
                        {"available", number(b.allocated + b.carried - u)}});
    allocated += b.allocated, used += u, pending += p, carried += b.carried;
    // YYYY-MM-DD text sorts in date order, so the larger string is the later date; the empty
    // string sorts first and survives only if no type has accrued.
    lastAccrual = std::max(lastAccrual, b.lastAccrual);
  }
  return {{"balances", balances},
          {"year", year},
          {"summary",
           {{"allocated", number(allocated)},
            {"used", number(used)},
            {"pending", number(pending)},
            {"carried_forward", number(carried)},
            {"last_accrual_date", lastAccrual.empty() ? json(nullptr) : json(lastAccrual)}}}};
}

json listRequests(soci::session& sql, const employees::Employee& e) {
  json items = json::array();
  for (const auto& r : requestColumns().all(
           sql, std::string(kRequestFrom) + " AND r.employee_id = :e ORDER BY r.start_date DESC, r.id DESC",
           {e.portfolioId, e.id}))
    items.push_back(toJson(r));
  return {{"items", items}, {"requests", items}};
}

// Checks run from the type through the dates and hours to the overlap query, and the first failure
// throws, so nothing is inserted unless all pass.
json createRequest(soci::session& sql, const employees::Employee& e, const RequestFields& f) {
  LeaveType type = requireType(sql, e.portfolioId, f.leaveTypeId);
  if (!type.isActive) throw invalidField("leave_type_id", "This leave type is not active.");
  auto start = holidays::parse(f.startDate), end = holidays::parse(f.endDate);
  if (!start) throw invalidField("start_date", "The start date field is required.");
  if (!end) throw invalidField("end_date", "The end date field is required.");
  if (*end < *start) throw invalidField("end_date", "The end date cannot be before the start date.");
  if (holidays::daysBetween(*start, *end) > 366) throw invalidField("end_date", "A request may span at most a year.");
  int working = holidays::workingDays(*start, *end);
  if (working == 0)
    throw invalidField("end_date", "These dates hold no working days (weekends and public holidays are not counted).");
  // The day total is computed here, not taken from the request: five working days give 500.
  std::int64_t total = std::int64_t{working} * 100;
  if (f.unit == "hour") {
    if (!f.hours || *f.hours <= 0) throw invalidField("total_amount", "Enter the number of hours, above zero.");
    // Both sides are in hundredths: two working days are 200, so the ceiling is 4800, or 48 hours.
    if (*f.hours > total * 24) throw invalidField("total_amount", "More hours than the dates hold.");
    total = *f.hours;
  }
  // Two ranges overlap when each starts no later than the other ends, so sharing one day is
  // enough: the 10th to 12th collides with the 12th to 14th. Leave of any type or unit blocks the
  // dates, while rejected and cancelled requests free them. The end date is bound before the start
  // date, as in the text.
  if (selectNumber(sql,
                   "SELECT COUNT(*) FROM leave_requests WHERE employee_id = :e AND status IN ('pending', 'approved') "
                   "AND start_date <= :end AND end_date >= :start",
                   {e.id, f.endDate, f.startDate}) > 0)
    throw ApiError(409, "These dates overlap leave already requested or approved.");
  auto id = insertRecord(sql, "leave_requests",
                         Columns()
                             .set("portfolio_id", e.portfolioId)
                             .set("employee_id", e.id)
                             .set("leave_type_id", type.id)
                             .set("start_date", f.startDate)
                             .set("end_date", f.endDate)
                             .set("unit", f.unit)
                             .set("total_hundredths", total)
                             .set("status", std::string("pending"))
                             .set("reason", f.reason));
  // Read back through the join because the reply needs the type's name and code, which the insert
  // does not return.
  return toJson(*requestColumns().one(sql, std::string(kRequestFrom) + " AND r.id = :id", {e.portfolioId, id}));
}

// Returns the request as stored after the change; one from another portfolio is reported as not
// found.
json decide(soci::session& sql, std::int64_t portfolioId, std::int64_t requestId, Decision decision) {
  const std::string select = std::string(kRequestFrom) + " AND r.id = :id";
  Request r = requireRow(requestColumns().one(sql, select, {portfolioId, requestId}), "Leave request not found");
  std::string next = decision == Decision::Approve  ? "approved"
                     : decision == Decision::Reject ? "rejected"
                                                    : "cancelled";
  // Approve and reject need a pending request, so neither can reverse the other. Cancel works from
  // every status but cancelled; cancelling approved leave gives the days back, because daysIn then
  // no longer counts them.
  bool allowed = decision == Decision::Cancel ? r.status != "cancelled" : r.status == "pending";
  if (!allowed) throw ApiError(409, "This request is " + r.status + " and cannot be " + next + ".");
  applyPatch(sql, {"leave_requests", requestId, portfolioId, "Leave request not found"}, Columns().set("status", next));
  return toJson(*requestColumns().one(sql, select, {portfolioId, requestId}));
}

}  // namespace vessra::leave
