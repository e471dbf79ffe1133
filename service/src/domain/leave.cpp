/*
 * Keeps the leave types of a portfolio, works out where each employee stands on them, and takes
 * leave requests from pending to a decision. Amounts are whole hundredths, so 150 is 1.5 days, and
 * dates are YYYY-MM-DD text that sorts by date. The centre is standing(), which joins the accrual
 * rule's figures with sums over the stored requests; accrue(), summary() and the approval check in
 * decide() all build on it. Since used and pending leave are summed anew from the requests each
 * time, a changed status shows in the next standing without any counter to correct.
 */
#include "domain/leave.hpp"

#include <algorithm>

#include "domain/holidays.hpp"
#include "domain/leave_accrual.hpp"
#include "domain/money.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::leave {
namespace {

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
                                             {"updated_at", &LeaveType::updatedAt},
                                             {"accrual_rule", &LeaveType::accrualRule}};
  return c;
}

// A request row joined to its type. The type's name and code are read from leave_types each time,
// so renaming a type also changes how its old requests show.
struct Request {
  std::int64_t id = 0, portfolioId = 0, employeeId = 0, leaveTypeId = 0;
  std::string typeName, code, startDate, endDate, unit;
  // Hundredths of whatever `unit` says: 500 is five days for "day" and five hours for "hour", so
  // totals of different units must not be added.
  std::int64_t total = 0;
  std::string status, reason, createdAt, updatedAt;
};

// The r. and t. prefixes are the aliases set in kRequestFrom, so these columns only work in a
// query that starts with it.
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

// Ends inside an open WHERE: callers append further " AND ..." conditions and pass the portfolio
// id as the first value, ahead of their own.
const char* kRequestFrom =
    " FROM leave_requests r JOIN leave_types t ON t.id = r.leave_type_id WHERE r.portfolio_id = :p";

json number(std::int64_t hundredths) { return money::scaledNumber(hundredths, 2); }
json optionalNumber(const std::optional<std::int64_t>& v) { return v ? number(*v) : json(nullptr); }

// `total_amount` is in the request's own unit, while `total_days` is null for anything but day
// leave, so hours are not mistaken for days.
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

// The portfolio is part of the lookup, so a type belonging to another portfolio fails just like an
// id that does not exist. Callers rely on this as their ownership check.
LeaveType requireType(soci::session& sql, std::int64_t portfolioId, std::int64_t typeId) {
  return requireRow(
      typeColumns().one(sql, " FROM leave_types WHERE id = :id AND portfolio_id = :p", {typeId, portfolioId}),
      "Leave type not found");
}

// Runs a query that selects one integer column. The single slot is reused from row to row, so the
// callback copies its value out each time.
std::vector<std::int64_t> numbers(soci::session& sql, const std::string& text, const SqlValues& values) {
  std::vector<std::int64_t> out;
  std::vector<SqlSlot> into(1);
  into[0].kind = SqlSlot::Kind::Number;
  selectInto(sql, text, values, into, [&] { out.push_back(into[0].number); });
  return out;
}

// Day leave of one type with this status that starts within [from, to].
std::int64_t daysWithin(soci::session& sql, std::int64_t employeeId, std::int64_t typeId, const std::string& from,
                        const std::string& to, const std::string& status) {
  // An empty start means there is no such cycle, so nothing can have been taken in it.
  if (from.empty()) return 0;
  // A request counts in full in the cycle where it starts: five days starting on the last day of a
  // cycle all fall in that cycle and none in the next. Hour leave is left out because its total is
  // not in days.
  return selectNumber(
      sql,
      "SELECT CAST(COALESCE(SUM(total_hundredths), 0) AS BIGINT) FROM leave_requests WHERE employee_id = :e AND "
      "leave_type_id = :t AND unit = 'day' AND status = :s AND start_date >= :f AND start_date <= :to",
      {employeeId, typeId, status, from, to});
}

