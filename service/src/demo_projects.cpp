/*
 * Creates one project for an existing client and then its tasks, which carry the new project's id.
 * Dates are set relative to the given day, so some work is past and some still ahead whenever it
 * is seeded. The owner is passed as creator of the tasks and is also their assignee.
 */
#include "demo_projects.hpp"

#include "core/calendar.hpp"
#include "domain/invoices.hpp"
#include "domain/projects.hpp"
#include "domain/tasks.hpp"
#include "store/bound_query.hpp"

namespace vessra {

void seedProjectsDemo(soci::session& sql, std::int64_t ownerId, std::int64_t portfolioId, const std::string& today) {
  projects::ProjectFields p;
  p.name = "Website redesign";
  p.description = "New company website with online payments";
  p.status = "active";
  p.priority = "high";
  p.startDate = calendar::daysBefore(today, 20);
  p.deadline = calendar::daysBefore(today, -40);
  // Picks the portfolio's lowest client id, so a client has to be seeded first.
  p.clientId = std::optional<std::int64_t>(
      selectNumber(sql, "SELECT MIN(id) FROM clients WHERE portfolio_id = :p", {portfolioId}));
  p.budgetCents = 9'800'000;
  // Set by hand and not worked out from the tasks, whose completions average 46.
  p.progress = 40;
  auto project = projects::create(sql, portfolioId, p);

  struct Step {
    const char *title, *status, *priority;
    int dueInDays, completion;
  };
  static const Step steps[] = {{"Agree on the site map", "completed", "high", -10, 100},
                               {"Design the home page", "review", "high", 3, 90},
                               {"Write the service pages", "in_progress", "medium", 10, 40},
                               {"Connect the payment gateway", "todo", "medium", 25, 0},
                               {"Launch and announce", "todo", "low", 40, 0}};
  for (const auto& s : steps) {
    tasks::TaskFields t;
    t.title = s.title;
    t.status = s.status;
    t.priority = s.priority;
    // The sign is turned because daysBefore counts backwards: -10 becomes ten days ago, and 40
    // lands on the project's deadline.
    t.dueDate = calendar::daysBefore(today, -s.dueInDays);
    t.projectId = std::optional<std::int64_t>(project.id);
    t.assignedTo = std::optional<std::int64_t>(ownerId);
    t.completion = s.completion;
    tasks::create(sql, portfolioId, ownerId, t);
  }
}

}  // namespace vessra
