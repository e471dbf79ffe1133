#pragma once
// In-app notifications of a portfolio. Any family writes one with notify() inside its own
// write transaction; the notification routes list them and mark them read.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/paging.hpp"

namespace vessra::notifications {

using nlohmann::json;

struct Notification {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::optional<std::int64_t> userId;  // none: for the whole portfolio
  std::string type, category, title, message, link, status;
  std::optional<std::string> readAt;
  std::string createdAt, updatedAt;
};

json toJson(const Notification& n);

// Writes an unread in-app notification for `userId` (none: the whole portfolio), as the user
// chose for its kind: shown in the app, queued for e-mail, both, or neither (then nothing is
// written and 0 returned).
// `category` is what the list filters by: "task", "billing" or "system". `link` is a path
// of the front end ("/tasks", "/settings/users") or empty. Returns the new id.
std::int64_t notify(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> userId,
                    const std::string& category, const std::string& title, const std::string& body,
                    const std::string& link = "");

// The kinds a member can choose how to hear of, with their labels.
struct Kind {
  const char* category;
  const char* label;
};
inline constexpr Kind kKinds[] = {{"task", "Tasks assigned to me or changed"},
                                  {"billing", "Quotes, invoices and payments"},
                                  {"system", "My account, members and roles"}};

struct Preference {
  std::string category;
  bool inApp = true, email = false;
};
// Every kind, with the user's choice or the default (in the app, not by e-mail).
std::vector<Preference> preferences(soci::session& sql, std::int64_t userId);
// 422 on `preferences` for a kind that does not exist.
void setPreferences(soci::session& sql, std::int64_t userId, const std::vector<Preference>& chosen);

// Notifications waiting to be mailed (their users asked for e-mail), at most `limit`, marked
// as taken in the same transaction.
struct PendingMail {
  std::int64_t portfolioId = 0, userId = 0;
  std::string email, firstName, title, message, link;
};
std::vector<PendingMail> takePendingMail(soci::session& sql, std::size_t limit);

struct ListQuery {
  std::optional<std::int64_t> userId;  // none: every notification of the portfolio
  std::string status, category, type;  // "" for any
  std::string since;                   // ISO date-time, "" for any
  paging::Page page;
};

// {notifications, total, pagination}; newest first.
json list(soci::session& sql, std::int64_t portfolioId, const ListQuery& query);

// Reading is the reader's own act: in the portfolio-wide scope (`userId` none) only the
// notifications addressed to the whole portfolio or to `readerId` are marked, never another
// member's personal ones.
// Marks one read (404 "Notification not found" when it is not in the scope).
void markRead(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> userId, std::int64_t readerId,
              std::int64_t id);
// Marks every unread one in the scope read; returns how many changed.
std::int64_t markAllRead(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> userId,
                         std::int64_t readerId);
std::int64_t unreadCount(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> userId);

}  // namespace vessra::notifications