Employment employmentOf(const employees::Employee& e) {
  // The working pattern is the one fact of the days worked; the older count stands in for it.
  const auto days = e.workingDays.empty() ? e.workDaysPerWeek : static_cast<std::int64_t>(e.workingDays.size());
  return {e.startDate, e.endDate, days, e.salaryType == "hourly"};
}

// A stored rule name that is not recognised falls back to yearly here; checkRule refuses such
// names on input.
AccrualRule ruleOf(const LeaveType& t) { return accrualRuleNamed(t.accrualRule).value_or(AccrualRule::Yearly); }

void checkRule(const std::optional<std::string>& rule) {
  if (rule && !accrualRuleNamed(*rule))
    throw invalidField("accrual_rule", "The accrual rule is one of annual, sick, family and yearly.");
}

// The statutory rule a new type's code or name points to, as the upgrade read existing types.
std::string ruleByName(std::string code, std::string name) {
  // Both strings are by-value copies, so lowering them leaves the caller's text alone. The cast to
  // unsigned char is needed because tolower is undefined for negative char values.
  for (auto* text : {&code, &name})
    for (auto& ch : *text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The tests run in order and the first match wins: code "SL" with the name "Annual sick leave"
  // gives annual. rfind(..., 0) == 0 is a prefix test, so a name merely containing the word does
  // not match.
  if (code == "al" || name.rfind("annual", 0) == 0) return "annual";
  if (code == "sl" || name.rfind("sick", 0) == 0) return "sick";
  if (code == "frl" || code == "fr" || name.rfind("family", 0) == 0) return "family";
  return "yearly";
}

// Balances go out as text, whereas requests and types send their amounts through number().
std::string daysText(std::int64_t hundredths) { return money::formatScaled(hundredths, 2); }

// The outer optional says whether the field was sent and the inner one whether it holds a value.
// Not sent and sent as null both pass; a value must lie within 0 to 36600 hundredths. standing()
// needs the carry-over limit never to be negative, as it is the upper bound of a clamp from 0.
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
          {"accrual_rule", t.accrualRule},
          {"created_at", t.createdAt},
          {"updated_at", t.updatedAt}};
}

json listTypes(soci::session& sql, std::int64_t portfolioId, const std::string& search,
               const std::optional<paging::Page>& page) {
  BoundQuery q;
  q.search({"name", "code", "description"}, search);
  // The portfolio id comes first because its placeholder stands before the search conditions in
  // the text built below.
  SqlValues values = {portfolioId};
  values.insert(values.end(), q.values.begin(), q.values.end());
  const std::string from = " FROM leave_types WHERE portfolio_id = :p" + q.where;
  // Counted with the same FROM and WHERE as the rows, so the total matches the search. Without a
  // requested page, the count also sizes the single page that holds everything.
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  // The id breaks ties between equal names, so a row cannot move between pages from one query to
  // the next.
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
  checkRule(f.accrualRule);
  Columns c;
  // A rule that was sent wins; otherwise it is taken from the code or name, so code "AL" alone
  // gives annual.
  c.set("accrual_rule", f.accrualRule.value_or(ruleByName(f.code.value_or(""), *f.name)));
  c.set("portfolio_id", portfolioId).set("name", *f.name).set("code", f.code.value_or(""));
  // Not sent and sent as null both store NULL here; in updateType they differ.
  c.set("days_per_year_hundredths", f.daysPerYear ? nullable(*f.daysPerYear) : SqlValue(nullptr));
  c.set("carry_over_limit_hundredths", f.carryOverLimit ? nullable(*f.carryOverLimit) : SqlValue(nullptr));
  c.set("description", f.description.value_or("")).set("is_active", f.isActive.value_or(true));
  return requireType(sql, portfolioId, insertRecord(sql, "leave_types", std::move(c)));
}

