/*
 * Stores notifications as rows and serves them in two ways: to the app through list, unreadCount
 * and the mark-read functions, and to e-mail delivery through takePendingMail. notify turns the
 * user's preferences into the row's type, status and email_pending flag; later queries rely on
 * those columns, so changing a preference does not affect rows already written. Where conditions
 * are optional, a BoundQuery collects them with their values, which are appended after those of
 * the fixed placeholders so that values and placeholders stay in the same order.
 */
#include "domain/notifications.hpp"

#include "core/api_error.hpp"
#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra::notifications {
namespace {

// Maps columns to members for the rows that list reads, and is built once, on first use.
// email_pending is left out, so neither Notification nor its JSON shows whether a mail is waiting.
const RecordColumns<Notification>& columns() {
  static const RecordColumns<Notification> c = {{"id", &Notification::id},
                                                {"portfolio_id", &Notification::portfolioId},
                                                {"user_id", &Notification::userId},
                                                {"type", &Notification::type},
                                                {"category", &Notification::category},
                                                {"title", &Notification::title},
                                                {"message", &Notification::message},
                                                {"link", &Notification::link},
                                                {"status", &Notification::status},
                                                {"read_at", &Notification::readAt},
                                                {"created_at", &Notification::createdAt},
                                                {"updated_at", &Notification::updatedAt}};
  return c;
}

// " AND user_id = :u" for one user's scope, nothing for the portfolio's.
void scope(BoundQuery& q, std::optional<std::int64_t> userId) {
  // A row for the whole portfolio has a NULL user_id, which equals no id, so one user's scope
  // leaves it out. Without a user, no condition is added and personal rows of all members are
  // included.
  if (userId) q.add("user_id = :u", {*userId});
}

// What a reader may mark read: their own scope, or in the portfolio-wide one what is addressed
// to the whole portfolio or to them.
void readerScope(BoundQuery& q, std::optional<std::int64_t> userId, std::int64_t readerId) {
  // readerId matters only when userId is absent.
  if (userId) q.add("user_id = :u", {*userId});
  else q.add("(user_id IS NULL OR user_id = :u)", {readerId});
}

// The portfolio condition stands before q.where in the SQL, so its value has to come first.
SqlValues withPortfolio(std::int64_t portfolioId, const BoundQuery& q) {
  SqlValues values = {portfolioId};
  values.insert(values.end(), q.values.begin(), q.values.end());
  return values;
}

}  // namespace

json toJson(const Notification& n) {
  // An absent user or read time becomes an explicit null, so the keys are present in every reply.
  return {{"id", n.id},
          {"portfolio_id", n.portfolioId},
          {"user_id", n.userId ? json(*n.userId) : json(nullptr)},
          {"type", n.type},
          {"category", n.category},
          {"title", n.title},
          {"message", n.message},
          {"link", n.link},
          {"status", n.status},
          {"read_at", n.readAt ? json(*n.readAt) : json(nullptr)},
          {"created_at", n.createdAt},
          {"updated_at", n.updatedAt}};
}

std::int64_t notify(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> userId,
                    const std::string& category, const std::string& title, const std::string& body,
                    const std::string& link) {
  // Starts from the defaults, in the app and not by e-mail. They remain in force for a
  // notification to the whole portfolio, which has no single user to ask, and for a category that
  // is not in kKinds.
  Preference wanted{category};
  if (userId)
    for (const auto& p : preferences(sql, *userId))
      if (p.category == category) wanted = p;
  if (!wanted.inApp && !wanted.email) return 0;
  Columns values;
  values.set("portfolio_id", portfolioId).set("user_id", nullable(userId));
  // When both ways are wanted, the type is "in_app" and only email_pending records the mail: both
  // true gives in_app, unread, 1. E-mail alone gives email, read, 1.
  values.set("type", std::string(wanted.inApp ? "in_app" : "email"));
  values.set("category", category).set("title", title).set("message", body).set("link", link);
  // One sent only by e-mail is not waiting in the app to be read.
  values.set("status", std::string(wanted.inApp ? "unread" : "read"));
  values.set("email_pending", std::int64_t{wanted.email ? 1 : 0});
  return insertRecord(sql, "notifications", std::move(values));
}

std::vector<Preference> preferences(soci::session& sql, std::int64_t userId) {
  std::vector<Preference> out;
  // Seeding from kKinds gives one entry per kind, in that order, whatever is stored.
  for (const auto& kind : kKinds) out.push_back({kind.category, true, false});
  std::vector<SqlSlot> into(3);
  // The callback reads these two slots through number, so they must be set to that kind before the
  // select.
  into[1].kind = into[2].kind = SqlSlot::Kind::Number;
  selectInto(sql, "SELECT category, in_app, email FROM notification_preferences WHERE user_id = :u", {userId}, into,
             [&] {
               // A stored category that is not in kKinds matches no entry and is ignored.
               for (auto& p : out)
                 if (p.category == into[0].text) p = {p.category, into[1].number != 0, into[2].number != 0};
             });
  return out;
}

