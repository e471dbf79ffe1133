#include "store/migrations.hpp"

namespace vessra {

// The version of every record a user edits: each save raises it by one and names the one
// its editor loaded, so a save based on an older copy is refused instead of overwriting.
std::vector<std::string> recordVersionsSchema() {
  std::vector<std::string> steps;
  for (const char* table : {"invoices", "quotes", "clients", "employees", "pay_item_types", "contracts",
                            "document_templates", "projects", "tasks", "ledger_accounts", "ledger_transactions"})
    steps.push_back(std::string("ALTER TABLE ") + table + " ADD COLUMN version INTEGER NOT NULL DEFAULT 1");
  return steps;
}

}  // namespace vessra