LeaveType updateType(soci::session& sql, std::int64_t portfolioId, std::int64_t typeId, const TypeFields& f) {
  requireType(sql, portfolioId, typeId);
  if (f.name && f.name->empty()) throw invalidField("name", "The name field is required.");
  checkDays(f.daysPerYear, "days_per_year");
  checkDays(f.carryOverLimit, "carry_over_limit");
  checkRule(f.accrualRule);
  Columns c;
  // Changes only when sent: renaming a type or changing its code does not work the rule out again.
  c.setIf("accrual_rule", f.accrualRule);
  c.setIf("name", f.name).setIf("code", f.code).setIf("description", f.description).setIf("is_active", f.isActive);
  // A field that was not sent keeps its stored value, while one sent as null clears the column.
  if (f.daysPerYear) c.set("days_per_year_hundredths", nullable(*f.daysPerYear));
  if (f.carryOverLimit) c.set("carry_over_limit_hundredths", nullable(*f.carryOverLimit));
  applyPatch(sql, {"leave_types", typeId, portfolioId, "Leave type not found"}, c);
  return requireType(sql, portfolioId, typeId);
}

void removeType(soci::session& sql, std::int64_t portfolioId, std::int64_t typeId) {
  requireType(sql, portfolioId, typeId);
  // Requests of any status count, cancelled and rejected ones too, since kRequestFrom joins the
  // type and would drop them from every list if it were gone.
  if (selectNumber(sql, "SELECT COUNT(*) FROM leave_requests WHERE leave_type_id = :t", {typeId}) > 0)
    throw ApiError(409, "Leave has been requested under this type: mark it inactive instead.");
  // Balances can be worked out again from the rule and the requests, so they go with the type.
  // They go first, leaving no row that names a deleted type.
  execute(sql, "DELETE FROM leave_balances WHERE leave_type_id = :t AND portfolio_id = :p", {typeId, portfolioId});
  deleteRecord(sql, {"leave_types", typeId, portfolioId, "Leave type not found"});
}

// The type's portfolio if the user is a member of it; empty when the type does not exist or the
// user does not belong there.
std::vector<std::int64_t> portfoliosOfType(soci::session& sql, std::int64_t userId, std::int64_t typeId) {
  return numbers(sql,
                 "SELECT t.portfolio_id FROM leave_types t JOIN portfolio_members m ON m.portfolio_id = t.portfolio_id "
                 "WHERE t.id = :id AND m.user_id = :u",
                 {typeId, userId});
}

std::vector<std::int64_t> portfoliosOfUser(soci::session& sql, std::int64_t userId) {
  return numbers(sql, "SELECT portfolio_id FROM portfolio_members WHERE user_id = :u", {userId});
}

// Works out one employee's position on one type as of a date, without reading leave_balances. The
// rule gives the cycle's dates and the days earned; the requests starting in that cycle give used
// and pending.
Standing standing(soci::session& sql, const employees::Employee& e, const LeaveType& t, const std::string& asOf) {
  const AccrualRule rule = ruleOf(t);
  // Calls the overload that applies the rule, not the one below that writes balances. A type
  // without days per year passes 0.
  Accrual a = leave::accrue(rule, employmentOf(e), asOf, t.daysPerYear.value_or(0));
  Standing s;
  s.cycleStart = a.cycleStart, s.cycleEnd = a.cycleEnd, s.earned = a.earned;
  s.used = daysWithin(sql, e.id, t.id, a.cycleStart, a.cycleEnd, "approved");
  s.pending = daysWithin(sql, e.id, t.id, a.cycleStart, a.cycleEnd, "pending");
  if ((rule == AccrualRule::Annual || rule == AccrualRule::Yearly) && !a.previousStart.empty()) {
    // What was left of the previous cycle, held between 0 and the limit. With 1500 earned, 900
    // taken and a limit of 500, 600 are left and 500 carry over. An overdrawn cycle carries 0
    // rather than a debt, and a type without a limit carries nothing.
    std::int64_t left = a.previousEarned - daysWithin(sql, e.id, t.id, a.previousStart, a.previousEnd, "approved");
    s.carried = std::clamp<std::int64_t>(left, 0, t.carryOverLimit.value_or(0));
  }
  return s;
}

