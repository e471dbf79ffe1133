#pragma once
// A portfolio's projects: named pieces of work for a client, led by one of its employees, with
// the task counts worked out from the project's tasks on every read.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vessra::projects {

using nlohmann::json;

struct Project {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string name, description, status, priority;
  std::optional<std::string> startDate, endDate, deadline;
  std::optional<std::int64_t> clientId, managerId;
  std::int64_t budgetCents = 0;
  std::string notes;
  std::int64_t progress = 0;  // from the tasks when it has any
  std::int64_t hourlyRateCents = 0;
  std::string clientName, managerName;  // joined for display
  std::int64_t totalTasks = 0, completedTasks = 0, overdueTasks = 0;
  std::string createdAt, updatedAt;
  std::int64_t version = 1;
};

// What a create or update names. A date given as "" clears it; an id given as null clears it.
struct ProjectFields {
  std::optional<std::string> name, description, status, priority, startDate, endDate, deadline, notes;
  std::optional<std::optional<std::int64_t>> clientId, managerId;
  std::optional<std::int64_t> budgetCents, progress, hourlyRateCents;
};

inline const std::vector<std::string>& statuses() {
  static const std::vector<std::string> s = {"active", "planning", "on_hold", "completed", "cancelled"};
  return s;
}
inline const std::vector<std::string>& priorities() {
  static const std::vector<std::string> p = {"low", "medium", "high", "urgent"};
  return p;
}

json toJson(const Project& p);

Project require(soci::session& sql, std::int64_t portfolioId, std::int64_t projectId);
std::vector<Project> list(soci::session& sql, std::int64_t portfolioId);

// A name is required; the end date is not before the start date (422); the client and the manager must be the
// portfolio's own (422 otherwise).
Project create(soci::session& sql, std::int64_t portfolioId, const ProjectFields& fields);
// 409 when the project has changed since the editor loaded `version`.
Project update(soci::session& sql, std::int64_t portfolioId, std::int64_t projectId,
               std::optional<std::int64_t> version, const ProjectFields& fields);
void remove(soci::session& sql, std::int64_t portfolioId, std::int64_t projectId);

// The portfolios, among those `userId` belongs to, that hold this project.
std::vector<std::int64_t> portfoliosOfProject(soci::session& sql, std::int64_t userId, std::int64_t projectId);

}  // namespace vessra::projects
