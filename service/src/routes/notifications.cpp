// Notifications: the signed-in member's own (under /users/{user}, which must be the caller)
// and, for those who may manage them, every notification of the portfolio.
#include <regex>

#include "app.hpp"
#include "domain/notifications.hpp"
#include "http/page_query.hpp"
#include "http/request.hpp"
#include "routes/routes.hpp"
#include "security/permissions.hpp"

namespace vessra {
namespace {

// The caller's own scope; another user's notifications are not there to see.
std::optional<std::int64_t> ownScope(RequestContext& ctx) {
  // Another user's id gets the same "Not found" whether or not that user exists, so the reply
  // gives nothing away. The handlers call this before they touch the store.
  if (ctx.idParam("user") != ctx.userId) throw notFound("Not found");
  // The handlers below take an optional user id: a value limits them to that user, and nullopt
  // covers the whole portfolio.
  return ctx.userId;
}

// Reads one query filter without regard to case. A missing value or "all" gives an empty string,
// meaning no filter; "Unread" gives "unread" when that is allowed; an unknown value is refused
// instead of being ignored, so a typing error does not return an unfiltered list.
std::string filterValue(RequestContext& ctx, const std::string& key, std::initializer_list<const char*> allowed) {
  std::string value = lower(ctx.query(key));
  if (value.empty() || value == "all") return "";
  for (const char* a : allowed)
    if (value == a) return value;
  throw invalidField(key, "The " + key + " filter is not one of the known values.");
}

// "YYYY-MM-DD", "YYYY-MM-DDTHH:MM" or with seconds (and fraction, Z): stored times are UTC
// ISO text, so the instant is written the same way for the comparison.
std::string sinceValue(RequestContext& ctx) {
  std::string since = ctx.query("since");
  if (since.empty()) return "";
  // Static, so the pattern is compiled once, on first use. Group 1 is the date, group 2 the hours
  // and minutes, group 3 the seconds with their leading colon.
  static const std::regex pattern(R"((\d{4}-\d{2}-\d{2})(?:[T ](\d{2}:\d{2})(:\d{2})?(?:\.\d+)?Z?)?)");
  std::smatch m;
  if (!std::regex_match(since, m, pattern))
    throw invalidField("since", "The since filter must be a date and time such as 2026-01-31T08:00.");
  // Missing parts are filled with zeros and a fraction is dropped, so the result has one fixed
  // layout that sorts as text. "2026-01-31" becomes "2026-01-31T00:00:00Z", and "2026-01-31
  // 08:00:15.250Z" becomes "2026-01-31T08:00:15Z".
  return m[1].str() + "T" + (m[2].matched ? m[2].str() : "00:00") + (m[3].matched ? m[3].str() : ":00") + "Z";
}

// Serves both the member's own list and the portfolio-wide one. The filters are read before the
// store is opened, so a bad one fails the request without a query.
void listIn(RequestContext& ctx, std::optional<std::int64_t> userId) {
  notifications::ListQuery q;
  q.userId = userId;
  q.status = filterValue(ctx, "status", {"unread", "read", "sent"});
  q.category = filterValue(ctx, "category", {"task", "billing", "system", "general"});
  q.type = filterValue(ctx, "type", {"in_app", "email", "sms", "push", "webhook"});
  q.since = sinceValue(ctx);
  q.page = paging::read(ctx, 20, 100);
  json data = ctx.app.store->read([&](soci::session& sql) { return notifications::list(sql, ctx.portfolioId, q); });
  ctx.ok(data, "Notifications retrieved");
}

// Two user ids go to the domain: userId is the scope to search in, and ctx.userId is the one who
// does the marking. They are equal on the member's own routes; on the portfolio routes the scope
// is nullopt.
void markOne(RequestContext& ctx, std::optional<std::int64_t> userId) {
  auto id = ctx.idParam("notification");
  ctx.app.store->write(
      [&](soci::session& sql) { notifications::markRead(sql, ctx.portfolioId, userId, ctx.userId, id); });
  ctx.ok(nullptr, "Notification marked as read");
}

// Uses the same pair of scope and acting user as markOne, and reports what markAllRead returned as
// "updated".
void markAll(RequestContext& ctx, std::optional<std::int64_t> userId) {
  auto changed = ctx.app.store->write(
      [&](soci::session& sql) { return notifications::markAllRead(sql, ctx.portfolioId, userId, ctx.userId); });
  ctx.ok({{"updated", changed}}, "Notifications marked as read");
}

// The one count goes out under both "count" and "unread_count"; keep the two equal.
void unread(RequestContext& ctx, std::optional<std::int64_t> userId) {
  auto count =
      ctx.app.store->read([&](soci::session& sql) { return notifications::unreadCount(sql, ctx.portfolioId, userId); });
  ctx.ok({{"count", count}, {"unread_count", count}}, "Unread notifications counted");
}

json preferencesJson(const std::vector<notifications::Preference>& list) {
  json out = json::array();
  for (const auto& p : list) {
    std::string label;
    // The label is looked up by category in kKinds; a category without a match keeps an empty
    // label and is still listed.
    for (const auto& kind : notifications::kKinds)
      if (p.category == kind.category) label = kind.label;
    out.push_back({{"category", p.category}, {"label", label}, {"in_app", p.inApp}, {"email", p.email}});
  }
  return out;
}

// Preferences are looked up by user id alone, so they are not tied to a portfolio.
void getPreferences(RequestContext& ctx) {
  auto list = ctx.app.store->read([&](soci::session& sql) { return notifications::preferences(sql, ctx.userId); });
  ctx.ok({{"preferences", preferencesJson(list)}}, "Notification preferences");
}

void putPreferences(RequestContext& ctx) {
  const json& body = ctx.body();
  // The contains test guards the const operator[] after it, which must not be given a missing key.
  // At most 16 entries are accepted.
  if (!body.contains("preferences") || !body["preferences"].is_array() || body["preferences"].size() > 16)
    throw invalidField("preferences", "The preferences field must list the kinds and their choices.");
  std::vector<notifications::Preference> chosen;
  for (const auto& p : body["preferences"]) {
    // The order matters: value() throws on anything but an object, so is_object comes first. The
    // json defaults let a missing flag pass while null or text such as "yes" fails, which means
    // the typed reads below cannot throw.
    if (!p.is_object() || !p.contains("category") || !p["category"].is_string() ||
        p["category"].get<std::string>().size() > 16 || !p.value("in_app", json(true)).is_boolean() ||
        !p.value("email", json(false)).is_boolean())
      throw invalidField("preferences", "Each preference names a category with in_app and email as true or false.");
    // An entry with just a category gets in_app true and email false. These defaults are the same
    // as in the test above.
    chosen.push_back({p["category"].get<std::string>(), p.value("in_app", true), p.value("email", false)});
  }
  // Nothing is written until the whole list has passed. The reply is built from what is read back
  // after saving, not from the request.
  auto list = ctx.app.store->write([&](soci::session& sql) {
    notifications::setPreferences(sql, ctx.userId, chosen);
    return notifications::preferences(sql, ctx.userId);
  });
  ctx.ok({{"preferences", preferencesJson(list)}}, "Notification preferences saved");
}

}  // namespace

void registerNotificationRoutes(RouteTable& routes) {
  routes.signedIn("GET", "/auth/notification-preferences", getPreferences);
  routes.signedIn("PUT", "/auth/notification-preferences", putPreferences);
  // The permission on these routes admits any member, so it is ownScope that ties {user} to the
  // caller. A new route under this path needs that call too.
  const std::string own = "/portfolios/{portfolio}/users/{user}/notifications";
  // What is addressed to a member is theirs to read, whatever their role holds.
  routes.portfolio("GET", own, permissions::kAnyMember, [](RequestContext& ctx) { listIn(ctx, ownScope(ctx)); });
  routes.portfolio("GET", own + "/unread-count", permissions::kAnyMember,
                   [](RequestContext& ctx) { unread(ctx, ownScope(ctx)); });
  routes.portfolio("POST", own + "/mark-all-read", permissions::kAnyMember,
                   [](RequestContext& ctx) { markAll(ctx, ownScope(ctx)); });
  routes.portfolio("POST", own + "/{notification}/mark-read", permissions::kAnyMember,
                   [](RequestContext& ctx) { markOne(ctx, ownScope(ctx)); });

  // These routes pass nullopt as the scope and so reach other members' notifications; the
  // Notification.manage permission is what guards them.
  const std::string all = "/portfolios/{portfolio}/notifications";
  routes.portfolio("GET", all, "Notification.manage", [](RequestContext& ctx) { listIn(ctx, std::nullopt); });
  routes.portfolio("GET", all + "/unread-count", "Notification.manage",
                   [](RequestContext& ctx) { unread(ctx, std::nullopt); });
  routes.portfolio("POST", all + "/mark-all-read", "Notification.manage",
                   [](RequestContext& ctx) { markAll(ctx, std::nullopt); });
  routes.portfolio("POST", all + "/{notification}/mark-read", "Notification.manage",
                   [](RequestContext& ctx) { markOne(ctx, std::nullopt); });
}

}  // namespace vessra