void setPreferences(soci::session& sql, std::int64_t userId, const std::vector<Preference>& chosen) {
  // Kinds missing from chosen keep their stored choice. Each kind is checked just before it is
  // written, so an unknown one can throw after earlier ones were saved; the caller's transaction
  // must roll back to undo those.
  for (const auto& p : chosen) {
    bool known = false;
    for (const auto& kind : kKinds) known |= p.category == kind.category;
    if (!known) throw invalidField("preferences", "There is no kind of notification called \"" + p.category + "\".");
    const std::string now = nowIso();
    // Zero changed rows means the user has no row for this kind yet, so one is inserted. The two
    // statements name their placeholders in a different order, and the value lists follow suit.
    if (execute(sql,
                "UPDATE notification_preferences SET in_app = :a, email = :e, updated_at = :t WHERE user_id = :u AND "
                "category = :c",
                {std::int64_t{p.inApp ? 1 : 0}, std::int64_t{p.email ? 1 : 0}, now, userId, p.category}) == 0)
      execute(sql,
              "INSERT INTO notification_preferences (user_id, category, in_app, email, updated_at) VALUES (:u, :c, :a, "
              ":e, :t)",
              {userId, p.category, std::int64_t{p.inApp ? 1 : 0}, std::int64_t{p.email ? 1 : 0}, now});
  }
}

std::vector<PendingMail> takePendingMail(soci::session& sql, std::size_t limit) {
  std::vector<PendingMail> out;
  std::vector<std::int64_t> ids;
  std::vector<SqlSlot> into(8);
  into[0].kind = into[1].kind = into[2].kind = SqlSlot::Kind::Number;
  // The inner join drops rows without a user, so a notification for the whole portfolio is not
  // mailed. Ordering by id hands out the oldest first when limit cuts the list.
  selectInto(sql,
             "SELECT n.id, n.portfolio_id, n.user_id, u.email, u.first_name, n.title, n.message, n.link FROM "
             "notifications n JOIN users u ON u.id = n.user_id WHERE n.email_pending = 1 ORDER BY n.id LIMIT " +
                 std::to_string(limit),
             {}, into, [&] {
               ids.push_back(into[0].number);
               out.push_back({into[1].number, into[2].number, into[3].text, into[4].text, into[5].text, into[6].text,
                              into[7].text});
             });
  // The flag is cleared when a mail is handed out, not when it is sent. Once this transaction
  // commits, a mail whose sending fails is not returned again.
  for (auto id : ids) execute(sql, "UPDATE notifications SET email_pending = 0 WHERE id = :i", {id});
  return out;
}

json list(soci::session& sql, std::int64_t portfolioId, const ListQuery& query) {
  BoundQuery q;
  scope(q, query.userId);
  if (!query.status.empty()) q.add("status = :s", {query.status});
  if (!query.category.empty()) q.add("category = :c", {query.category});
  if (!query.type.empty()) q.add("type = :ty", {query.type});
  if (!query.since.empty()) q.add("created_at >= :since", {query.since});
  auto values = withPortfolio(portfolioId, q);
  const std::string from = " FROM notifications WHERE portfolio_id = :p" + q.where;
  // Uses the same conditions and values as the page query but no LIMIT, so total covers all pages.
  // In the page query, id settles the order of rows with equal created_at, which keeps paging
  // stable.
  std::int64_t total = selectNumber(sql, "SELECT COUNT(*)" + from, values);
  // Both numbers come from paging::read as validated integers.
  auto rows = columns().all(sql,
                            from + " ORDER BY created_at DESC, id DESC LIMIT " + std::to_string(query.page.perPage) +
                                " OFFSET " + std::to_string(query.page.offset()),
                            values);
  return wire::listReply("notifications", rows, query.page, total);
}

void markRead(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> userId, std::int64_t readerId,
              std::int64_t id) {
  BoundQuery q;
  readerScope(q, userId, readerId);
  // Follows the order in condition: :id, :p, then the reader's scope.
  SqlValues where = {id, portfolioId};
  where.insert(where.end(), q.values.begin(), q.values.end());
  const std::string condition = " WHERE id = :id AND portfolio_id = :p" + q.where;
  if (selectNumber(sql, "SELECT COUNT(*) FROM notifications" + condition, where) == 0)
    throw notFound("Notification not found");
  std::string now = nowIso();
  // :r and :t stand in the SET part, ahead of the condition, so the time goes in twice before the
  // other values.
  SqlValues values = {now, now};
  values.insert(values.end(), where.begin(), where.end());
  // A row read before keeps its first read_at.
  execute(sql, "UPDATE notifications SET status = 'read', read_at = COALESCE(read_at, :r), updated_at = :t" + condition,
          values);
}

std::int64_t markAllRead(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> userId,
                         std::int64_t readerId) {
  BoundQuery q;
  readerScope(q, userId, readerId);
  std::string now = nowIso();
  // read_at can be set without COALESCE here, because the status condition skips rows already
  // read. Rows sent only by e-mail are stored as read, so they are neither touched nor counted.
  SqlValues values = {now, now, portfolioId};
  values.insert(values.end(), q.values.begin(), q.values.end());
  return execute(sql,
                 "UPDATE notifications SET status = 'read', read_at = :r, updated_at = :t WHERE portfolio_id = :p AND "
                 "status <> 'read'" +
                     q.where,
                 values);
}

std::int64_t unreadCount(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> userId) {
  BoundQuery q;
  // Uses scope, not readerScope: without a user, the count includes other members' personal
  // notifications, which markAllRead leaves alone, so it can stay above zero after that call.
  scope(q, userId);
  return selectNumber(sql, "SELECT COUNT(*) FROM notifications WHERE portfolio_id = :p AND status = 'unread'" + q.where,
                      withPortfolio(portfolioId, q));
}

}  // namespace vessra::notifications
