#include "store/migrations.hpp"

namespace vessra {

// Roles, invitations and notifications. The four base roles are rows too (portfolio_id NULL,
// shared by every portfolio, never changed), so an invitation's role and a member's role are
// always a row of `roles`; a portfolio's own roles carry its id. A member's role_id NULL
// means the base row named by portfolio_members.role, which always holds the base role the
// member's role builds on.
std::vector<std::string> membersSchema() {
  return {
      R"(CREATE TABLE roles (
        id {{id}},
        portfolio_id BIGINT REFERENCES portfolios(id) ON DELETE CASCADE,
        name VARCHAR(100) NOT NULL,
        description TEXT NOT NULL DEFAULT '',
        base_role VARCHAR(16) NOT NULL,
        is_default INTEGER NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX roles_portfolio ON roles (portfolio_id)",
      R"(INSERT INTO roles (portfolio_id, name, description, base_role, is_default, created_at, updated_at) VALUES
        (NULL, 'Owner', 'Everything, including deleting the portfolio and managing permissions.', 'owner', 0,
         '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z'),
        (NULL, 'Admin', 'Everyday work, deletions, members, roles and settings.', 'admin', 0,
         '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z'),
        (NULL, 'Editor', 'Views and everyday changes; no deletions.', 'editor', 0,
         '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z'),
        (NULL, 'Viewer', 'Views and exports only.', 'viewer', 0,
         '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z'))",
      R"(CREATE TABLE role_permissions (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        role_id BIGINT NOT NULL REFERENCES roles(id) ON DELETE CASCADE,
        permission_key VARCHAR(128) NOT NULL,
        allowed INTEGER NOT NULL,
        updated_at TEXT NOT NULL,
        UNIQUE (portfolio_id, role_id, permission_key)))",
      "ALTER TABLE portfolio_members ADD COLUMN role_id BIGINT REFERENCES roles(id) ON DELETE SET NULL",
      R"(CREATE TABLE invitations (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        email VARCHAR(255) NOT NULL,
        role_id BIGINT REFERENCES roles(id) ON DELETE SET NULL,
        token_hash VARCHAR(64) NOT NULL UNIQUE,
        invited_by BIGINT REFERENCES users(id) ON DELETE SET NULL,
        expires_at TEXT NOT NULL,
        accepted_at TEXT,
        accepted_by BIGINT REFERENCES users(id) ON DELETE SET NULL,
        revoked_at TEXT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX invitations_portfolio ON invitations (portfolio_id, email)",
      R"(CREATE TABLE notifications (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        user_id BIGINT REFERENCES users(id) ON DELETE CASCADE,
        type VARCHAR(16) NOT NULL DEFAULT 'in_app',
        category VARCHAR(32) NOT NULL DEFAULT 'system',
        title VARCHAR(255) NOT NULL,
        message TEXT NOT NULL DEFAULT '',
        link VARCHAR(500) NOT NULL DEFAULT '',
        status VARCHAR(16) NOT NULL DEFAULT 'unread',
        read_at TEXT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX notifications_recipient ON notifications (portfolio_id, user_id, status)",
  };
}

}  // namespace vessra