// Writes a balance row for each current employee and active type, and returns how many were
// written: 10 employees already started and 4 types give 40.
std::int64_t accrue(soci::session& sql, std::int64_t portfolioId, const std::string& asOf) {
  auto date = holidays::parse(asOf);
  if (!date) throw invalidField("as_of", "The date must be written YYYY-MM-DD.");
  const std::int64_t year = date->year;
  auto types = typeColumns().all(sql, " FROM leave_types WHERE portfolio_id = :p AND is_active = 1", {portfolioId});
  std::int64_t written = 0;
  for (const auto& e : employees::currentStaff(sql, portfolioId)) {
    auto start = holidays::parse(e.startDate);
    // Someone starting on the date itself is included, and so is an employee whose start date
    // cannot be parsed.
    if (start && *start > *date) continue;  // not yet employed
    for (const auto& t : types) {
      Standing s = standing(sql, e, t, asOf);
      // Deleting before inserting keeps one row per employee, type and year, so a second run in
      // the same year replaces the figures instead of adding to them. The year is the calendar
      // year of `asOf`, even where the leave cycle spans two.
      execute(sql, "DELETE FROM leave_balances WHERE employee_id = :e AND leave_type_id = :t AND year = :y",
              {e.id, t.id, year});
      insertRecord(sql, "leave_balances",
                   Columns()
                       .set("portfolio_id", portfolioId)
                       .set("employee_id", e.id)
                       .set("leave_type_id", t.id)
                       .set("year", year)
                       .set("allocated_hundredths", s.earned)
                       .set("carried_hundredths", s.carried)
                       .set("last_accrual_date", asOf));
      ++written;
    }
  }
  return written;
}

// `asOf` must begin with a four-digit year, because the reply's year is read from its first four
// characters.
json summary(soci::session& sql, const employees::Employee& e, const std::string& asOf) {
  auto types = typeColumns().all(sql, " FROM leave_types WHERE portfolio_id = :p ORDER BY name, id", {e.portfolioId});
  json balances = json::array();
  std::int64_t allocated = 0, used = 0, pending = 0, carried = 0;
  for (const auto& t : types) {
    Standing s = standing(sql, e, t, asOf);
    // An inactive type still shows while leave was used or is pending in its current cycle. A
    // skipped type is left out of the totals too, so they match the rows listed.
    if (!t.isActive && s.used == 0 && s.pending == 0) continue;
    balances.push_back({{"leave_type_id", t.id},
                        {"name", t.name},
                        {"code", t.code},
                        {"unit", "day"},
                        {"accrual_rule", t.accrualRule},
                        {"cycle_start", s.cycleStart},
                        {"cycle_end", s.cycleEnd},
                        {"allocated", daysText(s.earned)},
                        {"used", daysText(s.used)},
                        {"pending", daysText(s.pending)},
                        {"carried_forward", daysText(s.carried)},
                        {"available", daysText(s.available())}});
    allocated += s.earned, used += s.used, pending += s.pending, carried += s.carried;
  }
  return {{"balances", balances},
          {"year", std::stoi(asOf.substr(0, 4))},
          {"as_of", asOf},
          {"summary",
           {{"allocated", daysText(allocated)},
            {"used", daysText(used)},
            {"pending", daysText(pending)},
            {"carried_forward", daysText(carried)},
            {"last_accrual_date", asOf}}}};
}

json listRequests(soci::session& sql, const employees::Employee& e) {
  json items = json::array();
  for (const auto& r : requestColumns().all(
           sql, std::string(kRequestFrom) + " AND r.employee_id = :e ORDER BY r.start_date DESC, r.id DESC",
           {e.portfolioId, e.id}))
    items.push_back(toJson(r));
  return {{"items", items}, {"requests", items}};
}

