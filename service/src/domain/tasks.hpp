#pragma once
// A portfolio's tasks: optionally in a project, assigned to an employee and shared with
// members of the portfolio as collaborators. Collaborators hear of being added and of every
// status change through the portfolio's notifications.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::tasks {

using nlohmann::json;

struct Collaborator {
  std::int64_t taskId = 0;
  std::int64_t id = 0;  // the user
  std::string name, email, profile;
};

struct Task {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::optional<std::int64_t> projectId, assignedTo, createdBy;
  std::string projectName, assignedName, createdByName;
  std::string title, description, status, priority;
  std::optional<std::string> dueDate;
  std::int64_t estimatedHundredths = 0, bookedSeconds = 0, completion = 0;
  // The booked time in hundredths of an hour, rounded half-up once over the whole sum.
  std::int64_t actualHundredths() const { return (bookedSeconds * 100 + 1800) / 3600; }
  std::optional<std::int64_t> hourlyRateCents;  // overrides the project's rate when billing time
  std::string tags;                             // a JSON list of texts
  std::string createdAt, updatedAt;
  std::int64_t version = 1;
  std::vector<Collaborator> collaborators;
};

// What a create or update names. A due date given as "" clears it; an id given as null clears
// it. Booked hours are not among them: they are the sum of the task's time entries, so no save
// (a board's stale copy among them) can overwrite time booked elsewhere.
struct TaskFields {
  std::optional<std::string> title, description, status, priority, dueDate;
  std::optional<std::optional<std::int64_t>> projectId, assignedTo;
  std::optional<std::int64_t> estimatedHundredths, completion;
  std::optional<std::optional<std::int64_t>> hourlyRateCents;
  std::optional<std::vector<std::string>> tags;
};

// The statuses the service keeps ("review" and "cancelled" are shown as In Review and On Hold).
inline const std::vector<std::string>& statuses() {
  static const std::vector<std::string> s = {"todo", "in_progress", "review", "completed", "cancelled"};
  return s;
}
inline const std::vector<std::string>& priorities() {
  static const std::vector<std::string> p = {"low", "medium", "high", "urgent"};
  return p;
}

json toJson(const Task& t);

Task require(soci::session& sql, std::int64_t portfolioId, std::int64_t taskId);
std::vector<Task> list(soci::session& sql, std::int64_t portfolioId);

// A title is required; the project and the assignee must be the portfolio's own (422).
Task create(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, const TaskFields& fields);
// `userId` is who acts: a status change notifies every other collaborator. 409 when the task
// has changed since the editor (or board) loaded `version`.
Task update(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t taskId,
            std::optional<std::int64_t> version, const TaskFields& fields);
// Replaces the collaborators; every id must be a member of the portfolio (422). Those newly
// added, other than the actor, are notified.
Task setCollaborators(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t taskId,
                      const std::vector<std::int64_t>& userIds);
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t taskId);

}  // namespace vessra::tasks
