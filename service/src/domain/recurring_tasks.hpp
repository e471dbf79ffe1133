#pragma once
// Tasks that recur every period: a recurrence names the title, how many months a period spans,
// the day of the month the task is due (the month's last day when shorter) and the first
// period. Its task for a period appears `leadDays` before the due date, once: the periods made
// are recorded on the tasks themselves under a unique index.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::recurring_tasks {

using nlohmann::json;

struct Recurrence {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::optional<std::int64_t> projectId;
  std::string title, description, priority;
  std::int64_t intervalMonths = 1, dayOfMonth = 1;
  std::string firstPeriod;  // YYYY-MM
  std::int64_t leadDays = 7;
  std::int64_t active = 1;
  std::optional<std::int64_t> createdBy;
  std::string createdAt, updatedAt;
  std::int64_t version = 1;
};

struct RecurrenceFields {
  std::optional<std::optional<std::int64_t>> projectId;
  std::optional<std::string> title, description, priority, firstPeriod;
  std::optional<std::int64_t> intervalMonths, dayOfMonth, leadDays;
  std::optional<bool> active;
};

// The due date of period "YYYY-MM" on `day` (clamped to the month's last day).
std::string dueDate(const std::string& period, std::int64_t day);
// The newest period whose task should exist on `today`: its due date less the lead days has
// come; nullopt before the first period's time.
std::optional<std::string> currentPeriod(const Recurrence& r, const std::string& today);

json toJson(const Recurrence& r, const std::string& today);
std::vector<Recurrence> list(soci::session& sql, std::int64_t portfolioId);
Recurrence require(soci::session& sql, std::int64_t portfolioId, std::int64_t id);
Recurrence create(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const RecurrenceFields& f);
Recurrence update(soci::session& sql, std::int64_t portfolioId, std::int64_t id, std::optional<std::int64_t> version,
                  const RecurrenceFields& f);
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t id);

// Makes the task of the current period of every active recurrence that has none yet; returns
// how many were made (or, with `countOnly`, would be). Safe to call on every list and after a
// restart.
int makeDueTasks(soci::session& sql, std::int64_t portfolioId, const std::string& today, bool countOnly = false);

}  // namespace vessra::recurring_tasks
