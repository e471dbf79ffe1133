#pragma once
// Booked time: entries appended one at a time (a member, a task, a date, the seconds worked and
// a note), the member's running timer kept here so every tab and device sees the same one, and
// weeks a manager locks. A task's booked hours are the sum of its entries.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::time_entries {

using nlohmann::json;

inline constexpr std::int64_t kMaxEntrySeconds = 24 * 3600;

struct Entry {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::int64_t taskId = 0;
  std::optional<std::int64_t> userId, projectId, clientId, invoiceId;
  std::string userName, taskTitle, projectName, clientName;
  std::string workDate;
  std::optional<std::string> startedAt, endedAt;
  std::int64_t seconds = 0;
  std::string note;
  std::int64_t billedCents = 0;
  std::int64_t locked = 0;  // the member's week is locked
  std::string createdAt, updatedAt;
  std::int64_t version = 1;
};

// What an add or edit names.
struct EntryFields {
  std::optional<std::int64_t> taskId, seconds;
  std::optional<std::string> workDate, note;
};

json toJson(const Entry& e);

struct ListFilter {
  std::optional<std::int64_t> userId, taskId, projectId, clientId;
  std::optional<std::string> from, to;  // work dates, inclusive
  bool unbilledOnly = false;
};
std::vector<Entry> list(soci::session& sql, std::int64_t portfolioId, const ListFilter& filter);
Entry require(soci::session& sql, std::int64_t portfolioId, std::int64_t entryId);

// The member's own entry on a task of this business; 409 in a locked week.
Entry add(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const EntryFields& fields);
// Only the member's own, unbilled entries in unlocked weeks change (403, 409); `version` as
// every editable record.
Entry update(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t entryId,
             std::optional<std::int64_t> version, const EntryFields& fields);
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t entryId);

// Weeks run Monday to Sunday; `weekStart` is any date of the week.
bool weekLocked(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& date);
void lockWeek(soci::session& sql, std::int64_t portfolioId, std::int64_t actorId, std::int64_t userId,
              const std::string& weekStart);
void unlockWeek(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& weekStart);
// The member's week: its entries, daily totals and whether it is locked.
json week(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& date);

// The running timer of one member in one business. Elapsed = base + (now - started) while running.
struct Timer {
  std::optional<std::int64_t> taskId;
  std::string taskTitle;
  std::optional<std::string> startedAt;
  std::int64_t baseSeconds = 0;
  std::string updatedAt;
  std::int64_t elapsed(long long nowEpoch) const;
};
json timerJson(const std::optional<Timer>& timer, long long nowEpoch);

std::optional<Timer> timer(soci::session& sql, std::int64_t portfolioId, std::int64_t userId);
// Chooses the task (kept while paused or running); starts when asked. Starting a timer that is
// already running is refused (409): another tab or device started it.
Timer setTimer(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::optional<std::int64_t> taskId,
               bool start);
Timer pauseTimer(soci::session& sql, std::int64_t portfolioId, std::int64_t userId);
void resetTimer(soci::session& sql, std::int64_t portfolioId, std::int64_t userId);
// Books the timer's time as one entry and clears it, in one conditional step: a second tab
// saving the same run finds nothing left to book (409) instead of booking it again.
Entry saveTimer(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const std::string& note);

}  // namespace vessra::time_entries