json createRequest(soci::session& sql, const employees::Employee& e, const RequestFields& f) {
  LeaveType type = requireType(sql, e.portfolioId, f.leaveTypeId);
  if (!type.isActive) throw invalidField("leave_type_id", "This leave type is not active.");
  // Parsed for checking and counting only; the text as sent is what gets stored and compared.
  auto start = holidays::parse(f.startDate), end = holidays::parse(f.endDate);
  if (!start) throw invalidField("start_date", "The start date field is required.");
  if (!end) throw invalidField("end_date", "The end date field is required.");
  if (*end < *start) throw invalidField("end_date", "The end date cannot be before the start date.");
  if (holidays::daysBetween(*start, *end) > 366) throw invalidField("end_date", "A request may span at most a year.");
  // Only working days are charged: Monday to Friday without a public holiday gives 5, stored as
  // 500.
  int working = holidays::workingDays(*start, *end);
  if (working == 0)
    throw invalidField("end_date", "These dates hold no working days (weekends and public holidays are not counted).");
  std::int64_t total = std::int64_t{working} * 100;
  if (f.unit == "hour") {
    if (!f.hours || *f.hours <= 0) throw invalidField("total_amount", "Enter the number of hours, above zero.");
    // `hours` is in hundredths as well, so five working days (500) allow at most 12000, which is
    // 120 hours.
    if (*f.hours > total * 24) throw invalidField("total_amount", "More hours than the dates hold.");
    total = *f.hours;
  }
  // Both ends are inclusive: leave from the 10th to the 12th clashes with a request from the 12th
  // to the 14th. Rejected and cancelled requests do not block, but hour leave does, even for a
  // different type. The values follow the order of the placeholders, so the end date comes before
  // the start.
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
  return toJson(*requestColumns().one(sql, std::string(kRequestFrom) + " AND r.id = :id", {e.portfolioId, id}));
}

json decide(soci::session& sql, std::int64_t portfolioId, std::int64_t requestId, Decision decision,
            bool beyondBalanceConfirmed) {
  const std::string select = std::string(kRequestFrom) + " AND r.id = :id";
  Request r = requireRow(requestColumns().one(sql, select, {portfolioId, requestId}), "Leave request not found");
  std::string next = decision == Decision::Approve  ? "approved"
                     : decision == Decision::Reject ? "rejected"
                                                    : "cancelled";
  // Approving and rejecting need a pending request. Cancelling works from any other status,
  // approved included, and the days then drop out of the used sum.
  bool allowed = decision == Decision::Cancel ? r.status != "cancelled" : r.status == "pending";
  if (!allowed) throw ApiError(409, "This request is " + r.status + " and cannot be " + next + ".");
  if (decision == Decision::Approve && r.unit == "day" && !beyondBalanceConfirmed) {
    // Measured at the leave's first day rather than today, so days that accrue before it starts
    // count. Hour leave skips this check, as balances are held in days.
    Standing s = standing(sql, employees::require(sql, portfolioId, r.employeeId),
                          requireType(sql, portfolioId, r.leaveTypeId), r.startDate);
    // Taking exactly what is available passes; 500 against 450 is refused with a 409. The message
    // shows a negative balance as 0 while the attached data keeps the real figure. Repeating the
    // call with `beyondBalanceConfirmed` set skips the check.
    if (r.total > s.available())
      throw ApiError(409,
                     "This request takes " + daysText(r.total) + " days of " + r.typeName + " but only " +
                         daysText(std::max<std::int64_t>(s.available(), 0)) +
                         " are available by its first day. Approve it anyway?",
                     {{"beyond_balance", {{"available", daysText(s.available())}, {"requested", daysText(r.total)}}}});
  }
  applyPatch(sql, {"leave_requests", requestId, portfolioId, "Leave request not found"}, Columns().set("status", next));
  return toJson(*requestColumns().one(sql, select, {portfolioId, requestId}));
}

}  // namespace vessra::leave
