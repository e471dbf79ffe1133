/*
 * Writes audit rows and reads them back as two paged logs. record() does the insert; account() and
 * business() only fill an Event for it. list() reads audit_events and ledger_audit as one trail of
 * a portfolio, while accountLog() reads audit_events alone and keeps to category "account". Each
 * reader builds its FROM and WHERE text and its value list once and uses them twice, for the total
 * and for the page, so both always answer the same filter.
 */
#include "domain/audit_events.hpp"

#include "core/calendar.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"

namespace vessra::audit_events {
namespace {

// One row of the joined trail. The two tables number their rows separately, so an id is unique
// only together with its source.
struct Row {
  std::int64_t id = 0;
  std::string source, category, recordType, recordId, action;
  std::optional<std::int64_t> userId;
  std::string userName;
  std::optional<std::string> before, after;
  std::string createdAt;
};

// The names resolve against the derived tables t and u of kBothTrails. u gives its own key out as
// "uid", which keeps a bare "id" unambiguous; a new column must be named by both halves of the
// UNION, in the same position.
const RecordColumns<Row>& columns() {
  static const RecordColumns<Row> c = {{"id", &Row::id},
                                       {"source", &Row::source},
                                       {"category", &Row::category},
                                       {"record_type", &Row::recordType},
                                       {"record_id", &Row::recordId},
                                       {"action", &Row::action},
                                       {"user_id", &Row::userId},
                                       {"user_name", &Row::userName},
                                       {"before_state", &Row::before},
                                       {"after_state", &Row::after},
                                       {"created_at", &Row::createdAt}};
  return c;
}

// Both trails as one: the ledger keeps its own record of every posting.
const char* kBothTrails =
    " FROM (SELECT e.id, 'event' AS source, e.category, e.record_type, e.record_id, e.action, e.user_id,"
    " e.before_state, e.after_state, e.created_at, e.portfolio_id FROM audit_events e"
    " UNION ALL SELECT l.id, 'ledger' AS source, 'books' AS category, 'ledger_transaction' AS record_type,"
    " CAST(l.transaction_id AS VARCHAR(64)) AS record_id, l.action, l.user_id, l.before_state, l.after_state,"
    " l.created_at, l.portfolio_id FROM ledger_audit l) t"
    " LEFT JOIN (SELECT id AS uid, TRIM(COALESCE(first_name, '') || ' ' || COALESCE(last_name, '')) AS user_name"
    " FROM users) u ON u.uid = t.user_id WHERE t.portfolio_id = :p";

}  // namespace

// Opens no transaction of its own, so the row stands or falls with whatever the caller's session
// is doing. A userId of zero or less is stored as NULL, as is a JSON null before or after, so the
// text "null" never lands in the state columns.
void record(soci::session& sql, std::optional<std::int64_t> portfolioId, std::int64_t userId, const Event& e) {
  insertRecord(sql, "audit_events",
               Columns()
                   .set("portfolio_id", portfolioId ? SqlValue(*portfolioId) : SqlValue(nullptr))
                   .set("user_id", userId > 0 ? SqlValue(userId) : SqlValue(nullptr))
                   .set("category", e.category)
                   .set("record_type", e.recordType)
                   .set("record_id", e.recordId)
                   .set("action", e.action)
                   .set("before_state", e.before.is_null() ? SqlValue(nullptr) : SqlValue(e.before.dump()))
                   .set("after_state", e.after.is_null() ? SqlValue(nullptr) : SqlValue(e.after.dump())));
}

// Rows without a portfolio, such as those account() writes, never match here, because the trail is
// filtered on t.portfolio_id.
json list(soci::session& sql, std::int64_t portfolioId, const Query& q) {
  BoundQuery where;
  if (!q.recordType.empty()) where.add("t.record_type = :rt", {q.recordType});
  if (!q.recordId.empty()) where.add("t.record_id = :ri", {q.recordId});
  if (q.userId) where.add("t.user_id = :u", {*q.userId});
  if (!q.fromDate.empty()) where.add("t.created_at >= :from", {calendar::dayStartUtc(q.fromDate)});
  // The bound is the start of the following day and is exclusive: a toDate of 2024-03-31 gives
  // "before the start of 2024-04-01", which takes in all of the 31st.
  if (!q.toDate.empty()) where.add("t.created_at < :to", {calendar::dayStartUtc(calendar::daysBefore(q.toDate, -1))});
  // kBothTrails ends with :p, ahead of every added filter, so the portfolio leads the values and
  // they keep the order of the placeholders.
  SqlValues values = {portfolioId};
  values.insert(values.end(), where.values.begin(), where.values.end());
  const std::string from = kBothTrails + where.where;
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  // The id settles the order of rows of one source with the same time, which would otherwise be
  // free to move between pages.
  auto rows = columns().all(sql,
                            from + " ORDER BY t.created_at DESC, t.id DESC LIMIT " + std::to_string(q.page.perPage) +
                                " OFFSET " + std::to_string(q.page.offset()),
                            values);
  json out = json::array();
  // The source goes into the id the client sees, so row 12 of each table comes out as "event-12"
  // and "ledger-12".
  for (const auto& r : rows)
    out.push_back({{"id", r.source + "-" + std::to_string(r.id)},
                   {"category", r.category},
                   {"record_type", r.recordType},
                   {"record_id", r.recordId},
                   {"action", r.action},
                   {"user_id", r.userId ? json(*r.userId) : json(nullptr)},
                   {"user_name", r.userName},
                   {"before", r.before ? json::parse(*r.before) : json(nullptr)},
                   {"after", r.after ? json::parse(*r.after) : json(nullptr)},
                   {"created_at", r.createdAt}});
  return wire::listReply("events", std::move(out), q.page, total);
}

// The user is both actor and subject. No portfolio is stored, so accountLog() finds the row
// through the user's memberships, and the detail goes into the after state, where accountLog()
// reads it.
void account(soci::session& sql, std::int64_t userId, const std::string& action, json detail) {
  record(sql, std::nullopt, userId,
         {.category = "account",
          .recordType = "user",
          .recordId = std::to_string(userId),
          .action = action,
          .before = nullptr,
          .after = std::move(detail)});
}

// For a "member" record, recordId has to be the user's id in decimal: the member filter of
// accountLog() compares it with exactly that text.
void business(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, const std::string& action,
              const std::string& recordType, const std::string& recordId, json detail) {
  record(sql, portfolioId, actorId,
         {.category = "account",
          .recordType = recordType,
          .recordId = recordId,
          .action = action,
          .before = nullptr,
          .after = std::move(detail)});
}

// Two kinds of row qualify: those stored with this portfolio, and those with none whose user is in
// portfolio_members.
json accountLog(soci::session& sql, std::int64_t portfolioId, const AccountQuery& q) {
  // A user's own events carry no business: they show to each business the user belongs to.
  BoundQuery where;
  if (!q.kind.empty()) where.add("e.action = :k", {q.kind});
  // A member's events: what they did, and what was done to their membership.
  if (q.member)
    where.add("(e.user_id = :m OR (e.record_type = 'member' AND e.record_id = :m2))",
              {*q.member, std::to_string(*q.member)});
  if (!q.fromDate.empty()) where.add("e.created_at >= :from", {calendar::dayStartUtc(q.fromDate)});
  if (!q.toDate.empty()) where.add("e.created_at < :to", {calendar::dayStartUtc(calendar::daysBefore(q.toDate, -1))});
  // The portfolio is bound twice, for :p and for :p2 in the membership subquery; the filters
  // follow.
  SqlValues values = {portfolioId, portfolioId};
  values.insert(values.end(), where.values.begin(), where.values.end());
  // Membership is looked up at the time of reading, so a user's own events enter and leave this
  // log with their portfolio_members row. The outer brackets round the OR make the filters
  // appended afterwards apply to both branches.
  const std::string from =
      " FROM audit_events e LEFT JOIN users u ON u.id = e.user_id WHERE e.category = 'account' AND"
      " (e.portfolio_id = :p OR (e.portfolio_id IS NULL AND e.user_id IN"
      " (SELECT pm.user_id FROM portfolio_members pm WHERE pm.portfolio_id = :p2)))" +
      where.where;
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  json out = json::array();
  // One slot for each of the nine selected columns, in their order. Slots 0 and 3 are the numeric
  // ids; COALESCE turns a missing user into 0 and a missing state into '', and the callback turns
  // both back into null.
  std::vector<SqlSlot> into(9);
  into[0].kind = SqlSlot::Kind::Number;
  into[3].kind = SqlSlot::Kind::Number;
  selectInto(sql,
             "SELECT e.id, e.record_type, e.record_id, COALESCE(e.user_id, 0), e.action,"
             " TRIM(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '')), COALESCE(u.email, ''),"
             " COALESCE(e.after_state, ''), e.created_at" +
                 from + " ORDER BY e.created_at DESC, e.id DESC LIMIT " + std::to_string(q.page.perPage) + " OFFSET " +
                 std::to_string(q.page.offset()),
             values, into, [&] {
               // The same slots are filled again for each row, so the values are copied into the
               // reply here.
               out.push_back({{"id", into[0].number},
                              {"kind", into[4].text},
                              {"record_type", into[1].text},
                              {"record_id", into[2].text},
                              {"user_id", into[3].number > 0 ? json(into[3].number) : json(nullptr)},
                              {"user_name", into[5].text},
                              {"user_email", into[6].text},
                              {"detail", into[7].text.empty() ? json(nullptr) : json::parse(into[7].text)},
                              {"created_at", into[8].text}});
             });
  return wire::listReply("events", std::move(out), q.page, total);
}

}  // namespace vessra::audit_events
