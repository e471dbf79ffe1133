#include "store/migrations.hpp"

namespace vessra {

// Projects, tasks and the members working on a task. Hours are kept in hundredths, so booked
// time adds up exactly. A project's client or manager, and a task's project or assignee, may
// go away without taking the work with them (SET NULL); a collaborator who leaves the
// portfolio's users table drops off the task.
std::vector<std::string> workSchema() {
  return {
      R"(CREATE TABLE projects (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        name VARCHAR(255) NOT NULL,
        description TEXT NOT NULL DEFAULT '',
        status VARCHAR(16) NOT NULL DEFAULT 'active',
        priority VARCHAR(16) NOT NULL DEFAULT 'medium',
        start_date VARCHAR(10),
        end_date VARCHAR(10),
        deadline VARCHAR(10),
        client_id BIGINT REFERENCES clients(id) ON DELETE SET NULL,
        manager_id BIGINT REFERENCES employees(id) ON DELETE SET NULL,
        budget_cents BIGINT NOT NULL DEFAULT 0,
        notes TEXT NOT NULL DEFAULT '',
        progress_percentage INTEGER NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX projects_portfolio ON projects (portfolio_id)",
      R"(CREATE TABLE tasks (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        project_id BIGINT REFERENCES projects(id) ON DELETE SET NULL,
        assigned_to BIGINT REFERENCES employees(id) ON DELETE SET NULL,
        title VARCHAR(255) NOT NULL,
        description TEXT NOT NULL DEFAULT '',
        status VARCHAR(16) NOT NULL DEFAULT 'todo',
        priority VARCHAR(16) NOT NULL DEFAULT 'medium',
        due_date VARCHAR(10),
        estimated_hundredths BIGINT NOT NULL DEFAULT 0,
        actual_hundredths BIGINT NOT NULL DEFAULT 0,
        completion_percentage INTEGER NOT NULL DEFAULT 0,
        tags TEXT NOT NULL DEFAULT '[]',
        created_by BIGINT REFERENCES users(id) ON DELETE SET NULL,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX tasks_portfolio ON tasks (portfolio_id)",
      "CREATE INDEX tasks_project ON tasks (project_id)",
      R"(CREATE TABLE task_collaborators (
        task_id BIGINT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        PRIMARY KEY (task_id, user_id)))",
  };
}

}  // namespace vessra
