#pragma once
// Schema migrations: an ordered list of named steps, each a list of SQL statements that
// run unchanged on SQLite and PostgreSQL (after adaptSql's two substitutions).
#include <string>
#include <vector>

#include "store/store.hpp"

namespace vessra {

struct Migration {
  std::string name;                // recorded in schema_migrations; never rename a shipped step
  std::vector<std::string> steps;  // SQL statements, applied in one transaction
};

// The full ordered list. Append new steps at the end; never edit one that has shipped.
const std::vector<Migration>& migrations();

// "{{id}}" becomes the backend's auto-increment primary key column type.
std::string adaptSql(const std::string& sql, Backend backend);

// Per-family schema pieces, kept beside the family's routes' domain.
std::vector<std::string> coreSchema();
std::vector<std::string> salesSchema();  // clients, tax rates, catalogue
std::vector<std::string> mailDeliverySchema();

}  // namespace vessra
