/*
 * Holds the base tables for users, portfolios, membership, permissions, sign-in tokens, outgoing
 * mail and settings, and fits portable SQL to one database. The schema functions return statements
 * as plain text and touch no database themselves. Where a table needs a generated key, its text
 * carries a marker that neither database accepts, so a statement has to pass through adaptSql
 * before it is executed. Everything else in the text must already be valid on both SQLite and
 * PostgreSQL.
 */
#include "store/migrations.hpp"

namespace vessra {

// Works by plain text replacement without parsing the SQL, so a marker inside a quoted value or an
// SQL comment would be replaced too. Text without the marker, including an empty string, comes
// back unchanged.
std::string adaptSql(const std::string& sql, Backend backend) {
  static const std::string token = "{{id}}";
  // SQLite allows AUTOINCREMENT only on a column typed exactly INTEGER PRIMARY KEY, so BIGINT
  // cannot be used there; its integers hold 64 bits anyway. BIGSERIAL gives PostgreSQL the same
  // width, matching the BIGINT columns that reference these keys.
  const std::string idType =
      backend == Backend::Postgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
  std::string out = sql;
  // Each search resumes where the last replacement began. This ends because neither key type
  // contains the marker; one that did would loop forever. For PostgreSQL, "id {{id}}," matches at
  // 3, its 6 characters become 21, and the next search starts at 3 again.
  for (auto pos = out.find(token); pos != std::string::npos; pos = out.find(token, pos))
    out.replace(pos, token.size(), idType);
  return out;
}

// Timestamps are ISO 8601 UTC text (see nowIso); money is BIGINT cents; flags are INTEGER 0/1.
// Every table a portfolio owns references portfolios(id) ON DELETE CASCADE, which is what
// makes deleting a portfolio remove everything it owns.
std::vector<std::string> coreSchema() {
  // Order matters: PostgreSQL refuses a foreign key to a table that does not exist yet, so users
  // and portfolios come first. In permission_grants, user_id has no foreign key because 0 matches
  // no user, and it is 0 rather than NULL because UNIQUE treats NULLs as distinct and would admit
  // duplicate defaults. The same rule lets many users leave google_sub NULL, whereas an empty
  // string could be stored only once.
  return {
      R"(CREATE TABLE users (
        id {{id}},
        email VARCHAR(255) NOT NULL UNIQUE,
        password_hash TEXT,
        first_name VARCHAR(100) NOT NULL DEFAULT '',
        last_name VARCHAR(100) NOT NULL DEFAULT '',
        phone VARCHAR(32) NOT NULL DEFAULT '',
        profile_image TEXT NOT NULL DEFAULT '',
        google_sub VARCHAR(255) UNIQUE,
        global_role VARCHAR(32) NOT NULL DEFAULT 'user',
        company_size VARCHAR(32) NOT NULL DEFAULT '',
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      R"(CREATE TABLE portfolios (
        id {{id}},
        name VARCHAR(255) NOT NULL,
        description TEXT NOT NULL DEFAULT '',
        trading_name VARCHAR(255) NOT NULL DEFAULT '',
        company_type VARCHAR(64) NOT NULL DEFAULT 'private_company',
        industry VARCHAR(100) NOT NULL DEFAULT '',
        registration_number VARCHAR(100) NOT NULL DEFAULT '',
        tax_number VARCHAR(100) NOT NULL DEFAULT '',
        registration_date VARCHAR(10) NOT NULL DEFAULT '',
        phone_number VARCHAR(32) NOT NULL DEFAULT '',
        email VARCHAR(255) NOT NULL DEFAULT '',
        website_url VARCHAR(500) NOT NULL DEFAULT '',
        address_street VARCHAR(255) NOT NULL DEFAULT '',
        address_city VARCHAR(100) NOT NULL DEFAULT '',
        address_province VARCHAR(100) NOT NULL DEFAULT '',
        address_postal_code VARCHAR(20) NOT NULL DEFAULT '',
        address_country VARCHAR(100) NOT NULL DEFAULT 'South Africa',
        currency VARCHAR(3) NOT NULL DEFAULT 'ZAR',
        timezone VARCHAR(64) NOT NULL DEFAULT 'Africa/Johannesburg',
        color_primary VARCHAR(32) NOT NULL DEFAULT '#1b4c76',
        color_secondary VARCHAR(32) NOT NULL DEFAULT '#d9eb94',
        color_tertiary VARCHAR(32) NOT NULL DEFAULT '#1b4c76',
        status VARCHAR(16) NOT NULL DEFAULT 'active',
        notes TEXT NOT NULL DEFAULT '',
        logo_url TEXT NOT NULL DEFAULT '',
        created_by BIGINT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      R"(CREATE TABLE portfolio_members (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        role VARCHAR(32) NOT NULL,
        created_at TEXT NOT NULL,
        UNIQUE (portfolio_id, user_id)))",
      "CREATE INDEX portfolio_members_user ON portfolio_members (user_id)",
      // user_id 0 holds the portfolio-wide default of a permission; other rows are per-user grants.
      R"(CREATE TABLE permission_grants (
        id {{id}},
        portfolio_id BIGINT NOT NULL REFERENCES portfolios(id) ON DELETE CASCADE,
        user_id BIGINT NOT NULL DEFAULT 0,
        permission_key VARCHAR(128) NOT NULL,
        allowed INTEGER NOT NULL,
        updated_at TEXT NOT NULL,
        UNIQUE (portfolio_id, user_id, permission_key)))",
      R"(CREATE TABLE refresh_tokens (
        id {{id}},
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        family_id VARCHAR(64) NOT NULL,
        token_hash VARCHAR(64) NOT NULL UNIQUE,
        expires_at TEXT NOT NULL,
        used_at TEXT,
        revoked_at TEXT,
        created_at TEXT NOT NULL))",
      "CREATE INDEX refresh_tokens_family ON refresh_tokens (family_id)",
      R"(CREATE TABLE password_resets (
        id {{id}},
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        token_hash VARCHAR(64) NOT NULL UNIQUE,
        expires_at TEXT NOT NULL,
        used_at TEXT,
        created_at TEXT NOT NULL))",
      R"(CREATE TABLE desktop_handshakes (
        id {{id}},
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        portfolio_id BIGINT,
        code_hash VARCHAR(64) NOT NULL UNIQUE,
        device_name VARCHAR(255) NOT NULL DEFAULT '',
        expires_at TEXT NOT NULL,
        used_at TEXT,
        created_at TEXT NOT NULL))",
      R"(CREATE TABLE mail_outbox (
        id {{id}},
        to_address VARCHAR(255) NOT NULL,
        subject VARCHAR(255) NOT NULL,
        body TEXT NOT NULL,
        file_name VARCHAR(255) NOT NULL DEFAULT '',
        status VARCHAR(16) NOT NULL,
        error TEXT NOT NULL DEFAULT '',
        created_at TEXT NOT NULL,
        sent_at TEXT))",
      R"(CREATE TABLE settings (
        name VARCHAR(100) PRIMARY KEY,
        value TEXT NOT NULL))",
  };
}

}  // namespace vessra
